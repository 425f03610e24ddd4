#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "media/FFmpegVideoReader.h"
#include "media/VideoPreview.h"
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

// The case by its name in the test's name and in ctest's list (not its bytes).
void PrintTo(const CodecCase& c, std::ostream* out) {
    *out << c.name;
}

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

// Dragging a slider: a near picture for the price of one key frame, then the exact frame by
// decoding on from it without another seek.
TEST_P(FrameExact, KeyFrameNearThenTheExactFrameWithoutAnotherSeek) {
    const bool allKeys = GetParam().codec == Codec::Mjpeg;
    EXPECT_EQ(reader.longestKeyFrameGap(), allKeys ? 1 : Gop);
    for (int n : {50, 53, 10, 89, 36, 0}) {
        int at = -1;
        std::shared_ptr<const Image> near = reader.keyFrameHandle(n, &at);
        ASSERT_NE(near, nullptr);
        EXPECT_LE(at, n);
        EXPECT_GT(at, n - 2 * Gop);
        EXPECT_EQ(testavi::numberIn(*near), at) << n;
        const int seeks = reader.seekCount();
        EXPECT_EQ(shown(n), n);
        EXPECT_EQ(reader.seekCount(), seeks) << n;
    }
    int at = -1;
    reader.keyFrameHandle(Frames + 3, &at); // outside: the last picture stays
    EXPECT_EQ(at, 0);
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

// The cab shows a frame larger than its 480 x 240 area, HD or not, landscape or portrait, as
// its middle 2:1 part scaled into the area (the part a 480 x 240 conversion of it keeps): only
// that picture is converted and kept.
TEST(FFmpegVideoReader, ALargerFrameShowsItsMiddlePartScaledIntoTheClassicArea) {
    for (const auto& [width, height] :
         {std::pair{960, 544}, std::pair{640, 240}, std::pair{360, 640}}) {
        const auto path = testavi::tempPath("large.mp4");
        testavi::VideoShape s;
        s.width = width;
        s.height = height;
        s.frames = 8;
        s.h264 = true;
        // The numbers across the middle 2:1 part, red beside or above and below it.
        s.h = std::min(height, width / 2);
        s.w = 2 * s.h;
        s.x = (width - s.w) / 2;
        s.y = ((height - s.h) / 2) & ~1;
        ASSERT_TRUE(testavi::writeNumberedVideo(path, s));
        FFmpegVideoReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(reader.frameWidth(), width);
        EXPECT_EQ(reader.frameHeight(), height);
        for (int n : {3, 0, 7}) {
            std::shared_ptr<const Image> picture = reader.frameHandle(n);
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->width, 480);
            ASSERT_EQ(picture->height, 240);
            EXPECT_EQ(picture->pixels.size() * sizeof(std::uint32_t), 480u * 240u * 4u);
            EXPECT_EQ(testavi::numberAcross(*picture), n) << width << " x " << height;
            for (const auto& [x, y] :
                 {std::pair{240, 2}, std::pair{240, 237}, std::pair{2, 120}, std::pair{477, 120}}) {
                EXPECT_FALSE(testavi::isRed(picture->at(x, y)))
                    << width << " x " << height << " at " << x << "," << y;
            }
        }
    }
}

