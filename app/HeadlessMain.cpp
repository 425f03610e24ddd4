#include "HeadlessMain.h"

#include "CommandLine.h"
#include "ProgramOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "gui/Form1View.h"
#include "gui/ImageFile.h"
#include "media/FFmpegVideoReader.h"
#include "media/TextCodec.h"
#include "platform/Host.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"

namespace evo {

namespace {

// Boxes become lines on stderr with the same text; the status line is not shown.
class StderrHost : public Host {
public:
    bool ended = false;

    void errorBox(const std::string& text) override { std::cerr << text << "\n"; }
    void messageBox(const std::string& text) override { std::cerr << text << "\n"; }
    void status(const std::string&) override {}
    void terminate() override { ended = true; }
    bool loadImage(const std::string& path, Image& out) override {
        return loadImageFile(path, out);
    }
    std::string toDisplay(std::string_view sjis) const override { return cp932ToUtf8(sjis); }
};

} // namespace

int runHeadless(const CommandLine& line) {
    HeadlessOptions options;
    options.dataDir = line.value("--data", options.dataDir);
    options.train = line.value("--train");
    options.script = line.value("--script");
    options.trace = line.value("--trace");
    options.state = line.value("--state");
    std::string error;
    if (!checkHeadlessOptions(options, error)) {
        std::cerr << "evoruvozu: " << error << "\n\n" << programUsage();
        return ExitBadInput;
    }

    const std::string scriptName = options.script.empty() ? "standard input" : options.script;
    std::string scriptText;
    {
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
    if (!parseScript(scriptText, utf8ToCp932, script, error)) {
        std::cerr << "evoruvozu: " << scriptName << ": " << error << "\n";
        return ExitBadInput;
    }

    std::ofstream traceFile;
    std::ofstream stateFile;
    if (!options.trace.empty()) {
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
    io.state = options.state.empty() ? static_cast<std::ostream*>(&std::cout) : &stateFile;
    io.trace = options.trace.empty() ? nullptr : &traceFile;
    io.terminated = [&host] { return host.ended; };
    io.screenshot = [](const ProgramState& state, const std::string& path) {
        return paintForm1ToPng(state, path);
    };

    HeadlessRunner runner(ps, std::move(io));
    runner.open();
    if (host.ended) {
        return ExitEnded;
    }
    return runner.runScript(script);
}

} // namespace evo
