#include <QImage>
#include <QSet>

#include <cstdlib>
#include <fstream>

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

} // namespace

} // namespace evo