// An HD frame: the classic cab gets its middle 2:1 part scaled into 480 x 240; with a picture
// size set the whole frame comes scaled to it, converted again at a new size; every frame
// exact either way, also reversing through the kept frames and over a key frame, where the
// frames of the interval before are decoded once and then only converted.
TEST(FFmpegVideoReader, AnHdFrameIsScaledToTheClassicAreaOrToThePictureSize) {
    const auto path = testavi::tempPath("hd.avi");
    testavi::VideoShape s;
    s.width = 1280;
    s.height = 720;
    s.frames = 40;
    s.gop = 10;
    s.h264 = true;
    s.x = 0; // the numbers across the middle 2:1 part, red above and below it
    s.y = 40;
    s.w = 1280;
    s.h = 640;
    ASSERT_TRUE(testavi::writeNumberedVideo(path, s));
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_GE(reader.keepLimit(), 2 * 10);
    for (int n : {5, 0, 39}) {
        std::shared_ptr<const Image> picture = reader.frameHandle(n);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, 480);
        ASSERT_EQ(picture->height, 240);
        EXPECT_EQ(testavi::numberAcross(*picture), n);
        EXPECT_FALSE(testavi::isRed(picture->at(240, 2))); // no red band: the middle part
        EXPECT_FALSE(testavi::isRed(picture->at(240, 237)));
    }
    reader.setPictureSize(1920, 1080);
    std::shared_ptr<const Image> wide = reader.frameHandle(39); // the same frame, new size
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->width, 1920);
    ASSERT_EQ(wide->height, 1080);
    EXPECT_TRUE(testavi::isRed(wide->at(960, 20)));   // the whole frame: red above
    EXPECT_TRUE(testavi::isRed(wide->at(960, 1070))); // and below
    // Forwards from a key frame, then backwards over the key frame at 20.
    for (int n = 20; n < 30; ++n) {
        ASSERT_EQ(testavi::numberAcross(*reader.frameHandle(n)), n) << n;
    }
    const int seeks = reader.seekCount();
    for (int n = 29; n >= 20; --n) {
        ASSERT_EQ(testavi::numberAcross(*reader.frameHandle(n)), n) << n;
    }
    EXPECT_EQ(reader.seekCount(), seeks); // all kept
    EXPECT_TRUE(reader.prefetch(19));     // the interval before: decoded, not converted
    EXPECT_FALSE(reader.prefetch(15));    // decoded on the way to 19
    const int afterPrefetch = reader.seekCount();
    for (int n = 19; n >= 10; --n) {
        ASSERT_EQ(testavi::numberAcross(*reader.frameHandle(n)), n) << n;
    }
    EXPECT_EQ(reader.seekCount(), afterPrefetch);
    reader.setPictureSize(0, 0); // back to the classic area
    EXPECT_EQ(reader.frameHandle(10)->width, 480);
}

// A camera's large H.264 with B-frames in MP4 decodes on frame threads: every frame is still
// the exact one, after jumps both ways and from the key frame shown while dragging.
TEST(FFmpegVideoReader, ALargeH264WithBFramesIsFrameExactOnThreads) {
    const auto path = testavi::tempPath("large-b.mp4");
    testavi::VideoShape s;
    s.width = 960;
    s.height = 480;
    s.frames = 60;
    s.gop = 12;
    s.h264 = true;
    s.bFrames = 2;
    ASSERT_TRUE(testavi::writeNumberedVideo(path, s));
    ASSERT_TRUE(testavi::hasBFrames(path));
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(path));
    ASSERT_EQ(reader.frameCount(), 60);
    auto shown = [&](int n) { return testavi::numberAcross(reader.frame(n)); };
    for (int n = 0; n < 60; ++n) {
        ASSERT_EQ((shown(n)), (n)) << n;
    }
    for (int n : {47, 11, 12, 13, 59, 0, 35, 34, 23, 24, 1, 58, 36}) {
        EXPECT_EQ((shown(n)), (n)) << n;
        int at = -1;
        std::shared_ptr<const Image> near = reader.keyFrameHandle(59 - n, &at);
        ASSERT_NE(near, nullptr);
        EXPECT_LE(at, 59 - n);
        EXPECT_EQ((testavi::numberAcross(*near)), (at));
        EXPECT_EQ((shown(59 - n)), (59 - n)) << 59 - n;
    }
}

