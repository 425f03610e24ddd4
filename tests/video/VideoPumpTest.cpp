#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/ProgramState.h"
#include "gui/driving/VideoPump.h"
#include "media/FFmpegVideoReader.h"
#include "presentation/VideoDisplay.h"
#include "record/DriveRecorder.h"
#include "video/QtApp.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

// Runs the window thread's events until `done` (asked with ps.lock held) holds, for 20 s at most.
bool waitFor(ProgramState& ps, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::lock_guard<std::mutex> guard(ps.lock);
        if (done()) {
            return true;
        }
    }
    return false;
}

// The decoder thread and the window thread share the pictures by handle: while the train
// moves (forwards, backwards, out of the video) each presented picture is the frame asked for,
// and a picture that the window thread holds stays as it was while the decoder goes on.
TEST(VideoPump, PresentsTheFramesAskedForByHandle) {
    testqt::app();
    const auto path = testavi::tempPath("pump.avi");
    ASSERT_TRUE(testavi::writeNumberedAvi(path, testavi::Codec::Mpeg4, 60, 12));
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(path));
    ProgramState ps;
    videoDisplayPrepare(ps);
    int presented = 0;
    std::shared_ptr<const Image> kept;
    int keptNumber = -1;
    {
        VideoPump pump(ps, &reader);
        pump.presented = [&] { ++presented; };
        auto showAndWait = [&](int frame) {
            ps.train.DisplayFrame.store(frame);
            videoFramePublished(ps);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (;;) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                std::lock_guard<std::mutex> guard(ps.lock);
                if (ps.presentation.ShownFrame == frame || std::chrono::steady_clock::now() > end) {
                    return;
                }
            }
        };
        struct Step {
            int frame, picture;
        };
        const Step steps[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {10, 10}, {9, 9},
                              {8, 8},   {59, 59}, {60, 59}, {70, 59}, {30, 30}, {31, 31},
                              {-1, 31}, {5, 5},   {6, 6},   {7, 7}};
        for (const Step& s : steps) {
            showAndWait(s.frame);
            std::lock_guard<std::mutex> guard(ps.lock);
            ASSERT_EQ(ps.presentation.ShownFrame, s.frame);
            ASSERT_NE(ps.presentation.FrameSurface, nullptr);
            EXPECT_EQ(testavi::numberIn(*ps.presentation.FrameSurface), s.picture)
                << "frame " << s.frame;
            if (s.frame == 3) {
                kept = ps.presentation.FrameSurface;
                keptNumber = testavi::numberIn(*kept);
            }
        }
    }
    EXPECT_GE(presented, 10);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(testavi::numberIn(*kept), keptNumber);
}

// A new picture size (the wide view, its window resized) converts the shown frame again
// without presenting anything: the frame shown, the count of presentations and the station
// logic stay as they were, so a drive records the same whatever the view.
TEST(VideoPump, ANewPictureSizeConvertsTheShownFrameAgainWithoutAPresentation) {
    testqt::app();
    const auto path = testavi::tempPath("pump-size.avi");
    ASSERT_TRUE(testavi::writeNumberedAvi(path, testavi::Codec::Mpeg4, 30, 12));
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(path));
    ProgramState ps;
    videoDisplayPrepare(ps);
    // Frame 7 is published before the pump's thread starts, so that thread never finds the
    // first frame to present before it (a third presentation on a slow machine).
    ps.train.DisplayFrame.store(7);
    int presented = 0;
    VideoPump pump(ps, &reader);
    pump.presented = [&] { ++presented; };
    auto waitUntil = [&](const std::function<bool()>& done) { return waitFor(ps, done); };
    videoFramePublished(ps);
    ASSERT_TRUE(waitUntil([&] { return ps.presentation.ShownFrame == 7; }));
    const std::uint64_t generation = ps.presentation.FrameGeneration;
    pump.setPictureSize(960, 480);
    ASSERT_TRUE(waitUntil([&] {
        return ps.presentation.FrameSurface != nullptr &&
               ps.presentation.FrameSurface->width == 960;
    }));
    std::lock_guard<std::mutex> guard(ps.lock);
    EXPECT_EQ(ps.presentation.ShownFrame, 7);
    EXPECT_EQ(ps.presentation.FrameSurface->height, 480);
    EXPECT_EQ(testavi::numberAcross(*ps.presentation.FrameSurface), 7);
    EXPECT_GT(ps.presentation.FrameGeneration, generation); // the window repaints it
    EXPECT_EQ(presented, 2); // told to repaint twice: the frame, then its new pixels
}

