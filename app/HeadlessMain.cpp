#include "HeadlessMain.h"

#include "CommandLine.h"
#include "OutputFiles.h"
#include "ProgramOptions.h"
#include "RemoteDrive.h"
#include "TerminalText.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "data/PadMapFile.h"
#include "gui/ImageFile.h"
#include "gui/OffscreenApp.h"
#include "gui/driving/Form1View.h"
#include "gui/driving/WideView.h"
#include "gui/report/ReportChart.h"
#include "i18n/ProgramTexts.h"
#include "media/FFmpegVideoReader.h"
#include "media/TextCodec.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/OutputFile.h"
#include "platform/RegularFile.h"
#include "platform/RunFiles.h"
#include "record/DriveLog.h"
#include "record/DriveRecordFile.h"
#include "record/DriveReport.h"
#include "shell/DriveReplay.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "shell/HeadlessSnapshot.h"

namespace evo {

namespace {

// Boxes become lines on stderr with the same text; the status line is not shown. Every
// picture the data files name is an input of the run.
class StderrHost : public Host {
public:
    StderrHost(RunFiles& files, const ProgramTexts& texts) : files_(files), texts_(texts) {}
    bool ended = false;

    void errorBox(const std::string& text) override {
        std::cerr << texts_.shownError(text) << "\n";
    }
    void messageBox(const std::string& text) override {
        std::cerr << texts_.shownError(text) << "\n";
    }
    void status(const std::string&) override {}
    void notice(const std::string& text) override { std::cerr << text << "\n"; }
    void terminate() override { ended = true; }
    bool loadImage(const std::string& path, Image& out) override {
        files_.addInput("the picture", path);
        return loadImageFile(path, out);
    }
    std::string toDisplay(std::string_view sjis) const override { return cp932ToUtf8(sjis); }
    std::string localized(const char* english) const override {
        return texts_.text(CoreTextContext, english);
    }

private:
    RunFiles& files_;
    const ProgramTexts& texts_;
};

// The simulated channels, with every wave they load an input of the run.
class InputChannels : public SimulatedChannels {
public:
    explicit InputChannels(RunFiles& files) : files_(files) {}
    bool load(int channel, const std::string& path) override {
        files_.addInput("the wave", path);
        return SimulatedChannels::load(channel, path);
    }

private:
    RunFiles& files_;
};

// The route video reader, with the video an input of the run.
class InputVideo : public FFmpegVideoReader {
public:
    explicit InputVideo(RunFiles& files) : files_(files) {}
    bool open(const std::string& path) override {
        files_.addInput("the route video", path);
        return FFmpegVideoReader::open(path);
    }

private:
    RunFiles& files_;
};

// The files of a scenario folder that the data files do not name but the program reads.
constexpr const char* FixedFiles[] = {
    "mascon.txt",    "string.txt", PadMapFileName, "move\\opening.avi", "image\\title\\title.jpg",
    "operation.txt", "readme.html"};

// Reads a drive record of at most MaxDriveRecordBytes, only from a regular file opened without
// waiting (a FIFO is refused, never waited on).
bool readDriveRecordFile(const std::string& path, DriveRecordFile& record, std::string& error) {
    std::string text;
    std::string why;
    if (!readRegularFile(path, MaxDriveRecordBytes + 1, text, why)) {
        error = why.starts_with("larger than") ? "the record is larger than 64 MiB" : why;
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

// Runs the drive (or the record's drives) and writes the report: the exit status. The data
// files and what they name are read first; an output that is one of them ends the run before
// any step.
template <typename Script>
int driveHeadless(ProgramState& ps, HeadlessRunner& runner, const StderrHost& host,
                  const DriveRecordFile& record, const std::string& replay,
                  const std::string& reportFile, DriveLog& log, std::ostream* stateOut,
                  const Script& runScript, const RunFiles& files) {
    int status = ExitDone;
    std::string error;
    if (!replay.empty()) {
        ReplayHooks hooks;
        hooks.beforeDrive = [&](const RecordedDrive&, bool last) {
            // The report is of the last drive; the earlier ones only set the scene.
            log = DriveLog();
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
        if (std::string clash = files.problem(); !clash.empty()) {
            std::cerr << "evoruvozu: " << clash << "\n";
            return ExitBadInput;
        }
        {
            std::lock_guard<std::mutex> guard(ps.lock);
            *stateOut << stateSnapshotJson(ps) << "\n" << std::flush;
        }
        if (!*stateOut) {
            std::cerr << "evoruvozu: cannot write the state line\n";
            return ExitWriteFailed;
        }
    } else {
        runner.open();
        if (host.ended) {
            return ExitEnded;
        }
        if (std::string clash = files.problem(); !clash.empty()) {
            std::cerr << "evoruvozu: " << clash << "\n";
            return ExitBadInput;
        }
        status = runScript();
    }
    ps.driveLog = nullptr;
    if (!reportFile.empty() && status != ExitEnded) {
        if (std::string clash = files.problem(); !clash.empty()) {
            std::cerr << "evoruvozu: " << clash << "\n";
            return ExitBadInput;
        }
        const int written = writeReport(ps, log, reportFile);
        if (status == ExitDone) {
            status = written;
        }
    }
    return status;
}

} // namespace

int runHeadless(const CommandLine& line) {
    // Messages quote scripts, records and data files: their control bytes are shown escaped.
    EscapeControls shownErrors(std::cerr);
    showOffscreenNotes(line.has("--verbose"));
    HeadlessOptions options;
    options.dataDir = line.value("--data", options.dataDir);
    options.train = line.value("--train");
    options.script = line.value("--script");
    options.trace = line.value("--trace");
    options.state = line.value("--state");
    const std::string replay = line.value("--replay");
    const std::string reportFile = line.value("--report");
    const std::string view = line.value("--view", "classic");
    if (view != "classic" && view != "wide") {
        std::cerr << "evoruvozu: --view " << view << ": give wide or classic\n";
        return 2;
    }
    const bool wide = view == "wide";
    std::string error;
    DriveRecordFile record;
    if (!replay.empty()) {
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
        if (!line.has("--data")) {
            options.dataDir = record.dataDir.empty() ? "." : record.dataDir;
        }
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
    if (replay.empty() && !(remote && options.script.empty())) {
        std::FILE* in = options.script.empty() ? stdin : std::fopen(options.script.c_str(), "rb");
        bool read = in && readScriptStream(in, scriptText, error);
        if (!in) {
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
    if (replay.empty() && !parseScript(scriptText, utf8ToCp932, script, error)) {
        std::cerr << "evoruvozu: " << scriptName << ": " << error << "\n";
        return ExitBadInput;
    }

    // No output may destroy an input or another output: the inputs known now, the outputs
    // the command line and the script name; the files the data files name join as they are
    // read, and each output is checked again before it replaces its name.
    RunFiles files;
    if (!replay.empty()) {
        files.addInput("--replay", replay);
    } else if (!options.script.empty()) {
        files.addInput("--script", options.script);
    } else if (!remote) {
        files.addInput("standard input", STDIN_FILENO);
    }
    std::vector<std::string> trains;
    for (const RecordedDrive& drive : record.drives) {
        trains.push_back(drive.train);
    }
    if (replay.empty()) {
        trains.push_back(options.train);
    }
    for (const char* name : FixedFiles) {
        files.addInput("the data file", resolveDataPath(options.dataDir, name));
    }
    for (const std::string& train : trains) {
        for (const char* suffix : {"_line.txt", "_train.txt"}) {
            files.addInput("the data file", resolveDataPath(options.dataDir, train + suffix));
        }
    }
    if (!options.trace.empty()) {
        files.addOutput("--trace", options.trace);
    }
    if (!options.state.empty()) {
        files.addOutput("--state", options.state);
    }
    if (!reportFile.empty()) {
        std::string why;
        if (!checkOutputFiles({}, {{"--report", reportFile}}, why)) {
            std::cerr << "evoruvozu: " << why << "\n";
            return ExitBadInput;
        }
        files.addOutput("--report", reportFile);
        files.addOutput("--report (its figures)", reportCsvPath(reportFile));
    }
    for (const ScriptCommand& cmd : script) {
        if (cmd.kind == ScriptCommand::Kind::Screenshot) {
            files.addOutput("screenshot", cmd.text);
        }
    }
    if (std::string clash = files.problem(); !clash.empty()) {
        std::cerr << "evoruvozu: " << clash << "\n";
        return ExitBadInput;
    }

    // Ctrl+C or a termination request during the run leaves no temporary behind.
    removeTemporariesOnSignals();
    OutputFile traceFile;
    OutputFile stateFile;
    if (!options.trace.empty() && !traceFile.create(options.trace, error)) {
        std::cerr << "evoruvozu: " << error << "\n";
        return ExitWriteFailed;
    }
    if (!options.state.empty() && !stateFile.create(options.state, error)) {
        std::cerr << "evoruvozu: " << error << "\n";
        return ExitWriteFailed;
    }
    // Before an output replaces its name: checked again with every file the run has read.
    auto commitOutputs = [&](int status) {
        for (OutputFile* out : {&traceFile, &stateFile}) {
            if (!out->isOpen()) {
                continue;
            }
            const std::string clash =
                files.problemOf(out == &traceFile ? "--trace" : "--state", out->path());
            if (!clash.empty()) {
                std::cerr << "evoruvozu: " << clash << "\n";
                traceFile.discard();
                stateFile.discard();
                return static_cast<int>(ExitBadInput);
            }
        }
        for (OutputFile* out : {&traceFile, &stateFile}) {
            std::string why;
            if (out->isOpen() && !out->commit(why) && status == ExitDone) {
                std::cerr << "evoruvozu: " << why << "\n";
                status = ExitWriteFailed;
            }
        }
        return status;
    };

    // The boxes' texts in the user's language; the state lines and records stay as they are.
    const ProgramTexts texts(chosenLanguage(savedLanguageChoice()), programDirectory(nullptr));
    StderrHost host(files, texts);
    InputChannels channels(files);
    ProgramState ps;
    ps.dataDir = options.dataDir;
    ps.train.TrainPrefix = options.train;
    ps.host = &host;
    ps.channels = &channels;
    InputVideo video(files);
    ps.video = &video;

    HeadlessRunner::Io io;
    io.err = &std::cerr;
    io.state = options.state.empty() ? static_cast<std::ostream*>(&std::cout) : &stateFile.stream();
    io.trace = options.trace.empty() ? nullptr : &traceFile.stream();
    io.terminated = [&host] { return host.ended; };
    io.screenshot = [&files, &video, wide](const ProgramState& state, const std::string& path) {
        if (std::string clash = files.problemOf("screenshot", path); !clash.empty()) {
            std::cerr << "evoruvozu: " << clash << "\n";
            return false;
        }
        std::string png;
        std::string why;
        if (!wide) {
            return paintForm1Png(state, png) && writeWholeFile(path, png, why);
        }
        // The wide view of a full-screen window: the shown frame converted once to its size.
        const QSize window(WideShotWidth, WideShotHeight);
        const QSize frameSize(video.frameWidth(), video.frameHeight());
        const QSize client = state.form1
                                 ? QSize(state.form1->clientWidth, state.form1->clientHeight)
                                 : QSize(640, 440);
        const WideLayout layout = wideLayout(window, frameSize, client);
        std::shared_ptr<const Image> picture = state.presentation.FrameSurface;
        if (video.isOpen() && state.presentation.ShownFrame >= 0) {
            video.setPictureSize(layout.video.width(), layout.video.height());
            // Past the video's end the window shows its last frame; so does the screenshot
            // (the reader has no frame of this size decoded to hand out instead).
            int shown = state.presentation.ShownFrame;
            if (video.frameCount() > 0) {
                shown = std::min(shown, video.frameCount() - 1);
            }
            if (auto wider = video.frameHandle(shown)) {
                picture = std::move(wider);
            }
            video.setPictureSize(0, 0);
        }
        return paintWidePng(state, picture.get(), frameSize, window, DefaultPanelOpacity / 100.0,
                            png) &&
               writeWholeFile(path, png, why);
    };

    DriveLog log;
    if (!reportFile.empty()) {
        ps.driveLog = &log;
    }
    std::ostream* stateOut = io.state;
    HeadlessRunner runner(ps, std::move(io));
    const int status = driveHeadless(
        ps, runner, host, record, replay, reportFile, log, stateOut,
        [&] {
            if (remote) {
                return runRemoteDrive(line, ps, runner, script, !options.script.empty());
            }
            return runner.runScript(script);
        },
        files);
    ps.driveLog = nullptr;
    if (status == ExitBadInput && !files.problem().empty()) {
        return status; // a clash found on the way: nothing replaced
    }
    return commitOutputs(status);
}

} // namespace evo
