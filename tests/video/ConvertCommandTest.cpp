#include <gtest/gtest.h>

#include <sys/stat.h>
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
    const std::string err = testavi::tempPath("convert.err");
    const std::string command =
        "timeout 20 '" EVO_BINARY_DIR "/app/evoruvozu' " + args + " >/dev/null 2>'" + err + "'";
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

// The converted video never replaces its own input nor anything but a regular file, opens
// its input only as a regular file, and refuses pictures no camera writes.
TEST(ConvertCommand, InputsAndOutputsThatAreNoPlainFilesAreRefusedByName) {
    namespace fs = std::filesystem;
    const std::string dir = testavi::tempPath("refused");
    fs::remove_all(dir);
    fs::create_directories(dir + "/folder");
    const std::string in = dir + "/camera.avi";
    testavi::VideoShape s;
    s.frames = 5;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    fs::create_hard_link(in, dir + "/hard.avi");
    fs::create_symlink(in, dir + "/soft.avi");
    fs::create_symlink("loop2", dir + "/loop1");
    fs::create_symlink("loop1", dir + "/loop2");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    testavi::VideoShape wide;
    wide.width = 8208; // wider than any camera writes, yet a small file
    wide.height = 16;
    wide.frames = 1;
    wide.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(dir + "/wide.mp4", wide));
    testavi::VideoShape phone;
    phone.width = 64;
    phone.height = 32;
    phone.frames = 60;
    phone.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(dir + "/phone.mp4", phone));
    // The recording ended before the camera wrote its index at the end of the file.
    fs::resize_file(dir + "/phone.mp4", fs::file_size(dir + "/phone.mp4") / 2);
    const std::string out = dir + "/out.avi";
    const struct {
        std::string in, out;
        std::string says;
    } cases[] = {
        {in, in, "would overwrite the input"},
        {in, dir + "/hard.avi", "would overwrite the input"},
        {in, dir + "/soft.avi", "would overwrite the input"},
        {in, "/dev/full", "/dev/full is a device, not a regular file"},
        {in, dir + "/fifo", "is a FIFO"},
        {in, dir + "/folder", "is a folder"},
        {in, dir + "/loop1", "is a loop of symbolic links"},
        {dir + "/fifo", out, "fifo: is a FIFO (named pipe), not a regular file"},
        {dir + "/folder", out, "is a folder, not a regular file"},
        {dir + "/wide.mp4", out, "8208 x 16 pixels is larger than any camera writes (at most"},
        {dir + "/phone.mp4", out, "the MP4 file has no index"},
    };
    for (const auto& c : cases) {
        // A FIFO that is waited on would hang the test: the program gets 20 s.
        const CommandRun run = convert("--convert-video '" + c.in + "' '" + c.out + "'");
        EXPECT_EQ(run.status, 2) << c.in << " " << c.out << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.in;
        EXPECT_TRUE(fs::is_fifo(dir + "/fifo"));
    }
    EXPECT_EQ(fs::file_size(dir + "/hard.avi"), fs::file_size(in));
    EXPECT_TRUE(fs::is_symlink(dir + "/soft.avi"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        left.push_back(e.path().filename().string());
    }
    EXPECT_EQ(left.size(), 9u) << "a temporary file was left behind";
}

// The file being written is made under a fresh name of its own: a link planted where the
// name would be (once OUT.part and the process number) is never written through.
TEST(ConvertCommand, APlantedLinkBesideTheOutputIsNeverFollowed) {
    namespace fs = std::filesystem;
    const std::string dir = testavi::tempPath("planted");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string in = dir + "/camera.avi";
    testavi::VideoShape s;
    s.frames = 5;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    std::ofstream(dir + "/victim") << "keep me";
    // exec keeps the shell's process number, so the planted name is the one a predictable
    // temporary name would take.
    const std::string command =
        "cd '" + dir + "' && sh -c 'ln -s victim out.avi.part$$; exec '\\''" + EVO_BINARY_DIR +
        "/app/evoruvozu'\\'' --convert-video camera.avi out.avi' "
        "2>/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    std::ifstream victim(dir + "/victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep me");
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(dir + "/out.avi"));
    EXPECT_EQ(reader.frameCount(), 5);
}

// A camera file cut short with its index at the front decodes up to where it ends: the
// route video is made, and the command says where the film stops.
TEST(ConvertCommand, AVideoCutShortIsConvertedWithAWarning) {
    namespace fs = std::filesystem;
    const std::string in = testavi::tempPath("cut-short.mp4");
    testavi::VideoShape s;
    s.width = 64;
    s.height = 32;
    s.frames = 90;
    s.h264 = true;
    s.indexFirst = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    fs::resize_file(in, fs::file_size(in) * 2 / 3);
    const std::string out = testavi::tempPath("cut-short.avi");
    const CommandRun run = convert("--convert-video '" + in + "' '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t at = run.err.find("warning: " + in + ": the video ends at frame ");
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" of 90 (the file is cut short)", at), std::string::npos) << run.err;
    // The progress ends where the file does, not at 100 %.
    EXPECT_NE(run.err.find("%), where the file ends\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("100.0 %"), std::string::npos) << run.err;
    FFmpegVideoReader reader;
    ASSERT_TRUE(reader.open(out));
    EXPECT_GT(reader.frameCount(), 10);
    EXPECT_LT(reader.frameCount(), 90);
}

// Ctrl+C, a termination request or a closed terminal stop the conversion cleanly: no partial
// file beside OUT, an existing OUT kept, and the status the shell gives the signal.
TEST(ConvertCommand, AnInterruptLeavesNothingAndEndsWith130) {
    const std::string in = testavi::tempPath("cmd-long.mp4");
    testavi::VideoShape s;
    s.width = 640;
    s.height = 320;
    s.frames = 2000; // a second or more to convert: the interrupt comes long before the end
    s.gop = 300;
    s.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(in, s));
    const struct {
        const char* name;
        int status;
    } signals[] = {{"INT", 130}, {"TERM", 143}, {"HUP", 129}};
    for (const auto& sig : signals) {
        const std::string dir = testavi::tempPath(std::string("interrupted-") + sig.name);
        std::filesystem::create_directories(dir);
        const std::string out = dir + "/route.avi";
        std::ofstream(out) << "old";
        const std::string err = testavi::tempPath("interrupted.err");
        std::filesystem::remove(err);
        const std::string command =
            "'" EVO_BINARY_DIR "/app/evoruvozu' --convert-video '" + in + "' '" + out + "' 2>'" +
            err + "' & pid=$!; until grep -q converting '" + err +
            "' 2>/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done; "
            "kill -" +
            sig.name + " $pid; wait $pid";
        const int raw = std::system(command.c_str());
        std::ifstream errFile(err);
        const std::string said(std::istreambuf_iterator<char>(errFile), {});
        ASSERT_TRUE(WIFEXITED(raw)) << sig.name;
        ASSERT_EQ(WEXITSTATUS(raw), sig.status) << sig.name << ": " << said;
        EXPECT_NE(said.find("cancelled"), std::string::npos) << said;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"route.avi"}) << sig.name;
        std::ifstream kept(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    }
}

} // namespace
} // namespace evo
