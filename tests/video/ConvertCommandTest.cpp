/*
 * Runs the built program through the shell, as a user would, and judges it by its exit status, its
 * stderr and the files it leaves. Numbered source videos come from testavi, so a converted frame
 * can be traced back to its source frame. The first two tests use the helper convert, which waits
 * for the program to end; the interrupt test writes its own shell command because it has to act
 * while the program runs. The statuses pinned here are 0 for success, 2 for bad input or
 * arguments, 3 for an unwritable output and 130 for an interrupt.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/FFmpegVideoReader.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

// The status stays -1 when the program did not exit by itself, for example when a signal killed
// it, so a crash matches none of the expected codes.
struct CommandRun {
    int status = -1;
    std::string err;
};

// The program with the arguments (shell words); its stderr.
CommandRun convert(const std::string& args) {
    // Each call overwrites the same file, so the text must be read before the next run. The single
    // quotes around the paths hold only while no path contains a quote itself; callers quote the
    // paths inside args in the same way.
    const std::string err = testavi::tempPath("convert.err");
    const std::string command =
        "'" EVO_BINARY_DIR "/app/evoruvozu' " + args + " >/dev/null 2>'" + err + "'";
    CommandRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

TEST(ConvertCommand, WritesTheRouteVideoWithProgressAndEndsWith0) {
    const std::string in = testavi::tempPath("cmd-src.mp4");
    testavi::VideoShape s;
    s.width = 400;
    s.height = 300;
    s.frames = 24;
    s.h264 = true;
    s.x = 0;
    s.y = 50; // the crop asked for below
    s.w = 400;
    s.h = 200;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    const std::string out = testavi::tempPath("cmd-route.avi");
    const CommandRun run =
        convert("--convert-video '" + in + "' '" + out + "' --crop 0,50,400,200");
    // Stops here on failure with the program's own stderr, since the checks on the output mean
    // nothing without a finished file.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("converting: frame "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(out + ": 24 frames"), std::string::npos) << run.err;
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(out));
    ASSERT_EQ(reader.frameCount(), 24);
    // The 400 x 200 crop is scaled by 1.2 to the route size of 480 x 240.
    EXPECT_EQ(reader.frameWidth(), 480);
    EXPECT_EQ(reader.frameHeight(), 240);
    for (int n : {0, 13, 23}) {
        const Image& picture = reader.frame(n);
        EXPECT_EQ(testavi::numberAcross(picture), n);
        // Rows 2 and 237 lie just inside the top and bottom edges. Source rows above 50 or below
        // 249 are red, so a crop shifted up or down would show here.
        EXPECT_FALSE(testavi::isRed(picture.at(240, 2)));
        EXPECT_FALSE(testavi::isRed(picture.at(240, 237)));
    }
}

TEST(ConvertCommand, BadInputEndsWith2AndAnOutputThatCannotBeWrittenWith3) {
    const std::string in = testavi::tempPath("cmd-src.avi");
    testavi::VideoShape s;
    s.height = 80;
    s.frames = 5;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    const std::string out = testavi::tempPath("cmd-out.avi");
    // FFmpeg would read text as text-art pictures and a picture file as one still frame.
    const std::string text = testavi::tempPath("route-notes.txt");
    {
        // The inner block closes the stream, so the whole text is on disk before the program reads
        // it.
        std::ofstream route(text, std::ios::binary);
        route << "[LineName]\r\nTest line\r\n";
        for (int i = 0; i < 40; ++i) {
            route << "[Station]\r\nStop " << i << "\r\n0\r\n"
                  << i * 900 << "\r\n"
                  << i * 900 + 300 << "\r\n0\r\n0\r\n0\r\n0\r\n";
        }
        route << "#\r\n";
    }
    const std::string still = testavi::tempPath("cab-still.ppm");
    // A complete 4 x 2 binary PPM: 8 pixels of 3 bytes make the 24 bytes after the header. It is a
    // valid picture, so its refusal comes from being a still and not from damage.
    std::ofstream(still, std::ios::binary) << "P6\n4 2\n255\n" << std::string(4 * 2 * 3, '\x80');
    // The crop 0,0,400,200 is well formed but taller than the 80 rows of the source, while 1,2,3
    // lacks a number. Only the last case has a usable input and a bad output place, hence the 3.
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--convert-video /nonexistent/in.mp4 '" + out + "'", 2,
         "evoruvozu: /nonexistent/in.mp4: "},
        {"--convert-video '" + text + "' '" + out + "'", 2, text + ": is not a video"},
        {"--convert-video '" + still + "' '" + out + "'", 2, still + ": is not a video"},
        {"--convert-video '" + in + "' '" + out + "' --crop 1,2,3", 2, "give X,Y,W,H"},
        {"--convert-video '" + in + "' '" + out + "' --crop 0,0,400,200", 2, "does not lie inside"},
        {"--convert-video '" + in + "'", 2, "needs one OUT file"},
        {"--convert-video '" + in + "' /nonexistent/dir/out.avi", 3,
         "evoruvozu: /nonexistent/dir/out.avi: "},
    };
    for (const auto& c : cases) {
        const CommandRun run = convert(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Holds only if out did not exist before the loop; no case may create it, not even as an
        // empty file.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
    }
}

// Ctrl+C stops the conversion cleanly: no partial file beside OUT, an existing OUT kept.
TEST(ConvertCommand, AnInterruptLeavesNothingAndEndsWith130) {
    const std::string in = testavi::tempPath("cmd-long.mp4");
    testavi::VideoShape s;
    s.width = 640;
    s.height = 320;
    s.frames = 2000; // a second or more to convert: the interrupt comes long before the end
    s.gop = 300;
    s.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    const std::string dir = testavi::tempPath("interrupted");
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/route.avi";
    std::ofstream(out) << "old";
    const std::string err = testavi::tempPath("interrupted.err");
    // The loop waits until progress appears in stderr, so the signal arrives during the conversion
    // and not during start-up. The kill -0 test ends the wait if the program dies early, which
    // would otherwise loop forever. A shell without job control starts background commands with
    // SIGINT ignored, so the program stops here only if it installs a handler of its own. The
    // final wait passes the program's status on as the shell's.
    const std::string command = "'" EVO_BINARY_DIR "/app/evoruvozu' --convert-video '" + in +
                                "' '" + out + "' 2>'" + err +
                                "' & pid=$!; until grep -q converting '" + err +
                                "' 2>/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done; "
                                "kill -INT $pid; wait $pid";
    const int raw = std::system(command.c_str());
    std::ifstream errFile(err);
    const std::string said(std::istreambuf_iterator<char>(errFile), {});
    ASSERT_TRUE(WIFEXITED(raw));
    // 130 is 128 plus 2, the number of SIGINT. A shell reports the same value for a process the
    // signal killed, so the text checked next shows that the program ended by its own cancel path.
    ASSERT_EQ(WEXITSTATUS(raw), 130) << said;
    EXPECT_NE(said.find("cancelled"), std::string::npos) << said;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    // The full listing is compared, so a leftover part file under whatever name fails the test.
    EXPECT_EQ(names, std::vector<std::string>{"route.avi"});
    std::ifstream kept(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

} // namespace
} // namespace evo
