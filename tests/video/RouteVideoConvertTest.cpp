/*
 * Makes videos whose frames carry their own number, runs them through convertRouteVideo or
 * readVideoPreview, and reads the numbers back to prove which source frame each picture came from.
 * testavi::writeNumberedVideo puts the numbers inside the shape's rectangle with red outside it,
 * so a wrong crop or turn shows up as red or as a misread number. Converted files are opened again
 * with FFmpegVideoReader, so the checks rest on the written file as well as on the returned
 * result. The failure tests put an old file at the output path first, so that a cancelled or
 * refused conversion can be shown to leave it alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "media/FFmpegVideoReader.h"
#include "media/RouteVideoConvert.h"
#include "media/VideoPreview.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

namespace fs = std::filesystem;
using testavi::VideoShape;

// Binary mode keeps the bytes as they are on disk. A file that does not open gives an empty
// string, so comparing with known text also fails when the file is gone.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every frame of the route video shows the number of the source frame it was made from, and
// no pixel of the part outside the crop.
void expectEveryFrameInOrder(const std::string& path, int frames) {
    FFmpegVideoReader reader;
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(reader.open(path));
    ASSERT_EQ(reader.frameCount(), frames);
    EXPECT_EQ(reader.frameWidth(), RouteVideoWidth);
    EXPECT_EQ(reader.frameHeight(), RouteVideoHeight);
    for (int n = 0; n < frames; ++n) {
        const Image& picture = reader.frame(n);
        ASSERT_EQ(picture.width, RouteVideoWidth);
        ASSERT_EQ(picture.height, RouteVideoHeight);
        // A dropped or doubled frame shifts all later numbers, so the first mismatch marks where
        // the order broke.
        ASSERT_EQ(testavi::numberAcross(picture), n) << "frame " << n;
        // Samples a grid instead of testing each pixel: with steps of 7 from 2, a red strip 7
        // pixels wide along any edge still meets a sample (the last column tested in a 480 wide
        // picture is 478).
        for (int y = 2; y < picture.height; y += 7) {
            for (int x = 2; x < picture.width; x += 7) {
                ASSERT_FALSE(testavi::isRed(picture.at(x, y))) << x << "," << y << " of " << n;
            }
        }
    }
}

// One source and what its conversion must give: shape is the video written, crop is handed to the
// converter (nullopt leaves the choice to its default), and rate is the frame rate expected in the
// result.
struct SourceCase {
    const char* name;
    VideoShape shape;
    std::optional<CropRect> crop;
    double rate;
    // Counted in whole frames: at 30000/1001 a second, 30 frames last 1.001 s, just over the
    // limit, so that case allows 29.
    int longestGap; // key frames at most a second apart
};

// The case by its name in ctest's list (not its bytes, which change from build to build).
void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class ConvertSource : public ::testing::TestWithParam<SourceCase> {};

// A camera's H.264 (with B-frames) in MP4, an odd rate, a 4:3 picture with the user's crop,
// and a 480 x 240 video kept as it is.
TEST_P(ConvertSource, EveryFrameKeptAtTheSameRateWithKeyFramesASecondApart) {
    const SourceCase& c = GetParam();
    const std::string ext = c.shape.h264 ? ".mp4" : ".avi";
    // The case name is part of both file names, so the cases do not overwrite each other's files.
    const std::string in = testavi::tempPath(std::string("src-") + c.name + ext);
    const std::string out = testavi::tempPath(std::string("route-") + c.name + ".avi");
    ASSERT_TRUE(testavi::writeNumberedVideo(in, c.shape));

    VideoConvertOptions options;
    options.input = in;
    options.output = out;
    options.crop = c.crop;
    std::vector<VideoConvertProgress> seen;
    // Returning true lets the conversion go on; returning false cancels it, as
    // CancelledLeavesNothing checks.
    const VideoConvertResult r = convertRouteVideo(options, [&](const VideoConvertProgress& p) {
        seen.push_back(p);
        return true;
    });
    ASSERT_EQ(r.status, VideoConvertStatus::Done) << r.message;
    EXPECT_EQ(r.frames, c.shape.frames);
    EXPECT_NEAR(r.frameRate, c.rate, 1e-6);
    ASSERT_FALSE(seen.empty());
    // Compared exactly: the last report must say 1.0 and not a fraction that rounding left just
    // below it.
    EXPECT_EQ(seen.back().fraction, 1.0);
    EXPECT_EQ(seen.back().framesDone, c.shape.frames);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // Equal counts may follow each other; only a step backwards is an error.
        EXPECT_LE(seen[i - 1].framesDone, seen[i].framesDone);
    }

    expectEveryFrameInOrder(out, c.shape.frames);
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(out));
    EXPECT_NEAR(reader.frameRate(), c.rate, 1e-6);
    EXPECT_LE(reader.longestKeyFrameGap(), c.longestGap);
    EXPECT_FALSE(testavi::hasBFrames(out));
    // The conversion runs in this process, so a part file named with the process id would carry
    // the id that getpid gives here.
    EXPECT_FALSE(fs::exists(out + ".part" + std::to_string(::getpid())));
}

// The source's key frames may lie 60 frames apart, twice the 30 its case allows in the result, so
// the converter has to place its own. The rectangle is the default crop: (360 - 320) / 2 = 20 rows
// go at the top and as many at the bottom.
VideoShape camera() {
    VideoShape s;
    s.width = 640;
    s.height = 360;
    s.frames = 75;
    s.gop = 60;
    s.h264 = true;
    s.bFrames = 2;
    s.y = 20; // the default crop: the middle 640 x 320
    s.h = 320;
    return s;
}

// Already 2:1, so the default crop takes the whole picture. The gop of 250 is longer than the 65
// frames, while the result needs a key frame at least every 29.
VideoShape ntsc() {
    VideoShape s;
    s.width = 320;
    s.height = 160;
    s.frames = 65;
    s.rateNum = 30000;
    s.rateDen = 1001;
    s.gop = 250;
    return s;
}

// The rectangle must stay equal to the CropRect of the "cropped" case: if either moves alone, red
// enters the route picture or part of the number is cut off.
VideoShape fourThree() {
    VideoShape s;
    s.width = 320;
    s.height = 240;
    s.frames = 20;
    s.gop = 10;
    s.x = 40;
    s.y = 100;
    s.w = 200;
    s.h = 100;
    return s;
}

// 480 x 240 is 2:1 and needs no crop, but a gop of 100 over 40 frames still leaves the key frames
// for the converter to set at most 25 apart.
VideoShape routeSized() {
    VideoShape s;
    s.width = 480;
    s.height = 240;
    s.frames = 40;
    s.rateNum = 25;
    s.gop = 100;
    return s;
}

// The lambda makes each case's name part of its test name, so names must be unique and hold only
// letters and digits, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(
    Sources, ConvertSource,
    ::testing::Values(SourceCase{"h264mp4", camera(), std::nullopt, 30.0, 30},
                      SourceCase{"ntsc", ntsc(), std::nullopt, 30000.0 / 1001, 29},
                      SourceCase{"cropped", fourThree(), CropRect{40, 100, 200, 100}, 30.0, 30},
                      SourceCase{"asIs", routeSized(), std::nullopt, 25.0, 25}),
    [](const auto& info) { return std::string(info.param.name); });

// The shorter side in 2:1 terms decides. 1920 x 1080 is too tall: 1920 / 2 = 960 rows, with (1080
// - 960) / 2 = 60 above. 1000 x 300 is too wide: 300 * 2 = 600 columns, with (1000 - 600) / 2 =
// 200 at the left.
TEST(DefaultCrop, TheLargestCentredTwoToOne) {
    EXPECT_EQ(defaultCrop(1920, 1080), (CropRect{0, 60, 1920, 960}));
    EXPECT_EQ(defaultCrop(1280, 720), (CropRect{0, 40, 1280, 640}));
    EXPECT_EQ(defaultCrop(480, 240), (CropRect{0, 0, 480, 240}));
    EXPECT_EQ(defaultCrop(1000, 300), (CropRect{200, 0, 600, 300}));
    EXPECT_EQ(defaultCrop(0, 0), CropRect{});
    EXPECT_EQ(cropProblem(defaultCrop(1920, 1080), 1920, 1080), "");
    // 121 + 960 = 1081, one row past the bottom of the picture.
    EXPECT_NE(cropProblem(CropRect{0, 121, 1920, 960}, 1920, 1080), "");
    EXPECT_NE(cropProblem(CropRect{-1, 0, 100, 50}, 1920, 1080), "");
    EXPECT_NE(cropProblem(CropRect{0, 0, 1, 50}, 1920, 1080), "");
}

// GoogleTest builds a new fixture for each test, so each starts with a fresh 12-frame source and
// the old text at the output path, whatever the test before it did.
class ConvertFailure : public ::testing::Test {
protected:
    void SetUp() override {
        in = testavi::tempPath("fail-src.avi");
        VideoShape s;
        s.height = 80; // 2:1: the default crop is the whole picture
        s.frames = 12;
        ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
        out = testavi::tempPath("fail-out.avi");
        std::ofstream(out, std::ios::binary) << "the user's old file";
    }
    // The existing output is as it was and no part file is left beside it.
    void expectOutputUntouched() {
        EXPECT_EQ(fileText(out), "the user's old file");
        // Looks through the whole folder and not for one exact name, so a part file is found
        // whatever follows ".part" in its name.
        for (const auto& e : fs::directory_iterator(fs::path(out).parent_path())) {
            EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
        }
    }
    // Fills in only what the failure tests vary; the other options keep their defaults. Without a
    // progress argument an empty function is passed, and the conversion must run without it.
    VideoConvertResult convert(std::string input, std::string output,
                               std::optional<CropRect> crop = std::nullopt,
                               const VideoConvertProgressFn& progress = {}) {
        VideoConvertOptions o;
        o.input = std::move(input);
        o.output = std::move(output);
        o.crop = crop;
        return convertRouteVideo(o, progress);
    }
    std::string in, out;
};

TEST_F(ConvertFailure, CancelledLeavesNothing) {
    int calls = 0;
    const VideoConvertResult r = convert(in, out, std::nullopt, [&](const VideoConvertProgress&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(r.status, VideoConvertStatus::Cancelled);
    // Exactly one call: after the first false the converter must not report again.
    EXPECT_EQ(calls, 1);
    expectOutputUntouched();
}

TEST_F(ConvertFailure, BadInputNamesTheFileAndWritesNothing) {
    // RIFF is how a real AVI begins, so the file's name and first bytes look right and only what
    // follows gives it away.
    const std::string text = testavi::tempPath("not-a-video.avi");
    std::ofstream(text) << "RIFF but not really\n";
    struct Case {
        std::string input;
        std::optional<CropRect> crop;
        std::string inMessage;
    };
    // The concat entry joins the valid source to itself, so it would have something to open if the
    // prefix were followed. The last crop ends at column 100 + 100 = 200, while the source, 80
    // high and 2:1, is 160 wide.
    const std::vector<Case> cases = {
        {"/nonexistent/cab.mp4", std::nullopt, "/nonexistent/cab.mp4: "},
        // Names are files: no protocol or address is followed.
        {"concat:" + in + "|" + in, std::nullopt, "does not open"},
        {"http://127.0.0.1:9/cab.mp4", std::nullopt, "does not open"},
        {text, std::nullopt, text + ": "},
        {in, CropRect{100, 0, 100, 50}, "does not lie inside"},
    };
    for (const Case& c : cases) {
        const VideoConvertResult r = convert(c.input, out, c.crop);
        EXPECT_EQ(r.status, VideoConvertStatus::BadInput) << c.input;
        EXPECT_NE(r.message.find(c.inMessage), std::string::npos) << r.message;
        // Checked after each case, so a failure points to the input that touched the output.
        expectOutputUntouched();
    }
}

TEST_F(ConvertFailure, AnOutputThatCannotBeWrittenIsNamed) {
    const std::string nowhere = testavi::tempPath("no-such-folder") + "/route.avi";
    const VideoConvertResult r = convert(in, nowhere);
    EXPECT_EQ(r.status, VideoConvertStatus::CannotWrite);
    // rfind with position 0 matches only at the start, so the message has to begin with the path.
    EXPECT_EQ(r.message.rfind(nowhere + ": ", 0), 0u) << r.message;
    // The converter must not create the missing folder.
    EXPECT_FALSE(fs::exists(fs::path(nowhere).parent_path()));
}

TEST_F(ConvertFailure, ASuccessReplacesTheOldFile) {
    const VideoConvertResult r = convert(in, out);
    ASSERT_EQ(r.status, VideoConvertStatus::Done) << r.message;
    // The old file was plain text, so reading 12 numbered frames proves it was replaced.
    expectEveryFrameInOrder(out, 12);
}

// A colon in a file's name is part of the name.
TEST_F(ConvertFailure, NamesWithAColonAreFiles) {
    const std::string colonIn = testavi::tempPath("cab:front.avi");
    const std::string colonOut = testavi::tempPath("route:1.avi");
    // Without overwrite_existing, copy_file would throw on a copy left by an earlier run.
    fs::copy_file(in, colonIn, fs::copy_options::overwrite_existing);
    const VideoConvertResult r = convert(colonIn, colonOut);
    ASSERT_EQ(r.status, VideoConvertStatus::Done) << r.message;
    expectEveryFrameInOrder(colonOut, 12);
}

// Gives the number read when the columns run the other way: bit 0 moves to bit Bits - 1, so 1
// becomes 1 << (Bits - 1). Bits of n above that range are dropped.
int reversedBits(int n) {
    int r = 0;
    for (int bit = 0; bit < testavi::Bits; ++bit) {
        r |= ((n >> bit) & 1) << (testavi::Bits - 1 - bit);
    }
    return r;
}

// A phone marks how far its picture is to be turned: the crop is chosen on the turned
// picture, and the route video shows it turned.
TEST(ConvertTurned, UpsideDownAndUprightPicturesAreTurned) {
    // Upside down: the number columns run right to left.
    VideoShape down;
    down.width = 480;
    down.height = 240;
    down.frames = 6;
    down.h264 = true;
    down.rotation = 180;
    const std::string downIn = testavi::tempPath("down.mp4");
    ASSERT_TRUE(testavi::writeNumberedVideo(downIn, down));
    const VideoPreview p = readVideoPreview(downIn);
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_EQ(p.facts.rotation, 180);
    // Zero reads the same in both directions; the converted frames 1 to 5 below show the order of
    // the columns.
    EXPECT_EQ(testavi::numberAcross(p.image), reversedBits(0));
    VideoConvertOptions o;
    o.input = downIn;
    o.output = testavi::tempPath("down.avi");
    ASSERT_EQ(convertRouteVideo(o).status, VideoConvertStatus::Done);
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(o.output));
    for (int n = 0; n < down.frames; ++n) {
        EXPECT_EQ(testavi::numberAcross(reader.frame(n)), reversedBits(n)) << n;
    }

    // Upright, turned a quarter clockwise: the stored top (the numbers) shows at the right.
    VideoShape up;
    up.width = 320;
    up.height = 640;
    up.frames = 4;
    up.h264 = true;
    up.rotation = 90;
    // Numbers fill stored rows 0 to 159. A quarter turn clockwise sends stored row y to shown
    // column 639 - y, so they end up in columns 480 to 639 and the rest is red.
    up.h = 160;
    const std::string upIn = testavi::tempPath("up.mp4");
    ASSERT_TRUE(testavi::writeNumberedVideo(upIn, up));
    const VideoPreview q = readVideoPreview(upIn);
    ASSERT_TRUE(q.ok) << q.message;
    EXPECT_EQ(q.facts.width, 640);
    EXPECT_EQ(q.facts.height, 320);
    ASSERT_EQ(q.image.width, 640);
    EXPECT_FALSE(testavi::isRed(q.image.at(560, 100)));
    EXPECT_TRUE(testavi::isRed(q.image.at(100, 100)));
    struct Case {
        CropRect crop;
        bool red;
    };
    // The first crop lies wholly in the numbered columns and the second wholly in the red ones, so
    // each route picture must be of one kind throughout. A crop applied before the turn would not
    // give this.
    for (const Case& c : {Case{{480, 0, 160, 80}, false}, Case{{0, 100, 400, 200}, true}}) {
        o.input = upIn;
        o.output = testavi::tempPath("up.avi");
        o.crop = c.crop;
        ASSERT_EQ(convertRouteVideo(o).status, VideoConvertStatus::Done);
        FFmpegVideoReader turned;
        ASSERT_TRUE(turned.open(o.output));
        const Image& picture = turned.frame(2);
        ASSERT_EQ(picture.width, 480);
        for (int y = 4; y < 240; y += 20) {
            for (int x = 4; x < 480; x += 20) {
                ASSERT_EQ(testavi::isRed(picture.at(x, y)), c.red) << x << "," << y;
            }
        }
    }
    o.crop = CropRect{0, 0, 400, 400}; // inside the stored 320 x 640, not the shown 640 x 320
    EXPECT_EQ(convertRouteVideo(o).status, VideoConvertStatus::BadInput);
}

// HD sizes: H.264 at the size asked, every frame exact, one key frame a second and none
// between, no B-frames; by default the middle 16:9 of a picture of another aspect, and the
// picture's own size (even) for "source".
TEST(ConvertHd, TheSizeAskedInH264WithAKeyFrameEverySecond) {
    VideoShape s;
    s.width = 1440; // 4:3 with the numbers across its middle 16:9 band, red above and below
    s.height = 1080;
    s.frames = 40;
    s.gop = 40;
    s.h264 = true;
    s.bFrames = 2;
    // The 16:9 band is 1440 * 9 / 16 = 810 rows high, which leaves (1080 - 810) / 2 = 135 red rows
    // above and below.
    s.y = 135;
    s.h = 810;
    const std::string in = testavi::tempPath("hd-src.mp4");
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    struct Case {
        const char* size;
        int width, height;
        bool red; // the source's red bands show (the whole picture kept)
    };
    for (const Case& c : {Case{"1280x720", 1280, 720, false}, Case{"source", 1440, 1080, true}}) {
        VideoConvertOptions o;
        o.input = in;
        o.output = testavi::tempPath(std::string("hd-") + c.size + ".avi");
        ASSERT_TRUE(parseVideoSize(c.size, o.size));
        const VideoConvertResult r = convertRouteVideo(o);
        ASSERT_EQ(r.status, VideoConvertStatus::Done) << r.message;
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        FFmpegVideoReader reader;
        ASSERT_TRUE(reader.open(o.output));
        EXPECT_EQ(reader.frameWidth(), c.width);
        EXPECT_EQ(reader.frameHeight(), c.height);
        // Equal, not at most: key frames at 0 and 30 give 30, and an extra one between them would
        // make the longest gap shorter.
        EXPECT_EQ(reader.longestKeyFrameGap(), 30) << c.size;
        EXPECT_FALSE(testavi::hasBFrames(o.output));
        // Asks for pictures at the video's own size, which the pixel position tested below relies
        // on.
        reader.setPictureSize(c.width, c.height);
        // Goes over the second key frame at 30 and to the last frame, then backwards to 35 and to
        // 1, so jumps back within a key frame's stretch and across it must be exact too.
        for (int n : {0, 29, 30, 31, 39, 35, 1}) {
            const std::shared_ptr<const Image> picture = reader.frameHandle(n);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(testavi::numberAcross(*picture), n) << c.size << " frame " << n;
            // Row 4 lies in the red band when the whole picture is kept and in the numbered part
            // when it was cropped to 16:9.
            EXPECT_EQ(testavi::isRed(picture->at(c.width / 2, 4)), c.red) << c.size;
        }
    }
    VideoSize size;
    EXPECT_FALSE(parseVideoSize("640x480", size));
    EXPECT_FALSE(parseVideoSize("", size));
    VideoConvertOptions bad;
    bad.input = in;
    bad.output = testavi::tempPath("hd-bad.avi");
    bad.size = VideoSize{VideoSize::Kind::Fixed, 1280, 720};
    // The input and the size are ones that convert above, so the quality alone must bring the
    // refusal.
    bad.quality = 52;
    EXPECT_EQ(convertRouteVideo(bad).status, VideoConvertStatus::BadInput);
    int w = 0, h = 0;
    // Both sides are halved, 7680 to 3840 and 4320 to 2160, so the limit keeps the aspect.
    outputSize(VideoSize{VideoSize::Kind::Source, 0, 0}, 7680, 4320, w, h); // beyond 2160p
    EXPECT_EQ(w, 3840);
    EXPECT_EQ(h, 2160);
}

TEST(VideoPreview, TheWholePictureAtItsOwnSizeAtTheTimeAsked) {
    const std::string in = testavi::tempPath("preview.mp4");
    VideoShape s = camera();
    s.frames = 70;
    // camera() limits the numbers to the rows its default crop keeps; a preview is not cropped, so
    // that band is not wanted here.
    s.y = 0;
    s.h = 0;
    s.creationTime = "2024-05-01T08:30:12.000000Z";
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    struct Case {
        double seconds;
        int frame;
    };
    // At 30 frames a second, 1.0 s is frame 30 and 2.1 s is frame 63. 60 s is far past the end at
    // 70 / 30 = 2.33 s and gives the last frame, 69.
    for (const Case& c : {Case{0, 0}, Case{1.0, 30}, Case{2.1, 63}, Case{60, 69}}) {
        const VideoPreview p = readVideoPreview(in, c.seconds);
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_EQ(p.image.width, 640);
        EXPECT_EQ(p.image.height, 360);
        EXPECT_EQ(testavi::numberAcross(p.image), c.frame) << c.seconds;
        // The time returned is that of the frame shown, not the one asked for: 60 s gives 69 / 30
        // = 2.3.
        EXPECT_NEAR(p.time, c.frame / 30.0, 1e-3);
    }
    const VideoPreview p = readVideoPreview(in);
    EXPECT_EQ(p.facts.width, 640);
    EXPECT_EQ(p.facts.height, 360);
    EXPECT_NEAR(p.facts.frameRate, 30.0, 1e-9);
    EXPECT_EQ(p.facts.frameCount, 70);
    // The duration may be off by 0.05 s, one and a half frames at this rate, while the frame count
    // must be exact.
    EXPECT_NEAR(p.facts.duration, 70 / 30.0, 0.05);
    EXPECT_EQ(p.facts.codec, "h264");
    EXPECT_EQ(p.facts.creationTime, "2024-05-01T08:30:12.000000Z");

    const VideoPreview missing = readVideoPreview("/nonexistent/cab.mp4");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message.rfind("/nonexistent/cab.mp4: ", 0), 0u);

    // Text is no video, though FFmpeg's text-art reader would draw it as pictures.
    const std::string text = testavi::tempPath("preview-notes.txt");
    {
        // The inner block closes the stream, so all the text is on disk before the preview reads
        // it.
        std::ofstream route(text, std::ios::binary);
        for (int i = 0; i < 60; ++i) {
            route << "[Signal]\r\nSignal " << i << "\r\n" << i * 600 << "\r\n0\r\n#\r\n";
        }
    }
    const VideoPreview notVideo = readVideoPreview(text);
    EXPECT_FALSE(notVideo.ok);
    EXPECT_EQ(notVideo.message, text + ": is not a video (text or a still picture)");
}

} // namespace
} // namespace evo
