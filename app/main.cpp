/*
 * Turns the command line into one run of the program: parsed options pass through a chain of
 * checks, and the first mode that matches returns its exit status from main. Help and version come
 * first, then the port check, then video conversion, check, track import and headless runs. What
 * is left opens the window, as the studio or on a scenario folder. The order of the chain matters,
 * since an earlier mode hides a later one unless its branch refuses the combination. Refused
 * arguments and unusable paths end with status 2.
 */
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "CheckMain.h"
#include "CommandLine.h"
#include "ConvertMain.h"
#include "HeadlessMain.h"
#include "HelpTables.h"
#include "ImportTrackMain.h"
#include "ProgramOptions.h"
#include "gui/GuiApp.h"
#include "i18n/ProgramTexts.h"
#include "remote/ConnectionGuard.h"
#include "shell/ScenarioFolder.h"

namespace {

// The command line's texts in the user's language (the settings' choice, else the system's).
evo::ShownText shownText(const char* argv0) {
    // Shared ownership, because the returned function outlives this call: its captured copy of the
    // pointer keeps the loaded texts alive for as long as the function exists.
    auto texts = std::make_shared<evo::ProgramTexts>(
        evo::chosenLanguage(evo::savedLanguageChoice()), evo::programDirectory(argv0));
    return [texts](const char* english) { return texts->text(evo::CoreTextContext, english); };
}

int badCommandLine(const std::string& error, const char* argv0) {
    // The error and the usage go to the error stream, so a refused command line leaves standard
    // output empty. Only the usage goes through the translated texts; the error is printed as
    // passed in.
    std::cerr << "evoruvozu: " << error << "\n\n" << evo::programUsage(shownText(argv0));
    return 2;
}

} // namespace

// Reads the command line, then runs the headless runner (`--headless`) or the window program.
int main(int argc, char** argv) {
    // Descriptors for the remote cab's clients besides the program's own files.
    evo::raiseDescriptorLimit();
    evo::CommandLine line;
    std::string error;
    if (!evo::parseCommandLine(evo::programOptions(), argc, argv, line, error)) {
        return badCommandLine(error, argv[0]);
    }
    // Asked before the port and mode checks, so help is still shown beside options that would be
    // refused further down, such as a bad port.
    if (line.has("--help")) {
        const evo::ShownText shown = shownText(argv[0]);
        std::cout << evo::programUsage(shown) << evo::keysAndCommandsText(shown);
        return 0;
    }
    if (line.has("--version")) {
        std::cout << evo::programVersion() << "\n";
        return 0;
    }
    // The remote cab's port, for the window program and the headless runner alike: digits only
    // ("--remote=abc" or "--remote=0x10" are no port), 1 to 65535; the headless runner also
    // takes 0, any free port.
    int remotePort = 0;
    // An empty value skips the check and leaves remotePort at 0, which the window branch below
    // reads as no port chosen.
    if (const std::string port = line.value("--remote"); !port.empty()) {
        const int lowest = line.has("--headless") ? 0 : 1;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), remotePort);
        // Each test catches a different input: "99999999999" overflows int and sets ec, "80a"
        // stops at the letter with end short of the text, "-5" parses but lies below lowest, and
        // "70000" fits an int but is no port.
        if (ec != std::errc() || end != port.data() + port.size() || remotePort < lowest ||
            remotePort > 65535) {
            return badCommandLine("--remote " + port + ": a port is " + std::to_string(lowest) +
                                      " to 65535",
                                  argv[0]);
        }
    }
    if (line.has("--convert-video")) {
        if (line.has("--headless") || line.has("--check")) {
            return badCommandLine("--convert-video goes alone", argv[0]);
        }
        // IN is the option's own value, so the one operand left over is OUT.
        if (line.operands.size() != 1) {
            return badCommandLine("--convert-video IN needs one OUT file", argv[0]);
        }
        return evo::runConvertVideo(line);
    }
    if (line.has("--check")) {
        // Refused here because this branch returns before the headless one, which would otherwise
        // be dropped without a word.
        if (line.has("--headless")) {
            return badCommandLine("--check and --headless do not go together", argv[0]);
        }
        if (!line.operands.empty()) {
            return badCommandLine("unexpected argument '" + line.operands.front() + "'", argv[0]);
        }
        return evo::runCheck(line);
    }
    if (line.has("--import-track")) {
        if (line.has("--headless") || line.has("--check") || line.has("--studio")) {
            return badCommandLine(
                "--import-track goes with --sync, --route, --dem, --gtfs, --trip, "
                "--osm and --out only",
                argv[0]);
        }
        return evo::runImportTrack(line);
    }
    if (line.has("--headless")) {
        if (!line.operands.empty()) {
            return badCommandLine("unexpected argument '" + line.operands.front() + "'", argv[0]);
        }
        return evo::runHeadless(line);
    }

    evo::GuiOptions options;
    options.verbose = line.has("--verbose");
    options.remote = line.has("--remote");
    // Zero can only mean that no port was given, as the check above refuses a typed 0 without
    // --headless; the default in GuiOptions then stands.
    if (remotePort != 0) {
        options.remotePort = remotePort;
    }
    if (line.has("--studio")) {
        if (line.operands.size() > 1) {
            return badCommandLine("give one scenario folder or video", argv[0]);
        }
        options.studio = true;
        // An operand wins over --data; with neither, the path stays empty and the existence check
        // is skipped.
        options.studioPath = line.operands.empty() ? line.value("--data") : line.operands.front();
        options.studioTrain = line.value("--train");
        std::error_code ec;
        // The error_code overload does not throw: a path that cannot be examined gives false and
        // is reported like a missing one.
        if (!options.studioPath.empty() && !std::filesystem::exists(options.studioPath, ec)) {
            std::cerr << "evoruvozu: " << options.studioPath << ": no such file or folder\n";
            return 2;
        }
        return evo::runGui(argv[0], options);
    }
    // The folder may come from the operand or from --data, but not from both.
    if (line.operands.size() > 1 || (line.operands.size() == 1 && line.has("--data"))) {
        return badCommandLine("give one scenario folder", argv[0]);
    }
    options.scenarioDir = line.operands.empty() ? line.value("--data") : line.operands.front();
    std::error_code ec;
    // Stricter than the studio's check: a plain file is refused too, since only a folder can hold
    // a scenario.
    if (!options.scenarioDir.empty() && !std::filesystem::is_directory(options.scenarioDir, ec)) {
        std::cerr << "evoruvozu: " << options.scenarioDir << ": no such folder\n";
        return 2;
    }
    // A folder named on the command line must hold a train; the boxes of its missing files
    // would only hide that.
    if (!options.scenarioDir.empty() && evo::findTrains(options.scenarioDir).empty()) {
        std::cerr << "evoruvozu: " << options.scenarioDir
                  << ": no train (no PREFIX_train.txt with its PREFIX_line.txt)\n";
        return 2;
    }
    return evo::runGui(argv[0], options);
}
