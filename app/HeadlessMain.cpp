/*
 * Runs drives without a window, from a script, a drive record or the remote cab, and writes the
 * state, trace and report that were asked for. Options, record, script syntax and output names are
 * checked before the trace and state files are opened, because opening empties them. After that a
 * ProgramState is wired to a host, simulated channels, a video reader and perhaps a drive log, all
 * locals of one function, and a HeadlessRunner works on it. Messages go to stderr, since stdout
 * carries the state unless a file is named for it.
 */
#include "HeadlessMain.h"

#include "CommandLine.h"
#include "OutputFiles.h"
#include "ProgramOptions.h"
#include "RemoteDrive.h"
#include "TerminalText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "gui/ImageFile.h"
#include "gui/OffscreenApp.h"
#include "gui/driving/Form1View.h"
#include "gui/report/ReportChart.h"
#include "media/FFmpegVideoReader.h"
#include "media/TextCodec.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "record/DriveLog.h"
#include "record/DriveRecordFile.h"
#include "record/DriveReport.h"
#include "shell/DriveReplay.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "shell/HeadlessSnapshot.h"

namespace evo {

namespace {

// Boxes become lines on stderr with the same text; the status line is not shown.
class StderrHost : public Host {
public:
    // Raised by terminate(), which returns to its caller instead of leaving the process. The
    // runner sees the flag through io.terminated, and runHeadless reads it after the main steps to
    // return ExitEnded.
    bool ended = false;

    void errorBox(const std::string& text) override { std::cerr << text << "\n"; }
    void messageBox(const std::string& text) override { std::cerr << text << "\n"; }
    void status(const std::string&) override {}
    void notice(const std::string& text) override { std::cerr << text << "\n"; }
    void terminate() override { ended = true; }
    bool loadImage(const std::string& path, Image& out) override {
        return loadImageFile(path, out);
    }
    std::string toDisplay(std::string_view sjis) const override { return cp932ToUtf8(sjis); }
};

// Reads a drive record of at most MaxDriveRecordBytes.
bool readDriveRecordFile(const std::string& path, DriveRecordFile& record, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, n);
        // The limit is tested after each block, so the text can exceed it by up to 64 KiB. It is
        // left too long on purpose of the test in the parser's input: cutting it to the limit
        // would make an oversized record look like a complete one.
        if (text.size() > MaxDriveRecordBytes) {
            break;
        }
    }
    // Must be asked before fclose, which ends the life of the stream. On Linux a folder can be
    // opened for reading and fails only at the first read, so that case ends up here and not at
    // fopen.
    const bool readError = std::ferror(in) != 0;
    std::fclose(in);
    if (readError) {
        error = "it cannot be read (is it a folder?)";
        return false;
    }
    return parseDriveRecord(text, record, error);
}

// The chart and the figures of the drive log's drive.
int writeReport(const ProgramState& ps, const DriveLog& log, const std::string& png) {
    DriveReport report;
    {
        // The lock is held only while the report is built from the state; drawing and writing the
        // files then use the report alone. The cast is needed because locking changes the mutex of
        // a state that is const here.
        std::lock_guard<std::mutex> guard(const_cast<ProgramState&>(ps).lock);
        report = makeDriveReport(ps, log);
    }
    std::string error;
    if (!writeDriveReport(report, png, error)) {
        std::cerr << "evoruvozu: " << error << "\n";
        return ExitWriteFailed;
    }
    return ExitDone;
}

} // namespace

