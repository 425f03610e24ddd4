#include <QImage>
#include <QSet>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gui/GuiFixture.h"

namespace evo {

namespace {

using GuiSmokeTest = GuiFixture;

// The real program under Xvfb, driven by a test-only script: the movie is clicked away, a
// train chosen, Start pressed, a screenshot taken, the window closed and the program quit.
TEST_F(GuiSmokeTest, TitleTrainStartAndScreenshot) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const std::string shot = EVO_SMOKE_ARTEFACT;
    std::filesystem::remove(shot);
    const std::filesystem::path script = dir / "smoke.txt";
    std::ofstream(script) << "wait 300\nmovie\nwait 2200\ntrain 789\nwait 500\nstart\n"
                             "key zz\nwait 800\nscreenshot "
                          << shot << "\nclose\nwait 200\nquit\n";
    const std::filesystem::path log = dir / "smoke.log";
    // The scenario folder is the argument; the settings go to a folder of the test's own.
    const std::string command = "cd / && XDG_CONFIG_HOME='" + (dir / "config").string() +
                                "' QT_QPA_PLATFORM=xcb EVO_SMOKE_SCRIPT='" + script.string() +
                                "' timeout 60 xvfb-run -a '" EVO_PROGRAM "' '" + dir.string() +
                                "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logFile(log);
    const std::string output((std::istreambuf_iterator<char>(logFile)),
                             std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("smoke: screenshot saved"), std::string::npos) << output;
    EXPECT_EQ(output.find("smoke: box:"), std::string::npos) << output;

    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull()) << output;
    EXPECT_EQ(image.size(), QSize(640, 440));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 1) << "the screenshot is blank";
    EXPECT_EQ(QColor(image.pixel(20, 300)), QColor(0, 0, 200)); // the cab panel
}

// The real program with a virtual one-handle controller plugged in while driving: every notch
// moves the handle as the master controller's line of that notch does, and unplugging it
// brakes and says so.
TEST_F(GuiSmokeTest, AVirtualOneHandleControllerDrivesTheProgram) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // HID bytes of EB, B8, B4, B1, N, P1, P3, P5 as SDL reports them (257 v - 32768). The
    // emergency end is the fixture train's own emergency notch: [Brake] 3.
    const int values[] = {-32768, -31483, -17348, -6811, 128, 8095, 20174, 32767};
    const char* expected[] = {"0 -3", "0 -8", "0 -4", "0 -1", "0 0", "1 0", "3 0", "5 0"};
    std::ostringstream script;
    script << "wait 300\nmovie\nwait 2200\ntrain 789\nwait 500\nstart\n"
              "pad add 0F0D:00C1 One handle\nwait 600\n";
    for (int v : values) {
        script << "pad axis 1 " << v << "\nwait 100\nhandle\n";
    }
    script << "pad remove\nwait 400\nhandle\nclose\nwait 200\nquit\n";
    const std::filesystem::path file = dir / "pad.txt";
    std::ofstream(file) << script.str();
    const std::filesystem::path log = dir / "pad.log";
    const std::string command = "cd / && XDG_CONFIG_HOME='" + (dir / "config").string() +
                                "' QT_QPA_PLATFORM=xcb EVO_SMOKE_SCRIPT='" + file.string() +
                                "' timeout 60 xvfb-run -a '" EVO_PROGRAM "' '" + dir.string() +
                                "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logFile(log);
    const std::string output((std::istreambuf_iterator<char>(logFile)),
                             std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << output;
    std::size_t at = 0;
    for (const char* handle : expected) {
        at = output.find(std::string("smoke: handle ") + handle + "\n", at);
        ASSERT_NE(at, std::string::npos) << handle << " in\n" << output;
    }
    at = output.find("smoke: box: コントローラが外れました\nOne handle", at);
    ASSERT_NE(at, std::string::npos) << output;
    // The fixture train's own emergency notch: [Brake] 3.
    EXPECT_NE(output.find("smoke: handle 0 -3\n", at), std::string::npos) << output;
}

} // namespace

} // namespace evo
