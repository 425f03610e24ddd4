/*
 * Checks how published frame numbers become the presented picture, using a numbered video so that
 * each picture tells which frame it is. A test publishes a number, runs one idle step and compares
 * its result, ShownFrame and the number read from FrameSurface. The deferred path splits this into
 * a step without decoding and a later decode, and is run side by side with the direct one. The
 * video has frames 0 to 39, so other numbers test the freezing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/ProgramState.h"
#include "media/FFmpegVideoReader.h"
#include "presentation/VideoDisplay.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

struct IdleDisplay : ::testing::Test {
    ProgramState ps;
    FFmpegVideoReader reader;
    // Its 480 x 240 size tells it apart from a decoded 160 x 64 picture.
    std::shared_ptr<const Image> FrameBitmap = std::make_shared<const Image>(480, 240);

    void SetUp() override {
        const auto path = testavi::tempPath("idle.avi");
        // With a key frame every 12 frames, most targets of a jump lie between key frames. A
        // failed assertion here also keeps the test body from running.
        ASSERT_TRUE(testavi::writeNumberedAvi(path, testavi::Codec::Mpeg4, 40, 12));
        ASSERT_TRUE(reader.open(path));
        videoDisplayPrepare(ps);
    }
    void publish(int frame) { ps.train.DisplayFrame.store(frame); }
    // Reads the surface directly, so a picture must have been presented first.
    int shown() const { return testavi::numberIn(*ps.presentation.FrameSurface); }
};

TEST_F(IdleDisplay, PresentsEachNewFrameOnceAndFreezesOutsideTheVideo) {
    EXPECT_TRUE(AppIdle(ps, &reader, FrameBitmap)); // ShownFrame -1: frame 0 is drawn
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(AppIdle(ps, &reader, FrameBitmap)); // standing still: nothing to do
    struct Step {
        int frame, picture;
    };
    // Past the end, 40 and 45 are accepted as shown but leave picture 39 standing; -1 likewise
    // keeps 38. Each number differs from the one before, so each step counts as new.
    const Step steps[] = {{1, 1}, {2, 2}, {39, 39}, {40, 39}, {45, 39}, {38, 38}, {-1, 38}, {0, 0}};
    for (const Step& s : steps) {
        publish(s.frame);
        EXPECT_TRUE(AppIdle(ps, &reader, FrameBitmap));
        EXPECT_EQ(ps.presentation.ShownFrame, s.frame);
        EXPECT_EQ(shown(), s.picture) << "frame " << s.frame;
    }
}

TEST_F(IdleDisplay, TheFirstFrameAfterAJumpClearsTheRemainingDistance) {
    // Uses up frame 0, so that the next call has nothing new and must leave the pending jump
    // alone.
    AppIdle(ps, &reader, FrameBitmap);
    ps.stations.JumpPending = 1;
    ps.train.RemainingDistance = 5000;
    EXPECT_FALSE(AppIdle(ps, &reader, FrameBitmap)); // nothing new presented yet
    EXPECT_EQ(ps.train.RemainingDistance, 5000);
    publish(20);
    EXPECT_TRUE(AppIdle(ps, &reader, FrameBitmap));
    EXPECT_EQ(ps.train.RemainingDistance, 0);
    EXPECT_EQ(ps.stations.JumpPending, 0);
    // A fresh distance with no jump pending has to survive the next new frame.
    ps.train.RemainingDistance = 700;
    publish(21);
    AppIdle(ps, &reader, FrameBitmap);
    EXPECT_EQ(ps.train.RemainingDistance, 700); // only once
}

TEST_F(IdleDisplay, WithoutAVideoTheAreaKeepsTheEmptyBitmap) {
    FFmpegVideoReader none;
    EXPECT_FALSE(none.open("/nonexistent.avi"));
    publish(7);
    EXPECT_TRUE(AppIdle(ps, &none, FrameBitmap));
    EXPECT_EQ(ps.presentation.ShownFrame, 7);
    EXPECT_EQ(ps.presentation.FrameSurface->width, 480);
    EXPECT_EQ(ps.presentation.FrameSurface->at(100, 100), 0xFF000000u);
}

// The headless display presents without decoding; decoding on demand then gives exactly the
// picture that AppIdle presents, with the same frames shown and the same effect of a jump.
TEST_F(IdleDisplay, TheDeferredDisplayShowsWhatAppIdleShows) {
    ProgramState deferred;
    videoDisplayPrepare(deferred);
    // Each path gets its own state and reader, so neither can disturb the other's position in the
    // file.
    FFmpegVideoReader other;
    ASSERT_TRUE(other.open(testavi::tempPath("idle.avi")));
    std::shared_ptr<const Image> otherBitmap = std::make_shared<const Image>(480, 240);
    struct Step {
        int frame;
        bool decode; // the pixels are needed now (a screenshot)
    };
    // Undecoded steps must still be remembered: 40 comes after an undecoded 39 and has to show 39,
    // and -1 after an undecoded 38 has to show 38. At 42 the picture is still 7, which was decoded
    // before.
    const Step steps[] = {{0, true},   {1, false},  {2, true},   {39, false}, {40, true},
                          {45, false}, {38, false}, {-1, true},  {0, false},  {7, true},
                          {41, false}, {42, true},  {20, false}, {21, true}};
    for (const Step& s : steps) {
        publish(s.frame);
        deferred.train.DisplayFrame.store(s.frame);
        // Renewed before each step, so that the effect of a jump is compared for every frame,
        // inside the video or not.
        ps.stations.JumpPending = deferred.stations.JumpPending = 1;
        ps.train.RemainingDistance = deferred.train.RemainingDistance = 100;
        EXPECT_EQ(AppIdleDeferred(deferred, &other, otherBitmap),
                  AppIdle(ps, &reader, FrameBitmap));
        EXPECT_EQ(deferred.presentation.ShownFrame, ps.presentation.ShownFrame);
        EXPECT_EQ(deferred.train.RemainingDistance, ps.train.RemainingDistance);
        EXPECT_EQ(deferred.stations.JumpPending, ps.stations.JumpPending);
        if (s.decode) {
            const std::uint64_t generation = deferred.presentation.FrameGeneration;
            decodeDeferredFrame(deferred, &other, otherBitmap);
            EXPECT_EQ(testavi::numberIn(*deferred.presentation.FrameSurface), shown())
                << "frame " << s.frame;
            decodeDeferredFrame(deferred, &other, otherBitmap); // nothing new to decode
            // At most one more for both calls together; a frozen picture that was already decoded
            // may add none.
            EXPECT_LE(deferred.presentation.FrameGeneration, generation + 1);
        }
    }
}

TEST_F(IdleDisplay, TheDeferredDisplayWithoutAVideoShowsTheEmptyBitmap) {
    FFmpegVideoReader none;
    publish(7);
    EXPECT_TRUE(AppIdleDeferred(ps, &none, FrameBitmap));
    decodeDeferredFrame(ps, &none, FrameBitmap);
    // Compares pointers: the surface is the given bitmap itself, not a copy.
    EXPECT_EQ(ps.presentation.FrameSurface, FrameBitmap);
    EXPECT_EQ(ps.presentation.ShownFrame, 7);
}

} // namespace
} // namespace evo
