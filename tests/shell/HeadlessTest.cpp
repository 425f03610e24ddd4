/*
 * Checks the headless driver at three levels: script text parsed into commands, a HeadlessRunner
 * executing commands inside the test process, and the built program started through the shell. In
 * the runner tests, parse supplies the commands, execute acts on them and runFor advances a
 * simulated clock that makes the steps fall due; the effects show in ps and in the string streams.
 * A runner is opened before it gets commands, and the train moves only after start. The program
 * tests exchange nothing with the program but arguments, files and the exit status.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "shell/HeadlessSnapshot.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

namespace evo {
namespace {

using testing::Scenario;
using testing::TempDir;

// For scripts that must parse. A failure is reported without ending the caller, which still gets
// whatever commands were read, so tests check the size before they index a longer list.
std::vector<ScriptCommand> parse(const std::string& text) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_TRUE(parseScript(text, nullptr, out, error)) << error;
    return out;
}

TEST(HeadlessScript, DurationsInSecondsMillisecondsAndTicks) {
    // A tick is 33 ms, so 90t is 2970 ms. The bound applies to the converted time: 30303030 ticks
    // make 999999990 ms and pass, while one more makes 1000000023 ms and is refused. A unit is
    // required, and ticks must be whole.
    struct Case {
        const char* text;
        bool ok;
        long long millis;
    } cases[] = {
        {"12s", true, 12000},
        {"1.5s", true, 1500},
        {"250ms", true, 250},
        {"90t", true, 2970},
        {"0s", true, 0},
        {"12", false, 0},
        {"-1s", false, 0},
        {"s", false, 0},
        {"3x", false, 0},
        {"1.5t", false, 0},
        // The longest run is 1 000 000 s; longer ones would overflow or wrap negative.
        {"1000000s", true, 1000000000},
        {"1000001s", false, 0},
        {"30303030t", true, 999999990},
        {"30303031t", false, 0},
        {"9223372036854775807t", false, 0},
        {"300000000000000000t", false, 0},
        {"1e300s", false, 0},
        {"99999999999999999999ms", false, 0},
    };
    for (const Case& c : cases) {
        // The start value -1 matches no expected time, so a success that forgot to store its
        // result would show. After a refusal ms is not looked at.
        long long ms = -1;
        EXPECT_EQ(parseDuration(c.text, ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.millis) << c.text;
        }
    }
}

TEST(HeadlessScript, CommandsCommentsAndTheSerialLine) {
    auto cmds = parse("# a drive\n"
                      "start   # go\n"
                      "char z\n"
                      "char space\n"
                      "vkey F1 shift ctrl\n"
                      "vkey Enter\n"
                      "vkey 145\n"
                      "wheel down\n"
                      "serial P1xxx # not a comment\\x23\\r\\n\n"
                      "station 2\n"
                      "run 250ms\r\n"
                      "\n"
                      "state\n"
                      "screenshot out.png\n"
                      "close\n");
    using K = ScriptCommand::Kind;
    ASSERT_EQ(cmds.size(), 13u);
    EXPECT_EQ(cmds[0].kind, K::Start);
    EXPECT_EQ(cmds[1].key, 'z');
    EXPECT_EQ(cmds[2].key, ' ');
    // Key names become Windows virtual-key codes, F1 = 112 and Enter = 13, while a plain number
    // such as 145 is taken as it stands.
    EXPECT_EQ(cmds[3].code, 112);
    EXPECT_TRUE(cmds[3].shift.shift && cmds[3].shift.ctrl && !cmds[3].shift.alt);
    EXPECT_EQ(cmds[4].code, 13);
    EXPECT_EQ(cmds[5].code, 145);
    EXPECT_FALSE(cmds[6].up);
    EXPECT_EQ(cmds[7].kind, K::Serial);
    // On a serial line # belongs to the text and does not start a comment. The escapes \x23, \r
    // and \n become the characters #, CR and LF.
    EXPECT_EQ(cmds[7].text, "P1xxx # not a comment#\r\n");
    EXPECT_EQ(cmds[8].code, 2);
    // This line ends in CR LF, so the CR must be dropped before the unit is read, or "ms" would
    // not match.
    EXPECT_EQ(cmds[9].millis, 250);
    EXPECT_EQ(cmds[10].kind, K::State);
    EXPECT_EQ(cmds[11].text, "out.png");
    EXPECT_EQ(cmds[12].kind, K::Close);
    EXPECT_EQ(cmds[12].line, 15);
}

// The command list of --help and the man page names every command the parser takes, and its
// examples parse as the command they stand for.
TEST(HeadlessScript, TheHelpTableMatchesTheParser) {
    std::set<ScriptCommand::Kind> listed;
    for (const ScriptCommandHelp& c : scriptCommandHelp()) {
        std::vector<ScriptCommand> out;
        std::string error;
        ASSERT_TRUE(parseScript(c.example, nullptr, out, error)) << c.example << ": " << error;
        ASSERT_EQ(out.size(), 1u) << c.example;
        // The command word is the form up to its first space. For a form without one, find returns
        // npos and substr keeps the whole form.
        const std::string name = std::string(c.form).substr(0, std::string(c.form).find(' '));
        EXPECT_EQ(std::string(c.example).rfind(name, 0), 0u) << c.form;
        listed.insert(out[0].kind);
    }
    // Pad + 1 is the number of kinds only while Pad is the last enumerator and the values run on
    // from 0. A new kind belongs before Pad, or this check will not miss it.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(ScriptCommand::Kind::Pad) + 1)
        << "a kind of command is missing from the help table";
}

TEST(HeadlessScript, AByteOrderMarkAndAnyLineEndAreRead) {
    // In the literals with a byte order mark, the s of start is no hex digit and so ends the \xBF
    // escape.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"BOM, LF", "\xEF\xBB\xBFstart\nrun 1s\nstate\n"},
        {"CR only", "start\rrun 1s\rstate"},
        {"BOM, CR LF", "\xEF\xBB\xBFstart\r\nrun 1s\r\nstate\r\n"},
        {"mixed", "start\r\nrun 1s\rstate\n"},
    };
    for (const Case& c : cases) {
        auto cmds = parse(c.text);
        ASSERT_EQ(cmds.size(), 3u) << c.name;
        EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::Start) << c.name;
        EXPECT_EQ(cmds[1].millis, 1000) << c.name;
        EXPECT_EQ(cmds[2].kind, ScriptCommand::Kind::State) << c.name;
        EXPECT_EQ(cmds[2].line, 3) << c.name;
    }
}

TEST(HeadlessScript, AScreenshotNameMayHoldSpaces) {
    // Blanks inside a name are kept and those around it are trimmed. Quotes are removed, and a
    // comment may follow the closing one.
    auto cmds = parse("screenshot my shot.png\n"
                      "screenshot \"quoted name.png\"  # comment\n"
                      "screenshot   plain.png   \n");
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].text, "my shot.png");
    EXPECT_EQ(cmds[1].text, "quoted name.png");
    EXPECT_EQ(cmds[2].text, "plain.png");
}

TEST(HeadlessScript, BadLinesAreReportedWithTheirNumber) {
    // Each script has a valid first line, so the error must carry the number of the bad line, not
    // just that of the start. Among the cases, \q is no known escape and \x4 has one hex digit
    // where two are needed.
    for (const char* bad :
         {"start\njump\n", "start\nchar zz\n", "start\nvkey F13\n", "start\nwheel left\n",
          "start\nrun soon\n", "start\nserial \\q\n", "start\nserial \\x4\n",
          "start\nvkey F1 hyper\n", "start\nrun 9223372036854775807t\n", "start\nscreenshot\n"}) {
        std::vector<ScriptCommand> out;
        std::string error;
        EXPECT_FALSE(parseScript(bad, nullptr, out, error)) << bad;
        // rfind with position 0 can match only at the beginning, so this tests that the message
        // starts with the line number.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(HeadlessScript, PadCommands) {
    auto cmds = parse("pad add 0f0d:00C1 One handle  # a comment\n"
                      "pad add 045E:028E\n"
                      "pad axis 1 -32768\n"
                      "pad button 12 down\n"
                      "pad hat 0 left\n"
                      "pad hat 0 centre\n"
                      "pad remove\n");
    using Op = ScriptCommand::PadOp;
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::Pad);
    EXPECT_EQ(cmds[0].pad, Op::Add);
    // The ids are hexadecimal in either letter case: 0f0d and 00C1 are read as 0x0F0D and 0x00C1.
    EXPECT_EQ(cmds[0].vendor, 0x0F0D);
    EXPECT_EQ(cmds[0].product, 0x00C1);
    EXPECT_EQ(cmds[0].text, "One handle");
    // The name after the ids is optional and stays empty when it is left out.
    EXPECT_EQ(cmds[1].text, "");
    EXPECT_EQ(cmds[2].pad, Op::Axis);
    EXPECT_EQ(cmds[2].code, 1);
    // -32768 is the lowest signed 16-bit value and is accepted; 40000, in the refused list below,
    // lies above the highest, 32767.
    EXPECT_EQ(cmds[2].value, -32768);
    // One field serves several commands: value is the axis position, 1 for a button that is down,
    // and 8 for left or 0 for centre on the hat.
    EXPECT_EQ(cmds[3].value, 1);
    EXPECT_EQ(cmds[4].value, 8);
    EXPECT_EQ(cmds[5].value, 0);
    EXPECT_EQ(cmds[6].pad, Op::Remove);
    for (const char* bad :
         {"start\npad\n", "start\npad add 0F0D00C1\n", "start\npad add G0D:00C1\n",
          "start\npad axis 1 40000\n", "start\npad axis x 1\n", "start\npad button 1 pressed\n",
          "start\npad hat 0 north\n", "start\npad remove 1\n", "start\npad shake\n"}) {
        std::vector<ScriptCommand> out;
        std::string error;
        EXPECT_FALSE(parseScript(bad, nullptr, out, error)) << bad;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(HeadlessScript, SerialTextIsConvertedOutsideItsEscapes) {
    std::string bytes, error;
    // This converter makes it visible which characters pass through it. Were it applied before the
    // escapes are decoded, \t would turn into \T and lose its meaning.
    auto upper = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF, and plain char may be signed.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return out;
    };
    // The decoder sees ab\tc\\\xFF. The letters come out as capitals, while the tab, the backslash
    // and the byte 0xFF arrive unconverted.
    ASSERT_TRUE(decodeSerialText("ab\\tc\\\\\\xFF", upper, bytes, error)) << error;
    EXPECT_EQ(bytes, std::string("AB\tC\\\xFF"));
}

// The runner's Io holds pointers to these streams and callbacks into this object. Each runner is a
// local of its test, so it ends before the members it uses.
class HeadlessRunnerTest : public ::testing::Test {
protected:
    TempDir dir;
    TestHost host;
    SimulatedChannels channels;
    ProgramState ps;
    std::ostringstream err, state, trace;
    std::vector<std::string> order; // one entry per idle display run

    // Builds a fresh Io for each runner. The streams collect notes, state lines and trace rows as
    // text, and the callbacks report to order and read the host's terminated flag.
    HeadlessRunner::Io io() {
        HeadlessRunner::Io io;
        io.err = &err;
        io.state = &state;
        io.trace = &trace;
        io.idle = [this](ProgramState&) { order.push_back("I"); };
        io.terminated = [this] { return host.terminated; };
        return io;
    }

    void SetUp() override {
        // The files must exist before a test calls open, which prepares the drive from ps.dataDir.
        Scenario{}.write(dir.path());
        ps.dataDir = dir.path().string();
        ps.train.TrainPrefix = "789";
        ps.host = &host;
        ps.channels = &channels;
    }
};

TEST_F(HeadlessRunnerTest, BeforeStartRunOnlyLetsTimePass) {
    HeadlessRunner runner(ps, io());
    runner.open();
    // The streamed text is evaluated only when the assertion fails, and then errors has a first
    // entry.
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    runner.runFor(5000);
    EXPECT_EQ(ps.train.ClockTicks, 972000);
    EXPECT_EQ(ps.train.StepCount, 0);
    // The simulated clock reaches 5000 ms although no step ran, so waiting before start is real
    // script time but leaves the train and the trace untouched.
    EXPECT_EQ(runner.clock().now(), 5000);
    EXPECT_EQ(trace.str(), traceHeader());
}

TEST_F(HeadlessRunnerTest, StepsFallDueOnTheirPeriodsFastFirst) {
    HeadlessRunner runner(ps, io());
    runner.open();
    // Start comes at 1000 ms rather than 0, so the expected times below prove that the periods are
    // counted from Start.
    runner.runFor(1000);
    ASSERT_TRUE(runner.execute(parse("start\n")[0]));

    auto countRows = [&] {
        std::istringstream in(trace.str());
        std::string line;
        // Counting from -1 leaves the header out, so the result is the number of trace rows.
        int n = -1; // the header
        while (std::getline(in, line)) {
            ++n;
        }
        return n;
    };
    // Ends at 4299 ms, one short of a shared due time. Fast steps every 33 ms have come 99 times
    // (1000 + 99 x 33 = 4267), and slow steps every 100 ms 32 times (4200).
    runner.runFor(3299);
    EXPECT_EQ(ps.train.ClockTicks - 972000, 99); // fast steps at 1033, ..., 4267
    EXPECT_EQ(ps.train.StepCount, 32);
    EXPECT_EQ(order.size(), 99u); // the idle display once after every fast step
    runner.runFor(1);             // 4300: both fall due, the fast step first
    EXPECT_EQ(ps.train.ClockTicks - 972000, 100);
    EXPECT_EQ(ps.train.StepCount, 33);
    int slowRows = countRows();
    EXPECT_EQ(slowRows, 33);
    // The row holds seconds, StepCount and ClockTicks. 972100 shows that the fast step had already
    // run at 4300 ms; with the slow step first, the row would read 972099.
    EXPECT_NE(trace.str().find("\n4.300,33,972100,"), std::string::npos) << trace.str();
}

TEST_F(HeadlessRunnerTest, StateLinesCarryTheTrainStateLabelsLampsAndPlayingChannels) {
    HeadlessRunner runner(ps, io());
    runner.open();
    channels.play(1, true);
    channels.setVolume(1, -300);
    // Half of 22050 Hz gives the 11025 expected under Frequencies.
    channels.setRate(1, 0.5L);   // bell.wav is at 22050 Hz
    channels.setVolume(0, -200); // not playing: no member
    ASSERT_TRUE(runner.execute(parse("state\n")[0]));
    std::string line = state.str();
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    for (const char* field :
         {"\"Speed\":\"0.0000\"", "\"BCPress\":\"440.0000\"", "\"FrameIndex\":100",
          "\"ClockTicks\":972000", "\"BrakeNotch\":-9", "\"WaitingForStart\":1",
          "\"Label4\":\"Alpha\"", "\"CarsLabel\":\"現車4両\"", "\"Label1\":\"FWD-T\"",
          "\"Lamp_EB\":", "\"Lamp_R\":", "\"Playing\":[1]", "\"TrainPrefix\":\"789\"",
          "\"Volumes\":{\"1\":-300}", "\"Frequencies\":{\"1\":11025}"}) {
        // Each member is searched for by itself, so their order in the line is free. Speed and
        // pressure are quoted texts with four decimals, while counters and notches are bare
        // numbers.
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    }
}

TEST_F(HeadlessRunnerTest, AStationWithoutAMenuCommandIsOnlyNoted) {
    HeadlessRunner runner(ps, io());
    runner.open();
    // An unknown station is no failure: execute returns true, a note goes to err and the train
    // stays at frame 100.
    ASSERT_TRUE(runner.execute(parse("station 7\n")[0]));
    EXPECT_NE(err.str().find("no station 7"), std::string::npos) << err.str();
    EXPECT_EQ(ps.train.FrameIndex, 100);
}

// The one-handle controller moves the handle as the master controller's lines do; unplugged,
// it brakes and says so.
TEST_F(HeadlessRunnerTest, APadCommandDrivesTheMappedController) {
    HeadlessRunner runner(ps, io());
    runner.open();
    // Each call parses its text anew, so line numbers in notes start at 1 again. A failed ASSERT
    // inside the lambda leaves only the lambda, not the test.
    auto run = [&](const std::string& text) {
        for (const ScriptCommand& c : parse(text)) {
            ASSERT_TRUE(runner.execute(c));
        }
    };
    // Without a controller the command still succeeds and only leaves a note, so a script goes on.
    run("pad axis 1 0\n");
    EXPECT_NE(err.str().find("line 1: no game controller is attached"), std::string::npos);
    // The axis value 20174 selects power notch 3 and releases the brake that the train stood in.
    run("start\npad add 0F0D:00C1 Handle\nstate\npad axis 1 20174\nstate\n");
    EXPECT_EQ(ps.train.PowerNotch, 3);
    EXPECT_EQ(ps.train.BrakeNotch, 0);
    std::string lines = state.str();
    EXPECT_NE(lines.find("\"Pad\":\"Handle\""), std::string::npos) << lines;
    run("pad remove\nstate\n");
    // Brake notches are negative, so the removal puts on the highest notch the train file allows
    // and takes the power off.
    EXPECT_EQ(ps.train.BrakeNotch, -ps.trainFile.Brake);
    EXPECT_EQ(ps.train.PowerNotch, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "コントローラが外れました\nHandle");
    // The stream keeps the earlier lines, but those were written with the controller attached, so
    // an empty name can come only from the last state.
    EXPECT_NE(state.str().find("\"Pad\":\"\""), std::string::npos);
}

// The real program over the fixture scenario, as scripts drive it.
TEST_F(HeadlessRunnerTest, TheProgramRunsAScriptEndToEnd) {
    std::filesystem::path script = dir.path() / "drive.txt";
    std::filesystem::path states = dir.path() / "state.jsonl";
    std::filesystem::path csv = dir.path() / "trace.csv";
    std::filesystem::path errors = dir.path() / "stderr.txt";
    testing::writeText(script, "state\nrun 1s\nstart\nrun 90t\nstate\nclose\nchar z\nstate\n");
    // The program runs as its own process on the fixture's files; the fixture's ps takes no part.
    // Quotes keep paths with blanks in one piece.
    std::string command = std::string(EVO_BINARY_DIR) + "/app/evoruvozu --headless --data '" +
                          dir.path().string() + "' --train 789 --script '" + script.string() +
                          "' --state '" + states.string() + "' --trace '" + csv.string() +
                          "' 2> '" + errors.string() + "'";
    // A status of 0 also shows that a command after close does not count as a failure.
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream in(states);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"ClockTicks\":972000"), std::string::npos);
    EXPECT_NE(lines[1].find("\"ClockTicks\":972090"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"WaitingForStart\":0"), std::string::npos);
    EXPECT_NE(lines[1].find("\"Caption\":\"Fixture Line\""), std::string::npos) << lines[1];
    // Closing released the channels, so the last state line has nothing playing, and its volumes
    // and frequencies are empty objects rather than left out.
    for (const char* none : {"\"Playing\":[]", "\"Volumes\":{}", "\"Frequencies\":{}"}) {
        EXPECT_NE(lines[2].find(none), std::string::npos) << none << " in " << lines[2];
    }

    std::ifstream rows(csv);
    int n = 0;
    for (std::string line; std::getline(rows, line);) {
        ++n;
    }
    // 90 ticks are 2970 ms, which hold 29 whole periods of 100 ms. The thirtieth step would fall
    // due at 3000 ms.
    EXPECT_EQ(n, 1 + 29); // header + slow steps in 2970 ms

    std::ifstream notes(errors);
    std::string all((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("line 7: the driving window is closed"), std::string::npos) << all;
}

TEST(HeadlessProgram, BadArgumentsFailWithUsage) {
    std::string command = std::string(EVO_BINARY_DIR) +
                          "/app/evoruvozu --headless --train 123 </dev/null 2>/dev/null";
    int status = std::system(command.c_str());
    // system returns -1 when no child could be started, and such a value has no exit status to
    // take apart.
    ASSERT_NE(status, -1);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// The real program over the fixture scenario: how it ends for each kind of failure.
TEST(HeadlessProgram, TheExitStatusTellsFailureFromSuccess) {
    TempDir dir;
    Scenario{}.write(dir.path());
    const std::filesystem::path broken = dir.path() / "broken"; // no train file: an error box
    Scenario noTrain;
    noTrain.withTrainFile = false;
    noTrain.write(broken);
    const std::filesystem::path good = dir.path() / "good.txt";
    testing::writeText(good, "start\nrun 1s\nstate\n");
    // Has no state command, so in the case with the size limit only the trace can outgrow it.
    testing::writeText(dir.path() / "quiet.txt", "start\nrun 3s\n");
    // The folder "no such" is not created, so writing the picture must fail while the script
    // itself is valid.
    testing::writeText(dir.path() / "shot.txt",
                       "start\nscreenshot " + (dir.path() / "no such" / "a.png").string() + "\n");
    testing::writeText(dir.path() / "spaced.txt",
                       "start\nscreenshot " + (dir.path() / "a shot.png").string() + "\n");
    testing::writeText(dir.path() / "overflow.txt", "start\nrun 300000000000000000t\n");
    const std::string d = dir.path().string();
    // The cases fall into groups: 0 for success, 2 for arguments or scripts that cannot be used, 3
    // for output that cannot be written and 4 for a failed preparation.
    struct Case {
        std::string args;
        int status;
        // An empty text is found in any output, so the success cases put no demand on stderr.
        const char* message;    // part of stderr
        // Cases that leave this out get the empty default and run the program without preparation
        // by the shell.
        const char* shell = ""; // what the shell does first
    } cases[] = {
        {"--script '" + good.string() + "'", 0, ""},
        {"--script '" + d + "/spaced.txt'", 0, ""},
        {"--script '" + d + "'", 2, "cannot read"},
        {"--script '" + d + "/missing.txt'", 2, "cannot read"},
        {"--script /dev/zero", 2, "longer than 4 MiB"},
        {"--script '" + d + "/overflow.txt'", 2, "line 2: run takes"},
        // Files of at most a kilobyte (the limit's signal ignored): the lines do not fit.
        {"--script '" + good.string() + "' --state '" + d + "/state.jsonl'", 3,
         "cannot write the state", "trap '' XFSZ; ulimit -f 1; "},
        {"--script '" + d + "/quiet.txt' --trace '" + d + "/trace.csv'", 3,
         "cannot write the trace", "trap '' XFSZ; ulimit -f 1; "},
        // Only a regular file or a new name is written.
        {"--script '" + good.string() + "' --state /dev/full", 2,
         "--state /dev/full is a device, not a regular file"},
        {"--script '" + good.string() + "' --trace '" + d + "'", 2, "is a folder"},
        {"--script '" + good.string() + "' --state '" + d + "/no/state.jsonl'", 3, "cannot write"},
        {"--script '" + d + "/shot.txt'", 3, "cannot write"},
        {"--script '" + good.string() + "' --data '" + broken.string() + "'", 4, "789_train.txt"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path errors = dir.path() / "stderr.txt";
        // The parentheses keep the trap and the file limit inside a subshell, and exec replaces
        // that shell, so the status is the program's own. The case's arguments come after the
        // default --data and --state, so a repeated option overrides the default.
        const std::string command = std::string("(") + c.shell + "exec '" + EVO_BINARY_DIR +
                                    "/app/evoruvozu' --headless --data '" + d +
                                    "' --train 789 --state '" + d + "/default.jsonl' " + c.args +
                                    " 2> '" + errors.string() + "' </dev/null)";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
        std::ifstream notes(errors);
        std::string all((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find(c.message), std::string::npos) << c.args << ": " << all;
    }
    // Checked after the loop because one of the cases takes this picture. The name on disk shows
    // that the blank did not split it.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a shot.png"));
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// A run stopped by a signal while it writes leaves its outputs as they were and no temporary
// beside them.
TEST(HeadlessProgram, ASignalDuringTheRunLeavesNoTemporary) {
    TempDir dir;
    Scenario{}.write(dir.path());
    // The outputs get a folder of their own, apart from the scenario and the script, so that an
    // empty folder proves nothing was left.
    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    // 100000 s of simulated driving keeps the program busy, so that the signal arrives before it
    // finishes.
    testing::writeText(dir.path() / "long.txt", "start\nrun 100000s\nstate\n");
    const std::string d = dir.path().string();
    // The expected statuses follow the shell's custom of 128 plus the signal number: TERM 15 gives
    // 143, INT 2 gives 130 and HUP 1 gives 129.
    const struct {
        const char* name;
        int status;
    } signals[] = {{"TERM", 143}, {"INT", 130}, {"HUP", 129}};
    for (const auto& sig : signals) {
        // The program runs in the background while the shell polls until a name with tmp appears
        // in the folder or the process is gone. A signal sent earlier could hit before a temporary
        // exists and would prove nothing. The final wait hands the program's status on as the
        // shell's.
        const std::string command =
            "'" + std::string(EVO_BINARY_DIR) + "/app/evoruvozu' --headless --data '" + d +
            "' --train 789 --script '" + d + "/long.txt' --state '" + out.string() +
            "/state.jsonl' --trace '" + out.string() +
            "/trace.csv' 2>/dev/null </dev/null & "
            "pid=$!; until ls -A '" +
            out.string() +
            "' | grep -q tmp || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done; kill -" +
            sig.name + " $pid; wait $pid";
        const int raw = std::system(command.c_str());
        // This concerns the shell, which exits normally even when its child was ended by a signal;
        // the next check reads the status passed on by wait.
        ASSERT_TRUE(WIFEXITED(raw)) << sig.name;
        EXPECT_EQ(WEXITSTATUS(raw), sig.status) << sig.name;
        EXPECT_TRUE(std::filesystem::is_empty(out)) << sig.name;
    }
}

} // namespace
} // namespace evo
