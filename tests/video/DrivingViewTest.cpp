/*
 * Drives a train through the demo scenario with a script, paints the window into a QImage and
 * compares the pixels with the models that should have produced them. HeadlessRunner changes the
 * shared ProgramState, and paint then renders that state without a window. insideAny tells which
 * pixels are covered by controls, so that the video frame and the lamp are compared only where
 * they can be seen. The needle is checked by painting twice with different angles and looking at
 * where the pictures differ.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <sstream>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "gui/driving/Form1View.h"
#include "media/FFmpegVideoReader.h"
#include "media/TextCodec.h"
#include "platform/FilePaths.h"
#include "shell/HeadlessRunner.h"
#include "support/TestHost.h"
#include "video/QtApp.h"

namespace evo {
namespace {

// A new QImage has undefined pixels, so two paintings can be compared over the full 640 x 440 only
// as long as paintForm1 covers all of it.
QImage paint(const ProgramState& ps) {
    QImage image(640, 440, QImage::Format_RGB32);
    QPainter painter(&image);
    paintForm1(painter, ps);
    return image;
}

// Whether a visible control painted after `above` (all of them when null) covers (x, y).
bool insideAny(const ProgramState& ps, int x, int y, const Picture* above) {
    // zorder runs from the bottom to the top. Controls up to and including above are passed over,
    // so only those painted later count; if above is not in the list, the answer is false.
    bool after = above == nullptr;
    for (const ControlRef& ref : ps.form1->zorder) {
        if (!after) {
            after = ref.control == above;
            continue;
        }
        Place p;
        bool visible = false;
        // The kind decides which type the control pointer is cast to. A new kind needs its own
        // branch, since the last one treats whatever remains as a Label.
        if (ref.kind == ControlRef::Kind::Picture) {
            const auto* c = static_cast<const Picture*>(ref.control);
            p = c->place;
            visible = c->visible;
        } else if (ref.kind == ControlRef::Kind::Rotate) {
            const auto* c = static_cast<const RotateImage*>(ref.control);
            p = c->place;
            visible = c->visible;
        } else {
            const auto* c = static_cast<const Label*>(ref.control);
            p = c->place;
            p.width = std::max(p.width, 200); // labels grow with their captions
            visible = c->visible;
        }
        // Left and top edges belong to the control, right and bottom do not: a place at 10 with
        // width 5 covers 10 to 14.
        if (visible && x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height) {
            return true;
        }
    }
    return false;
}

// A drive of train 789 over the demo route, painted as the window paints it.
TEST(DrivingView, PaintsTheFrameNeedlesAndLampsOfTheModels) {
    const std::string demo = std::string(EVO_BINARY_DIR) + "/demo";
    if (!std::filesystem::exists(demo + "/789_line.txt")) {
        GTEST_SKIP() << "no demo scenario: build the `demo` target";
    }
    // Qt needs its application object before text can be painted.
    testqt::app();
    // ProgramState gets plain pointers to host, channels and video. They are declared before it
    // and so are destroyed after it and the runner.
    TestHost host;
    SimulatedChannels channels;
    FFmpegVideoReader video;
    ProgramState ps;
    ps.dataDir = demo;
    ps.train.TrainPrefix = "789";
    ps.host = &host;
    ps.channels = &channels;
    ps.video = &video;
    HeadlessRunner runner(ps, HeadlessRunner::Io{});
    runner.open();
    ASSERT_TRUE(video.isOpen());

    std::string script = "start\nrun 25s\n";
    for (int i = 0; i < 8; ++i) {
        script += "char ,\n";
    }
    script += "char z\nchar z\nchar z\nchar z\nchar z\nrun 40s\n";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(script, utf8ToCp932, commands, error)) << error;
    for (const ScriptCommand& c : commands) {
        runner.execute(c);
    }
    runner.decodeShownFrame(); // as a screenshot does: the run itself decodes nothing
    // Preconditions for the rest: a standing train would leave the needle at its zero angle and
    // the video at the start frame, and the comparisons would prove little.
    ASSERT_GT(ps.train.Speed, Fixed4::fromInt(5));
    ASSERT_EQ(ps.presentation.ShownFrame, ps.train.DisplayFrame.load());
    ASSERT_GT(ps.presentation.ShownFrame, ps.route.StartPos);

    const Form1Model& f = *ps.form1;
    const QImage shot = paint(ps);

    // The frame at the train's place, 1:1 at the top-left, where no control covers it.
    FFmpegVideoReader check;
    // A second reader decodes the same frame number on its own, so the expected picture does not
    // depend on the state of the reader under test.
    ASSERT_TRUE(check.open(resolveDataPath(demo, ps.route.VideoPath)));
    const Image expected = check.frame(ps.presentation.ShownFrame);
    ASSERT_EQ(ps.presentation.FrameSurface->pixels, expected.pixels);
    int compared = 0;
    for (int y = 0; y < 240; y += 7) {
        for (int x = 0; x < std::min(480, expected.width); x += 7) {
            if (y < expected.height && !insideAny(ps, x, y, nullptr)) {
                // The alpha byte is set on the painted side only, so the decoded pixel must be
                // opaque already.
                ASSERT_EQ(shot.pixel(x, y) | 0xFF000000u, expected.at(x, y)) << x << "," << y;
                ++compared;
            }
        }
    }
    // A full 480 x 240 frame gives 35 rows of 69 samples, 2415 in all. The minimum keeps the test
    // from passing when controls hide nearly everything.
    EXPECT_GT(compared, 1000);

    // The power lamp is lit: its picture is painted where nothing later covers it.
    const Picture& lamp = f.Lamps[Lamp_Power];
    ASSERT_TRUE(lamp.visible);
    ASSERT_FALSE(lamp.image.empty());
    int lampPixels = 0;
    for (int y = 0; y < lamp.image.height; ++y) {
        for (int x = 0; x < lamp.image.width; ++x) {
            const int wx = lamp.place.left + x;
            const int wy = lamp.place.top + y;
            // Passing the lamp itself leaves out the controls beneath it, which cannot hide it.
            if (!insideAny(ps, wx, wy, &lamp)) {
                EXPECT_EQ(shot.pixel(wx, wy) | 0xFF000000u, lamp.image.at(x, y) | 0xFF000000u);
                ++lampPixels;
            }
        }
    }
    EXPECT_GT(lampPixels, 0);

    // The speed needle stands at the model's angle: turning the model turns the painting,
    // and only inside the needle's place.
    const RotateImage& needle = f.Needles[Needle_Speed];
    const Meter& m = ps.trainFile.Needles[Needle_Speed];
    // The exact half goes to the even degree: with 1.5 degrees per unit, speed 31 and a zero angle
    // of -120, the result -73.5 becomes -74.
    EXPECT_EQ(needle.angle,
              static_cast<int>(roundHalfEven(m.DegPerUnit * ps.train.Speed.toLD() + m.ZeroAngle)));
    EXPECT_NE(needle.angle, m.ZeroAngle);
    // needle refers to the same object that is changed on the next line, so the angle has to be
    // saved first and put back after the second painting.
    const int angle = needle.angle;
    ps.form1->Needles[Needle_Speed].angle = m.ZeroAngle;
    const QImage atZero = paint(ps);
    ps.form1->Needles[Needle_Speed].angle = angle;
    int changed = 0;
    for (int y = 0; y < 440; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (atZero.pixel(x, y) != shot.pixel(x, y)) {
                const Place& p = needle.place;
                ASSERT_TRUE(x >= p.left && x < p.left + p.width && y >= p.top &&
                            y < p.top + p.height)
                    << x << "," << y;
                ++changed;
            }
        }
    }
    // Without a minimum, a needle that is not painted at all would pass the loop above.
    EXPECT_GT(changed, 20);
}

} // namespace
} // namespace evo
