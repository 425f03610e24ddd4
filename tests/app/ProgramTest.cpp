#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/ScenarioFixture.h"

namespace evo {
namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (shell words), an environment prefix and a standard input.
ProgramRun runProgram(const std::string& args, const std::string& env = "",
                      const std::string& input = "") {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const auto out = dir / ("evo_program_out_" + tag);
    const auto err = dir / ("evo_program_err_" + tag);
    const auto in = dir / ("evo_program_in_" + tag);
    std::ofstream(in) << input;
    const std::string command = env + " '" EVO_BINARY_DIR "/app/evoruvozu' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "' <'" + in.string() + "'";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    run.out = slurp(out);
    run.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    std::filesystem::remove(in);
    return run;
}

TEST(Program, HelpAndVersionPrintAndEndWell) {
    for (const char* help : {"--help", "-h"}) {
        const ProgramRun run = runProgram(help);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: evoruvozu", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--headless --data DIR --train PREFIX"), std::string::npos);
    }
    const ProgramRun version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("evoruvozu 1.", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

TEST(Program, ABadCommandLinePrintsTheUsageOnStderrAndEndsWith2) {
    const struct {
        const char* args;
        const char* note;
    } cases[] = {
        {"--bogus", "evoruvozu: unknown option '--bogus'"},
        {"--data", "evoruvozu: --data needs a value"},
        {"a b", "evoruvozu: give one scenario folder"},
        {"--headless --train 789 extra", "evoruvozu: unexpected argument 'extra'"},
        {"--headless", "evoruvozu: --headless needs --train PREFIX"},
        {"--remote=abc", "evoruvozu: --remote abc: a port is 1 to 65535"},
        {"--remote=0x10", "evoruvozu: --remote 0x10: a port is 1 to 65535"},
        {"--remote=99999999999999999999", "evoruvozu: --remote 99999999999999999999: a port"},
        {"--remote=0", "evoruvozu: --remote 0: a port is 1 to 65535"},
        {"--headless --train 789 --remote=abc", "evoruvozu: --remote abc: a port is 0 to 65535"},
        {"--headless --train 789 --remote=-1", "evoruvozu: --remote -1: a port is 0 to 65535"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err.rfind(c.note, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Usage: evoruvozu"), std::string::npos) << c.args;
    }
}

TEST(Program, AMissingScenarioFolderIsNamed) {
    const ProgramRun run = runProgram("/no/such/evo/folder");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "evoruvozu: /no/such/evo/folder: no such folder\n");
    // A folder without a train is named as well, before any window opens.
    const ProgramRun empty = runProgram(EVO_SOURCE_DIR "/app");
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "evoruvozu: " EVO_SOURCE_DIR
                         "/app: no train (no PREFIX_train.txt with its PREFIX_line.txt)\n");
}

// The studio names what it cannot open before any window, and needs a display like the
// window program.
TEST(Program, TheStudioNamesAMissingPathAndNeedsADisplay) {
    const ProgramRun missing = runProgram("--studio /no/such/evo/cab.mp4");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "evoruvozu: /no/such/evo/cab.mp4: no such file or folder\n");
    const ProgramRun two = runProgram("--studio a b");
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("give one scenario folder or video"), std::string::npos) << two.err;
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    const ProgramRun headless = runProgram("--studio '" + dir.path().string() + "'",
                                           "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                           "XDG_CONFIG_HOME=/nonexistent-evo-config");
    EXPECT_EQ(headless.status, 1);
    EXPECT_EQ(headless.err.rfind("evoruvozu: cannot open a window: no display", 0), 0u)
        << headless.err;
}

