#include <gtest/gtest.h>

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
}

// Without any display the window program says so in one line instead of Qt's abort.
TEST(Program, NoDisplayIsOneLine) {
    const ProgramRun run =
        runProgram(EVO_SOURCE_DIR, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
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

} // namespace
} // namespace evo