int runHeadless(const CommandLine& line) {
    // Messages quote scripts, records and data files: their control bytes are shown escaped.
    EscapeControls shownErrors(std::cerr);
    showOffscreenNotes(line.has("--verbose"));
    HeadlessOptions options;
    // Without --data the folder preset in HeadlessOptions stays.
    options.dataDir = line.value("--data", options.dataDir);
    options.train = line.value("--train");
    options.script = line.value("--script");
    options.trace = line.value("--trace");
    options.state = line.value("--state");
    const std::string replay = line.value("--replay");
    const std::string reportFile = line.value("--report");
    std::string error;
    DriveRecordFile record;
    if (!replay.empty()) {
        // A replay gets its trains and commands from the record, so a script or train given as
        // well would contradict it.
        if (!options.script.empty() || !options.train.empty()) {
            std::cerr << "evoruvozu: --replay takes the train from the record: give neither "
                         "--script nor --train\n\n"
                      << programUsage();
            return ExitBadInput;
        }
        if (!readDriveRecordFile(replay, record, error)) {
            std::cerr << "evoruvozu: " << replay << ": " << error << "\n";
            return ExitBadInput;
        }
        // An explicit --data wins over the folder named in the record, and a record that names
        // none uses the current directory.
        if (!line.has("--data")) {
            options.dataDir = record.dataDir.empty() ? "." : record.dataDir;
        }
        // Each recorded drive is checked before the first one runs, so a bad third drive is
        // reported before anything is written. The loop leaves the last drive's train in
        // options.train, which later becomes the initial TrainPrefix.
        for (const RecordedDrive& drive : record.drives) {
            options.train = drive.train;
            if (!checkHeadlessOptions(options, error)) {
                std::cerr << "evoruvozu: " << replay << ": line " << drive.line << ": " << error
                          << "\n";
                return ExitBadInput;
            }
        }
    } else if (!checkHeadlessOptions(options, error)) {
        std::cerr << "evoruvozu: " << error << "\n\n" << programUsage();
        return ExitBadInput;
    }

    const std::string scriptName = options.script.empty() ? "standard input" : options.script;
    std::string scriptText;
    // With the remote cab and no script, commands come from the interface alone.
    const bool remote = line.has("--remote");
    if (remote && !replay.empty()) {
        std::cerr << "evoruvozu: --remote drives a drive of its own: give no --replay\n";
        return ExitBadInput;
    }
    // Skipped for a replay and for the remote cab without a script. The script text then stays
    // empty; otherwise it comes from the named file or from standard input.
    if (replay.empty() && !(remote && options.script.empty())) {
        std::FILE* in = options.script.empty() ? stdin : std::fopen(options.script.c_str(), "rb");
        bool read = in && readScriptStream(in, scriptText, error);
        if (!in) {
            // Nothing was read in this case, so errno still tells why fopen failed. For a failed
            // read the message comes from readScriptStream instead.
            error = std::strerror(errno);
        }
        if (in && in != stdin) {
            std::fclose(in);
        }
        if (!read) {
            std::cerr << "evoruvozu: cannot read " << scriptName << ": " << error << "\n";
            return ExitBadInput;
        }
    }
    std::vector<ScriptCommand> script;
    // The whole script is parsed before the first command runs, so a mistake in its last line
    // stops the run before any output file is touched.
    if (replay.empty() && !parseScript(scriptText, utf8ToCp932, script, error)) {
        std::cerr << "evoruvozu: " << scriptName << ": " << error << "\n";
        return ExitBadInput;
    }

    // No output may destroy an input or another output.
    std::vector<NamedFile> inputs;
    if (!replay.empty()) {
        inputs.push_back({"--replay", replay});
    } else if (!options.script.empty()) {
        inputs.push_back({"--script", options.script});
    } else if (!remote) {
        // The empty path stands for standard input. If that is redirected from a file, an output
        // that leads to the same file is refused.
        inputs.push_back({"standard input", ""});
    }
    std::vector<std::string> trains;
    for (const RecordedDrive& drive : record.drives) {
        trains.push_back(drive.train);
    }
    if (replay.empty()) {
        trains.push_back(options.train);
    }
    // The data files are read by the run without being named on the command line, so they are
    // added to the inputs by hand, followed by the two files of each train.
    for (const std::string& name : {std::string("mascon.txt"), std::string("string.txt")}) {
        inputs.push_back({"the data file", resolveDataPath(options.dataDir, name)});
    }
    for (const std::string& train : trains) {
        for (const char* suffix : {"_line.txt", "_train.txt"}) {
            inputs.push_back({"the data file", resolveDataPath(options.dataDir, train + suffix)});
        }
    }
    std::vector<NamedFile> outputs;
    if (!options.trace.empty()) {
        outputs.push_back({"--trace", options.trace});
    }
    if (!options.state.empty()) {
        outputs.push_back({"--state", options.state});
    }
    if (!reportFile.empty()) {
        outputs.push_back({"--report", reportFile});
        // One option writes two files, and both names must take part in the check.
        outputs.push_back({"--report (its figures)", reportCsvPath(reportFile)});
    }
    if (!checkOutputFiles(inputs, outputs, error)) {
        std::cerr << "evoruvozu: " << error << "\n";
        return ExitBadInput;
    }

    std::ofstream traceFile;
    std::ofstream stateFile;
    if (!options.trace.empty()) {
        // Truncation happens at this moment, which is why it must stay after checkOutputFiles.
        traceFile.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::cerr << "evoruvozu: cannot write " << options.trace << ": " << std::strerror(errno)
                      << "\n";
            return ExitWriteFailed;
        }
    }
    if (!options.state.empty()) {
        stateFile.open(options.state, std::ios::binary | std::ios::trunc);
        if (!stateFile) {
            std::cerr << "evoruvozu: cannot write " << options.state << ": " << std::strerror(errno)
                      << "\n";
            return ExitWriteFailed;
        }
    }

    StderrHost host;
    SimulatedChannels channels;
    ProgramState ps;
    ps.dataDir = options.dataDir;
    ps.train.TrainPrefix = options.train;
    ps.host = &host;
    ps.channels = &channels;
    FFmpegVideoReader video;
    ps.video = &video;

    HeadlessRunner::Io io;
    io.err = &std::cerr;
    // The cast gives both branches of the conditional the same pointer type.
    io.state = options.state.empty() ? static_cast<std::ostream*>(&std::cout) : &stateFile;
    io.trace = options.trace.empty() ? nullptr : &traceFile;
    io.terminated = [&host] { return host.ended; };
    io.screenshot = [](const ProgramState& state, const std::string& path) {
        return paintForm1ToPng(state, path);
    };

    DriveLog log;
    if (!reportFile.empty()) {
        // Without a report no log is attached. In a replay the hook below decides this again for
        // each drive.
        ps.driveLog = &log;
    }
    // Copied before io is moved into the runner, because the replay branch still writes its state
    // line to this stream afterwards.
    std::ostream* stateOut = io.state;
    HeadlessRunner runner(ps, std::move(io));
    int status = ExitDone;
    if (!replay.empty()) {
        ReplayHooks hooks;
        hooks.beforeDrive = [&](const RecordedDrive&, bool last) {
            // The report is of the last drive; the earlier ones only set the scene.
            log = DriveLog();
            // With three recorded drives the first two run with no log and only the third fills
            // it.
            ps.driveLog = last && !reportFile.empty() ? &log : nullptr;
        };
        if (!replayDriveRecord(ps, runner, record, hooks, error)) {
            std::cerr << "evoruvozu: " << replay << ": " << error << "\n";
            return ExitBadInput;
        }
        status = runner.finish();
        if (host.ended) {
            return ExitEnded;
        }
        {
            std::lock_guard<std::mutex> guard(ps.lock);
            *stateOut << stateSnapshotJson(ps) << "\n" << std::flush;
        }
        // The flush above pushes the line out, so a full disk shows in the stream's state here and
        // not after the exit status is settled.
        if (!*stateOut) {
            std::cerr << "evoruvozu: cannot write the state line\n";
            return ExitWriteFailed;
        }
    } else {
        // Opening comes before any command. If it already ends the program, neither the script nor
        // the report follows.
        runner.open();
        if (host.ended) {
            return ExitEnded;
        }
        // The last argument tells a script that was given but holds no commands from no script at
        // all; both arrive as an empty vector.
        status = remote ? runRemoteDrive(line, ps, runner, script, !options.script.empty())
                        : runner.runScript(script);
    }
    // Detached first, so that nothing is added to the log while the report is made from it.
    ps.driveLog = nullptr;
    if (!reportFile.empty() && status != ExitEnded) {
        const int written = writeReport(ps, log, reportFile);
        // A run that failed still gets its report but keeps its own status. The result of writing
        // the report counts only after a run that ended with ExitDone.
        if (status == ExitDone) {
            status = written;
        }
    }
    return status;
}

} // namespace evo