// Without any display the window program says so in one line instead of Qt's abort.
TEST(Program, NoDisplayIsOneLine) {
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    const ProgramRun run = runProgram("'" + dir.path().string() + "'",
                                      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                      "XDG_CONFIG_HOME=/nonexistent-evo-config");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("evoruvozu: cannot open a window: no display", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// The headless runner takes any train of its data folder, not only the two standard ones.
TEST(Program, TheHeadlessRunnerDrivesAnotherPrefix) {
    testing::TempDir dir;
    testing::Scenario scenario;
    scenario.write(dir.path());
    std::filesystem::rename(dir.path() / "789_train.txt", dir.path() / "123_train.txt");
    std::filesystem::rename(dir.path() / "789_line.txt", dir.path() / "123_Line.TXT");
    const ProgramRun run =
        runProgram("--headless --data '" + dir.path().string() + "' --train 123", "", "state\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"ClockTicks\""), std::string::npos) << run.out;
    EXPECT_EQ(runProgram("--headless --data '" + dir.path().string() + "' --train 124").status, 2);
}

// Root shells, cron jobs and containers have no XDG_RUNTIME_DIR: a headless run that paints a
// screenshot and a report, and the route checker, print none of Qt's notes about it unless
// --verbose asks for them.
TEST(Program, WithoutARuntimeFolderOnlyVerboseRunsPrintQtsNotes) {
    testing::TempDir dir;
    testing::Scenario scenario;
    scenario.write(dir.path());
    const std::string data = dir.path().string();
    const std::string env = "env -u XDG_RUNTIME_DIR -u EVO_VERBOSE -u QT_QPA_PLATFORM";
    const std::string script = "start\nrun 1s\nscreenshot " + data + "/shot.png\n";
    const std::string headless =
        "--headless --data '" + data + "' --train 789 --report '" + data + "/report.png'";
    const struct {
        std::string args;
        std::string input;
        bool noteShown;
    } cases[] = {
        {headless, script, false},
        {"--verbose " + headless, script, true},
        {"--check '" + data + "'", "", false},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(c.args, env, c.input);
        EXPECT_NE(run.status, 2) << c.args << "\n" << run.err;
        EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR") != std::string::npos, c.noteShown)
            << c.args << "\n"
            << run.err;
        if (!c.noteShown) {
            EXPECT_EQ(run.err.find("QThreadStorage"), std::string::npos) << c.args << run.err;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "report.png"));
}

// --view chooses how the script's screenshots paint the driving window: the classic cab at its
// own size, or the wide view full screen at 1920 x 1080; anything else is a bad command line.
TEST(Program, HeadlessScreenshotsInEitherView) {
    testing::TempDir dir;
    testing::Scenario scenario;
    scenario.write(dir.path());
    const std::string data = dir.path().string();
    // A PNG's size stands in its header chunk, big-endian, at bytes 16 and 20.
    auto pngSize = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        unsigned char head[24] = {};
        in.read(reinterpret_cast<char*>(head), sizeof head);
        auto word = [&](int at) {
            return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
        };
        return std::pair<int, int>(word(16), word(20));
    };
    const struct {
        const char* view;
        int status;
        std::pair<int, int> size;
    } cases[] = {{"classic", 0, {640, 440}}, {"wide", 0, {1920, 1080}}, {"huge", 2, {0, 0}}};
    for (const auto& c : cases) {
        const std::filesystem::path shot = dir.path() / (std::string(c.view) + ".png");
        const ProgramRun run =
            runProgram("--headless --data '" + data + "' --train 789 --view " + c.view, "",
                       "start\nrun 1s\nscreenshot " + shot.string() + "\n");
        EXPECT_EQ(run.status, c.status) << c.view << "\n" << run.err;
        if (c.status == 0) {
            EXPECT_EQ(pngSize(shot), c.size) << c.view;
        } else {
            EXPECT_FALSE(std::filesystem::exists(shot));
        }
    }
}