// An HD route video's large frames (no B-frames, in AVI): frame threads after each seek, one
// thread from the next key frame on, and every frame the exact one across those changes:
// driving on over key frames, jumps into the middle of an interval, reversing over a key frame,
// a faster film.
TEST(FFmpegVideoReader, ALargeFrameInStoredOrderTakesOneThreadAfterTheNextKeyFrame) {
    const auto path = testavi::tempPath("large-p.avi");
    testavi::VideoShape s;
    s.width = 960;
    s.height = 480;
    s.frames = 60;
    s.gop = 12;
    s.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(path, s));
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(path));
    ASSERT_EQ(reader.frameCount(), 60);
    if (reader.decoderThreads() == 1) {
        GTEST_SKIP() << "one processor: no frame threads";
    }
    auto shown = [&](int n) { return testavi::numberAcross(reader.frame(n)); };
    struct Step {
        int frame;
        int threads; // 0: more than one
    };
    auto walk = [&](const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            EXPECT_EQ(shown(step.frame), step.frame) << step.frame;
            if (step.threads == 1) {
                EXPECT_EQ(reader.decoderThreads(), 1) << step.frame;
            } else {
                EXPECT_GT(reader.decoderThreads(), 1) << step.frame;
            }
        }
    };
    const std::vector<Step> steps = {
        {0, 0},  {10, 0}, {11, 0}, {12, 1}, {13, 1}, {23, 1}, {24, 1}, {25, 1}, // driving on
        {41, 0}, {42, 0}, {43, 0}, {45, 0}, {47, 0}, {48, 1}, {50, 1},          // a jump, then on
        {49, 1}, {47, 1}, {36, 1}, {35, 0},          // reversing: kept, then decoded again
        {34, 0}, {14, 0}, {13, 0}, {5, 0},  {59, 0}, // jumps back, then far ahead
    };
    walk(steps);
    for (int n = 0; n < 60; ++n) {
        ASSERT_EQ(shown(n), n); // a whole pass from the far end's seek
    }
    EXPECT_EQ(reader.decoderThreads(), 1);
    // A faster film: every third frame shown goes back to frame threads at the next key
    // frame, one frame a time back to one thread at the key frame after.
    for (int n = 1; n <= 14; ++n) {
        ASSERT_EQ(shown(n), n);
    }
    EXPECT_EQ(reader.decoderThreads(), 1);
    const std::vector<Step> faster = {{17, 1}, {20, 1}, {23, 1}, {26, 0},
                                      {29, 0}, {32, 0}, {35, 0}};
    walk(faster);
    for (int n = 36; n <= 49; ++n) {
        ASSERT_EQ(shown(n), n);
    }
    EXPECT_EQ(reader.decoderThreads(), 1);
}

