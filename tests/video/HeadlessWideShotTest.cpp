#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/ScenarioFixture.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

// The headless runner's wide-view screenshot shows the frame the window shows, from the HD
// video at the shot's own size: within the video the train's frame, past its end the last one.
TEST(HeadlessWideShot, ShowsTheShownFrameOfTheHdVideoWholeEvenPastItsEnd) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "video");
    testavi::VideoShape shape;
    shape.width = 1280;
    shape.height = 720;
    shape.frames = 30;
    shape.mjpeg = true;
    shape.w = 1280; // the number across the top band; the classic cab's 2:1 part leaves it out
    shape.h = 72;
    ASSERT_TRUE(testavi::writeNumberedVideo((dir.path() / "video" / "clip.avi").string(), shape));
    const struct {
        const char* startPos;
        int shown;
    } cases[] = {{"10", 10}, {"100", 29}};
    for (const auto& c : cases) {
        testing::Scenario scenario;
        scenario.startPos = c.startPos;
        scenario.write(dir.path());
        std::ofstream(dir.path() / "789_line.txt", std::ios::binary | std::ios::app)
            << "[Path]\r\nvideo\\clip.avi\r\n";
        const std::filesystem::path shot = dir.path() / "wide.png";
        std::filesystem::remove(shot);
        std::ofstream(dir.path() / "script.txt")
            << "start\nrun 1s\nscreenshot " << shot.string() << "\n";
        const std::string command = "timeout 20 '" EVO_BINARY_DIR "/app/evoruvozu' --headless "
                                    "--data '" +
                                    dir.path().string() + "' --train 789 --view wide --script '" +
                                    (dir.path() / "script.txt").string() + "' >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << c.startPos;
        QImage screen(QString::fromStdString(shot.string()));
        ASSERT_EQ(screen.size(), QSize(1920, 1080)) << c.startPos;
        // The band, 108 lines at this size, below the time stamp at the top-left corner.
        const QImage band = screen.copy(0, 40, 1920, 60).convertToFormat(QImage::Format_RGB32);
        Image picture(band.width(), band.height());
        for (int y = 0; y < band.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(band.constScanLine(y));
            std::copy(row, row + band.width(), picture.pixels.begin() + y * band.width());
        }
        EXPECT_EQ(testavi::numberAcross(picture), c.shown) << c.startPos;
    }
}

} // namespace
} // namespace evo