// The headless report counts driving only: frame keys move the train by 1000 frames without
// adding distance.
TEST(Program, HeadlessReportLeavesFrameKeysOutOfTheDistance) {
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    const std::string data = dir.path().string();
    const ProgramRun run =
        runProgram("--headless --data '" + data + "' --train 789 --report '" + data + "/r.png'", "",
                   "start\nrun 1s\nvkey F8\nrun 1s\nvkey F8\nrun 1s\nvkey F7\nrun 1s\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream csv(dir.path() / "r.csv");
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\ndrive_distance,,789,,0.0,,0.0,m\n"), std::string::npos) << text;
}

// A route video that cannot be opened is named on stderr, once; the run goes on.
TEST(Program, TheHeadlessRunnerNamesAMissingRouteVideo) {
    testing::TempDir dir;
    testing::Scenario scenario;
    scenario.write(dir.path());
    std::ofstream(dir.path() / "789_line.txt", std::ios::binary | std::ios::app)
        << "[Path]\r\nvideo\\gone.avi\r\n";
    const ProgramRun run = runProgram("--headless --data '" + dir.path().string() + "' --train 789",
                                      "", "start\nrun 1s\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string line = "The route video is not found: video\\gone.avi";
    const std::size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << run.err;
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// A record runs again on the simulated clock in its order of steps and inputs, as the same
// drive as a script does, and writes its report; a record that is bad or does not fit the
// scenario is named by its line. (The record gives no sound ends: its sounds play until
// stopped, so the doors are left out of the comparison.)
TEST(Program, TheHeadlessRunnerReplaysARecordAndReportsIt) {
    testing::TempDir dir;
    testing::Scenario scenario;
    scenario.write(dir.path());
    const std::string data = dir.path().string();
    // The headless schedule: three fast steps before each of the first 32 slow steps.
    const std::string head = "evoruvozu-drive 1\ndata " + data + "\ndrive 1 789\n";
    const auto record = dir.path() / "drive.drive";
    std::ofstream(record) << head
                          << "i 0 0 start\ng 20 FPFPFP\ni 60 20 char 122\ng 10 FPFPFP\n"
                             "i 90 30 close\n"
                             "end\n";
    const ProgramRun replay = runProgram("--headless --replay '" + record.string() +
                                         "' --report '" + data + "/report.png'");
    EXPECT_EQ(replay.status, 0) << replay.err;
    const ProgramRun script = runProgram("--headless --data '" + data + "' --train 789", "",
                                         "start\nrun 2s\nchar z\nrun 1s\nclose\nstate\n");
    ASSERT_EQ(script.status, 0) << script.err;
    for (const char* field : {"\"StepCount\":30,", "\"ClockTicks\":", "\"FrameIndex\":",
                              "\"PowerNotch\":1,", "\"ShownFrame\":", "\"EBIdleCount\":"}) {
        const auto at = script.out.find(field);
        ASSERT_NE(at, std::string::npos) << field << script.out;
        const std::string piece = script.out.substr(at, script.out.find(',', at) - at);
        EXPECT_NE(replay.out.find(piece), std::string::npos) << piece << "\n" << replay.out;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "report.png"));
    std::ifstream csv(dir.path() / "report.csv");
    std::string header;
    std::getline(csv, header);
    EXPECT_EQ(header, "figure,index,name,frame,distance_m,clock,value,unit");

    const struct {
        std::string text;
        std::string args;
        std::string error;
    } bad[] = {
        {head + "g 1 FQ\n", "", "line 4: the steps are not tokens F, P or P1..P9 (or '-')"},
        {head + "i 3 0 start\n", "", "line 4: the input was recorded after 3 fast and 0 slow"},
        {head + "g 1 F\n", " --train 789", "--replay takes the train from the record"},
        {"evoruvozu-drive 1\ndrive 1 nosuch\n", " --data '" + data + "'",
         "line 2: --train nosuch: no nosuch_train.txt"},
    };
    for (const auto& c : bad) {
        std::ofstream(record) << c.text;
        const ProgramRun run = runProgram("--headless --replay '" + record.string() + "'" + c.args);
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    // A record is read only from a regular file: a FIFO is named, never waited on.
    const std::string fifo = (dir.path() / "fifo.drive").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> notFiles[] = {
        {fifo, fifo + ": is a FIFO (named pipe), not a regular file"},
        {dir.path().string(), dir.path().string() + ": is a folder, not a regular file"},
    };
    for (const auto& [name, says] : notFiles) {
        const ProgramRun run = runProgram("--headless --replay '" + name + "'", "timeout 20");
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// An output that is one of the inputs, or another output, is refused before anything is
// written, whatever name leads to it; so is a report name that is no PNG. Nothing is lost.
TEST(Program, AnOutputThatWouldDestroyAnInputIsRefused) {
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    const std::string data = dir.path().string();
    const std::string script = data + "/drive.txt";
    const std::string record = data + "/old.csv"; // a record whose name the report's figures take
    std::filesystem::create_symlink(script, data + "/link.txt");
    // Media the data files name and the folder's fixed files: inputs as much as the text.
    std::ofstream(data + "/789_line.txt", std::ios::app) << "[Path]\r\nmove\\route.avi\r\n";
    std::ofstream(data + "/789_train.txt", std::ios::app)
        << "[Others]\r\nimage\\cab.bmp\r\n5\r\n5\r\n#\r\n";
    std::filesystem::create_directories(data + "/move");
    std::filesystem::create_directories(data + "/image/title");
    const std::vector<std::string> media = {
        data + "/move/route.avi", data + "/image/cab.bmp", data + "/move/opening.avi",
        data + "/image/title/title.jpg", data + "/controllers.txt"};
    for (const std::string& file : media) {
        std::ofstream(file) << "the file " << file;
    }
    const std::string head = "--headless --data '" + data + "' --train 789 --script '" + script;
    const std::string replay = "--headless --replay '" + record;
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string drive = "start\nrun 1s\nstate\n";
    const struct {
        std::string args;
        std::string named;     // the refused file, as given
        std::string shot = ""; // a screenshot the script takes
    } cases[] = {
        {head + "' --state '" + script + "'", script},
        {head + "' --trace '" + data + "/link.txt'", data + "/link.txt"},
        {head + "' --report '" + data + "/chart.csv'", data + "/chart.csv"},
        {head + "' --report '" + data + "/chart'", data + "/chart"},
        {head + "' --state '" + data + "/789_line.txt'", data + "/789_line.txt"},
        {head + "' --state '" + data + "/out.txt' --trace '" + data + "/out.txt'",
         data + "/out.txt"},
        {replay + "' --state '" + record + "'", record},
        {replay + "' --report '" + data + "/old.png'", data + "/old.csv"},
        {head + "' --state '" + data + "/sound/bell.wav'", data + "/sound/bell.wav"},
        {head + "' --state '" + data + "/move/route.avi'", data + "/move/route.avi"},
        {head + "' --trace '" + data + "/image/cab.bmp'", data + "/image/cab.bmp"},
        {head + "' --state '" + data + "/move/opening.avi'", data + "/move/opening.avi"},
        {head + "' --report '" + data + "/image/title/title.jpg.png' --state '" + data +
             "/image/title/title.jpg'",
         data + "/image/title/title.jpg"},
        {head + "' --state '" + data + "/controllers.txt'", data + "/controllers.txt"},
        {replay + "' --state '" + data + "/sound/ann0.wav'", data + "/sound/ann0.wav"},
        {replay + "' --trace '" + data + "/move/route.avi'", data + "/move/route.avi"},
        // The script's screenshots are outputs too.
        {head + "'", data + "/789_line.txt", data + "/789_line.txt"},
        {head + "'", data + "/move/route.avi", data + "/move/route.avi"},
        {head + "'", script, script},
        {head + "' --state '" + data + "/out.txt'", data + "/out.txt", data + "/out.txt"},
        // Only regular files and new names are written.
        {head + "' --state /dev/null", "/dev/null"},
        {head + "' --trace '" + data + "/sound'", data + "/sound"},
    };
    const std::string recordText =
        "evoruvozu-drive 1\ndata " + data + "\ndrive 1 789\ni 0 0 start\ng 1 FPFPFP\nend\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string text = c.shot.empty() ? drive : drive + "screenshot " + c.shot + "\n";
        std::ofstream(script) << text;
        std::ofstream(record) << recordText;
        const std::string line = slurp(data + "/789_line.txt");
        const std::string wave = slurp(data + "/sound/bell.wav");
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        // Files the data files name are known once the drive has read them: the refusal
        // may follow the drive's own notes.
        EXPECT_NE(run.err.find("evoruvozu: " + c.named + ": "), std::string::npos) << run.err;
        EXPECT_EQ(slurp(script), text);
        EXPECT_EQ(slurp(record), recordText);
        EXPECT_EQ(slurp(data + "/789_line.txt"), line);
        EXPECT_EQ(slurp(data + "/sound/bell.wav"), wave);
        for (const std::string& file : media) {
            EXPECT_EQ(slurp(file), "the file " + file);
        }
        EXPECT_FALSE(std::filesystem::exists(data + "/out.txt"));
        EXPECT_FALSE(std::filesystem::exists(data + "/chart.csv.csv"));
    }
    // A report and a state file of their own are written as before, and nothing else.
    std::ofstream(script) << drive << "screenshot " << data << "/shot.png\n";
    const ProgramRun ok =
        runProgram(head + "' --report '" + data + "/new.png' --state '" + data + "/state.txt'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(std::filesystem::exists(data + "/new.csv"));
    EXPECT_TRUE(std::filesystem::exists(data + "/state.txt"));
    EXPECT_TRUE(std::filesystem::exists(data + "/shot.png"));
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        EXPECT_NE(e.path().filename().string().front(), '.') << "left behind: " << e.path();
    }
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// A FIFO named as a wave, the video or a cab picture is no file to read: the drive goes on
// without it instead of waiting for a writer, and the checker names each with its line.
TEST(Program, FifosNamedInDataFilesNeitherBlockTheDriveNorPassTheChecker) {
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    const std::filesystem::path d = dir.path();
    std::ofstream(d / "789_line.txt", std::ios::app) << "[Path]\r\nmove\\route.avi\r\n";
    std::ofstream(d / "789_train.txt", std::ios::app)
        << "[Others]\r\nimage\\cab.bmp\r\n5\r\n5\r\n#\r\n";
    std::filesystem::create_directories(d / "move");
    std::filesystem::create_directories(d / "image");
    std::filesystem::remove(d / "sound" / "bell.wav");
    for (const auto& fifo : {d / "move" / "route.avi", d / "image" / "cab.bmp",
                             d / "sound" / "bell.wav", d / "sound" / "ann0.wav"}) {
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    }
    const ProgramRun run = runProgram("--headless --data '" + d.string() + "' --train 789",
                                      "timeout 20", "start\nrun 1s\nstate\n");
    EXPECT_NE(run.status, 124) << "the drive waited on a FIFO";
    EXPECT_NE(run.out.find("\"ClockTicks\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cab.bmp"), std::string::npos) << run.err;

    const ProgramRun check = runProgram("--check '" + d.string() + "'", "timeout 20");
    EXPECT_EQ(check.status, 1) << check.err;
    for (const char* name : {"route.avi", "cab.bmp", "bell.wav", "ann0.wav"}) {
        const auto at = check.out.find(name);
        ASSERT_NE(at, std::string::npos) << name << "\n" << check.out;
        const std::string line =
            check.out.substr(check.out.rfind('\n', at) + 1,
                             check.out.find('\n', at) - check.out.rfind('\n', at) - 1);
        EXPECT_NE(line.find("not a regular file"), std::string::npos) << line;
    }
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// Findings that cannot be written (a full disk) are no answer: status 3, not 0.
TEST(Program, CheckFindingsThatCannotBeWrittenEndWith3) {
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    for (const char* json : {"", " --json"}) {
        const std::string command = "'" EVO_BINARY_DIR "/app/evoruvozu' --check '" +
                                    dir.path().string() + "'" + json + " >/dev/full 2>/dev/null";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << json;
        EXPECT_EQ(WEXITSTATUS(raw), 3) << json;
    }
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// Control bytes quoted from a script or a data file reach the terminal escaped, never as an
// escape sequence.
TEST(Program, ControlBytesInMessagesAreShownEscaped) {
    testing::TempDir dir;
    testing::Scenario().write(dir.path());
    const std::string data = dir.path().string();
    const ProgramRun script =
        runProgram("--headless --data '" + data + "' --train 789", "", "start\n\x1b[2Jbogus\r\n");
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(script.err.find('\x1b'), std::string::npos) << script.err;
    EXPECT_NE(script.err.find("'\\x1b[2Jbogus'"), std::string::npos) << script.err;

    std::ofstream(dir.path() / "789_line.txt", std::ios::app)
        << "[Path]\r\nmove\\\x1b]0;title\x07.avi\r\n";
    const ProgramRun check = runProgram("--check '" + data + "'");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find('\x07'), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("\\x1b]0;title\\x07.avi"), std::string::npos) << check.out;
}

} // namespace
} // namespace evo