// The decoder's own planes, for a view that converts them itself: the frame asked for, with
// the matrix and range it was coded with (an untagged HD video taken as BT.709, as players do),
// converting to what swscale makes of the same frame; reversing over kept frames seeks no more.
TEST(FFmpegVideoReader, PlanesAreTheFrameAsDecodedWithItsMatrixAndRange) {
    struct Case {
        const char* name;
        testavi::VideoShape shape;
        VideoPlanes::Matrix matrix;
        bool fullRange;
    };
    testavi::VideoShape hd;
    hd.width = 1280;
    hd.height = 720;
    hd.frames = 24;
    hd.gop = 12;
    hd.h264 = true;
    testavi::VideoShape sd;
    sd.frames = 24;
    sd.gop = 12;
    testavi::VideoShape jpeg = sd;
    jpeg.mjpeg = true;
    for (testavi::VideoShape* shape : {&hd, &sd, &jpeg}) {
        shape->w = shape->width; // the number above, red below: a colour the matrix changes
        shape->h = shape->height / 2;
    }
    const Case cases[] = {
        {"hd.mp4", hd, VideoPlanes::Matrix::Bt709, false},
        {"sd.avi", sd, VideoPlanes::Matrix::Bt601, false},
        {"jpeg.avi", jpeg, VideoPlanes::Matrix::Bt601, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testavi::tempPath(std::string("planes-") + c.name);
        ASSERT_TRUE(testavi::writeNumberedVideo(path, c.shape));
        FFmpegVideoReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(reader.planesHandle(-1), nullptr);
        EXPECT_EQ(reader.planesHandle(reader.frameCount()), nullptr);
        for (int n = 23; n >= 12; --n) {
            ASSERT_NE(reader.planesHandle(n), nullptr);
        }
        const int seeks = reader.seekCount();
        for (int n : {13, 17, 12}) {
            const std::shared_ptr<const VideoPlanes> planes = reader.planesHandle(n);
            ASSERT_NE(planes, nullptr);
            EXPECT_EQ(planes->width, c.shape.width);
            EXPECT_EQ(planes->height, c.shape.height);
            EXPECT_EQ(planes->matrix, c.matrix);
            EXPECT_EQ(planes->fullRange, c.fullRange);
            ASSERT_TRUE(planes->hasChroma());
            // Converted by hand, against swscale's picture of the frame at its own size.
            reader.setPictureSize(c.shape.width, c.shape.height);
            const std::shared_ptr<const Image> picture = reader.frameHandle(n);
            ASSERT_NE(picture, nullptr);
            const double kr = c.matrix == VideoPlanes::Matrix::Bt709 ? 0.2126 : 0.299;
            const double kb = c.matrix == VideoPlanes::Matrix::Bt709 ? 0.0722 : 0.114;
            const int columns = testavi::Bits;
            for (int k = 0; k <= columns; ++k) {
                // The middle of each column of the number, then the red below.
                const int x = (2 * (k % columns) + 1) * c.shape.width / (2 * columns);
                const int y = k < columns ? c.shape.height / 4 : 3 * c.shape.height / 4;
                const auto cx = static_cast<std::size_t>(x * planes->chromaWidth() / planes->width);
                const auto cy =
                    static_cast<std::size_t>(y * planes->chromaHeight() / planes->height);
                double luma = planes->data[0][static_cast<std::size_t>(y * planes->stride[0] + x)];
                double cb = planes->data[1][cy * static_cast<std::size_t>(planes->stride[1]) + cx];
                double cr = planes->data[2][cy * static_cast<std::size_t>(planes->stride[2]) + cx];
                luma = c.fullRange ? luma : (luma - 16) * 255 / 219;
                cb = (cb - 128) * (c.fullRange ? 1.0 : 255.0 / 224);
                cr = (cr - 128) * (c.fullRange ? 1.0 : 255.0 / 224);
                const double red = luma + 2 * (1 - kr) * cr;
                const double blue = luma + 2 * (1 - kb) * cb;
                const double green = (luma - kr * red - kb * blue) / (1 - kr - kb);
                const std::uint32_t p = picture->at(x, y);
                EXPECT_NEAR(std::clamp(red, 0.0, 255.0), (p >> 16) & 0xFF, 6) << k;
                EXPECT_NEAR(std::clamp(green, 0.0, 255.0), (p >> 8) & 0xFF, 6) << k;
                EXPECT_NEAR(std::clamp(blue, 0.0, 255.0), p & 0xFF, 6) << k;
            }
            EXPECT_GT((picture->at(c.shape.width / 2, 3 * c.shape.height / 4) >> 16) & 0xFF, 150u)
                << "no red below the number";
        }
        EXPECT_EQ(reader.seekCount(), seeks);
    }
}

TEST(FFmpegVideoReader, AFileThatCannotBeOpenedGivesNoFrames) {
    // A picture wider than any camera writes is refused before a frame is decoded.
    const std::string wide = testavi::tempPath("too-wide.mp4");
    testavi::VideoShape shape;
    shape.width = 8208;
    shape.height = 16;
    shape.frames = 2;
    shape.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(wide, shape));
    for (const std::string& path : {std::string("/nonexistent/route.avi"), wide}) {
        FFmpegVideoReader reader;
        EXPECT_FALSE(reader.open(path)) << path;
        EXPECT_FALSE(reader.isOpen());
        EXPECT_EQ(reader.frameCount(), 0);
        EXPECT_TRUE(reader.frame(0).empty());
    }
    FFmpegVideoReader reader;
    ASSERT_FALSE(reader.open(wide));
    EXPECT_NE(reader.openProblem().find("8208 x 16 pixels is larger than any camera writes"),
              std::string::npos)
        << reader.openProblem();
}

} // namespace
} // namespace evo
