/*
 * Starts the built program through the shell in its --check mode and compares exit status,
 * standard output and standard error with exact expected text. Both tests go through one helper,
 * which redirects the streams to temporary files, reads them back and deletes them. The first test
 * needs the generated demo to be in the build folder already; the second builds its own folder
 * step by step, and its later cases rely on what the earlier ones left there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace evo {
namespace {

const std::string Demo = std::string(EVO_BINARY_DIR) + "/demo";

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (shell words) and collects both output streams.
ProgramRun runProgram(const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time apart. Calls within one process
    // reuse the same two names, so they must not overlap.
    const std::string tag = std::to_string(::getpid());
    const auto out = dir / ("evo_check_out_" + tag);
    const auto err = dir / ("evo_check_err_" + tag);
    // The arguments go in unquoted so that the shell splits them; callers quote any path
    // themselves. Input from /dev/null keeps the program from waiting on a terminal.
    const std::string command = "'" EVO_BINARY_DIR "/app/evoruvozu' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "' </dev/null";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // The raw value is a wait status, not the exit code: on Linux, exit code 2 arrives as 512. An
    // abnormal end becomes -1, which no expected status matches.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    run.out = slurp(out);
    run.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

TEST(CheckDemo, BothTrainsPassWithoutAFinding) {
    const ProgramRun text = runProgram("--check '" + Demo + "'");
    EXPECT_EQ(text.status, 0) << text.out << text.err;
    EXPECT_EQ(text.out, "checked " + Demo + " (789, 701): 0 errors, 0 warnings\n");
    // With --json, standard output holds nothing but the array, so the summary line is expected on
    // standard error instead.
    const ProgramRun json = runProgram("--check '" + Demo + "' --train 701 --json");
    EXPECT_EQ(json.status, 0) << json.out << json.err;
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(json.err, "checked " + Demo + " (701): 0 errors, 0 warnings\n");
}

TEST(CheckDemo, AFindingGivesStatusOneAndBadArgumentsTwo) {
    // A folder without the train's files: each missing file is a finding.
    const auto dir =
        std::filesystem::temp_directory_path() / ("evo_check_empty_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Naming a train makes its absent files findings, status 1; the same folder without --train
    // has no train to check and gives 2.
    const ProgramRun run = runProgram("--check '" + dir.string() + "' --train x");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("x_line.txt:0: error [not-found]: ファイルが見つかりません\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("x_train.txt:0: error [not-found]: ファイルが見つかりません\n"),
              std::string::npos)
        << run.out;
    // A folder that cannot be checked is named in one line, without the usage after it.
    const ProgramRun empty = runProgram("--check '" + dir.string() + "'");
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err,
              "evoruvozu: " + dir.string() + ": no PREFIX_train.txt with its PREFIX_line.txt\n");
    const ProgramRun missing = runProgram("--check /nonexistent/folder");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "evoruvozu: /nonexistent/folder: no such folder\n");
    // A name that is there but no folder is named for what it is.
    const std::string fifo = dir.string() + "/fifo";
    // mkfifo fails if the name exists, so a leftover from an aborted run with the same process id
    // would stop the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.string() + "/notes.txt";
    std::ofstream(file) << "notes";
    for (const auto& [name, says] : {std::pair{fifo, ": is a FIFO (named pipe), not a folder\n"},
                                     std::pair{file, ": is a file, not a folder\n"}}) {
        const ProgramRun notFolder = runProgram("--check '" + name + "'");
        EXPECT_EQ(notFolder.status, 2);
        EXPECT_EQ(notFolder.err, "evoruvozu: " + name + says);
    }
    std::filesystem::remove_all(dir);

    // Unlike the folder errors above, these malformed command lines must bring up the usage text.
    for (const char* args : {"--check", "--check . --train ../x", "--check . --headless"}) {
        const ProgramRun bad = runProgram(args);
        EXPECT_EQ(bad.status, 2) << args << "\n" << bad.err;
        EXPECT_EQ(bad.out, "") << args;
        EXPECT_NE(bad.err.find("Usage: evoruvozu"), std::string::npos) << args;
    }
}

} // namespace
} // namespace evo
