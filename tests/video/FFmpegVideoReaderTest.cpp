#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "media/FFmpegVideoReader.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

using testavi::Codec;

constexpr int Frames = 90;
constexpr int Gop = 12;

struct CodecCase {
    const char* name;
    Codec codec;
};

class FrameExact : public ::testing::TestWithParam<CodecCase> {
protected:
    static std::string pathFor(Codec c) {
        return testavi::tempPath("numbered" + std::to_string(static_cast<int>(c)) + ".avi");
    }
    void SetUp() override {
        path = pathFor(GetParam().codec);
        ASSERT_TRUE(testavi::writeNumberedAvi(path, GetParam().codec, Frames, Gop));
        ASSERT_TRUE(reader.open(path));
        ASSERT_EQ(reader.frameCount(), Frames);
    }
    int shown(int n) { return testavi::numberIn(reader.frame(n)); }

    std::string path;
    FFmpegVideoReader reader;
};

TEST_P(FrameExact, SequentialFramesInOrderWithoutSeeking) {
    for (int n = 0; n < Frames; ++n) {
        ASSERT_EQ(shown(n), n);
    }
    EXPECT_EQ(reader.seekCount(), 0);
}

TEST_P(FrameExact, RandomOrderAroundKeyFrames) {
    // Just before and at key frames, backwards, far jumps and repeats.
    const std::vector<int> order = {50, 11, 12, 13, 23, 24, 89, 0,  35, 34, 33, 47, 48, 1,
                                    60, 59, 71, 72, 2,  88, 10, 10, 45, 46, 44, 84, 83, 12};
    for (int n : order) {
        EXPECT_EQ(shown(n), n) << "frame " << n;
    }
}

TEST_P(FrameExact, OutOfRangeKeepsTheLastDecodedPicture) {
    EXPECT_TRUE(reader.frame(-1).empty()); // nothing decoded yet
    EXPECT_EQ(shown(40), 40);
    EXPECT_EQ(shown(Frames), 40);
    EXPECT_EQ(shown(-1), 40);
    EXPECT_EQ(shown(1 << 30), 40);
    EXPECT_EQ(shown(Frames - 1), Frames - 1); // back into range
    EXPECT_EQ(shown(-5), Frames - 1);
    EXPECT_EQ(shown(3), 3);
}

// Handles share the decoder's buffers: a frame held elsewhere (the view, the decoder
// thread's cache) keeps its pixels while the reader decodes on, and every pixel is opaque
// as the reader writes it (the view paints it as an opaque 32-bit picture).
TEST_P(FrameExact, AHeldFrameKeepsItsPixelsWhileTheReaderDecodesOn) {
    std::shared_ptr<const Image> held = reader.frameHandle(5);
    ASSERT_NE(held, nullptr);
    const std::vector<std::uint32_t> pixels = held->pixels;
    std::vector<std::shared_ptr<const Image>> ahead;
    for (int n = 6; n < 30; ++n) {
        ahead.push_back(reader.frameHandle(n));
        ASSERT_NE(ahead.back().get(), held.get());
        ASSERT_EQ(testavi::numberIn(*ahead.back()), n);
        if (n % 4 == 0) {
            ahead.clear(); // released buffers come back to the reader for reuse
        }
    }
    EXPECT_EQ(held->pixels, pixels);
    EXPECT_EQ(testavi::numberIn(*held), 5);
    EXPECT_EQ(reader.frameHandle(5 + Frames), reader.frameHandle(29)); // out of range: the last
    for (std::uint32_t p : held->pixels) {
        ASSERT_EQ(p >> 24, 0xFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, FrameExact,
                         ::testing::Values(CodecCase{"Mpeg4", Codec::Mpeg4},
                                           CodecCase{"Mpeg4BFrames", Codec::Mpeg4BFrames},
                                           CodecCase{"Mjpeg", Codec::Mjpeg}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FFmpegVideoReader, TheBFrameFileReallyReorders) {
    const auto path = testavi::tempPath("b.avi");
    ASSERT_TRUE(testavi::writeNumberedAvi(path, Codec::Mpeg4BFrames, 30, Gop));
    EXPECT_TRUE(testavi::hasBFrames(path));
}

TEST(FFmpegVideoReader, AFileThatCannotBeOpenedGivesNoFrames) {
    FFmpegVideoReader reader;
    EXPECT_FALSE(reader.open("/nonexistent/route.avi"));
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.frameCount(), 0);
    EXPECT_TRUE(reader.frame(0).empty());
}

} // namespace
} // namespace evo