// A view that converts the pictures itself gets the decoder's planes of each shown frame, none
// converted; switched back, the shown frame is converted again and the planes let go.
TEST(VideoPump, PlanesInsteadOfPicturesAndBack) {
    testqt::app();
    const auto path = testavi::tempPath("pump-planes.avi");
    ASSERT_TRUE(testavi::writeNumberedAvi(path, testavi::Codec::Mpeg4, 30, 12));
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(path));
    ProgramState ps;
    videoDisplayPrepare(ps);
    ps.train.DisplayFrame.store(7);
    VideoPump pump(ps, &reader);
    auto waitUntil = [&](const std::function<bool()>& done) { return waitFor(ps, done); };
    videoFramePublished(ps);
    ASSERT_TRUE(waitUntil([&] { return ps.presentation.ShownFrame == 7; }));
    std::shared_ptr<const Image> converted;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(ps.lock);
        converted = ps.presentation.FrameSurface;
        generation = ps.presentation.FrameGeneration;
    }
    pump.setPlanes(true);
    ASSERT_TRUE(waitUntil([&] { return ps.presentation.FramePlanes != nullptr; }));
    std::shared_ptr<const VideoPlanes> seven;
    {
        std::lock_guard<std::mutex> guard(ps.lock);
        seven = ps.presentation.FramePlanes;
        EXPECT_EQ(ps.presentation.ShownFrame, 7);
        EXPECT_GT(ps.presentation.FrameGeneration, generation); // the view repaints
        EXPECT_EQ(ps.presentation.FrameSurface, converted);     // nothing converted
        EXPECT_EQ(seven->width, testavi::Width);
        EXPECT_EQ(seven->height, testavi::Height);
    }
    ps.train.DisplayFrame.store(9);
    videoFramePublished(ps);
    ASSERT_TRUE(waitUntil([&] { return ps.presentation.ShownFrame == 9; }));
    {
        std::lock_guard<std::mutex> guard(ps.lock);
        EXPECT_NE(ps.presentation.FramePlanes, seven);
        EXPECT_EQ(ps.presentation.FrameSurface, converted);
    }
    pump.setPlanes(false);
    ASSERT_TRUE(waitUntil([&] { return ps.presentation.FramePlanes == nullptr; }));
    std::lock_guard<std::mutex> guard(ps.lock);
    ASSERT_NE(ps.presentation.FrameSurface, nullptr);
    EXPECT_EQ(testavi::numberIn(*ps.presentation.FrameSurface), 9);
}

// A drive records the same presentations whether the view takes planes or pictures.
TEST(VideoPump, PlanesOrPicturesRecordTheSameDrive) {
    testqt::app();
    const auto path = testavi::tempPath("pump-record.avi");
    ASSERT_TRUE(testavi::writeNumberedAvi(path, testavi::Codec::Mpeg4, 30, 12));
    auto record = [&](bool planes) {
        FFmpegVideoReader reader;
        EXPECT_TRUE(reader.open(path));
        ProgramState ps;
        videoDisplayPrepare(ps);
        ps.train.TrainPrefix = "789";
        std::string lines;
        DriveRecorder recorder([&](std::string_view line) {
            lines.append(line);
            lines += '\n';
        });
        ps.recorder = &recorder;
        recorder.beginDrive(ps, 1);
        ps.train.DisplayFrame.store(3);
        {
            VideoPump pump(ps, &reader);
            pump.setPlanes(planes);
            for (int frame : {3, 4, 5, 13, 12, 11, 29, 40, 2}) {
                {
                    std::lock_guard<std::mutex> guard(ps.lock); // as the fast step publishes
                    ps.train.DisplayFrame.store(frame);
                    recorder.fastStep(ps);
                }
                videoFramePublished(ps);
                // The first frame may come as a picture before the pump takes planes: its
                // planes follow without another presentation.
                EXPECT_TRUE(waitFor(ps, [&] {
                    return ps.presentation.ShownFrame == frame &&
                           (ps.presentation.FramePlanes != nullptr) == planes;
                }));
                std::lock_guard<std::mutex> guard(ps.lock);
                recorder.slowStep();
            }
        }
        recorder.endDrive();
        return lines;
    };
    const std::string pictures = record(false);
    EXPECT_NE(pictures.find("g 9 FP\n"), std::string::npos) << pictures; // nine presented
    EXPECT_EQ(record(true), pictures);
}

} // namespace
} // namespace evo
