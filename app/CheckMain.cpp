#include "CheckMain.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "CommandLine.h"
#include "ProgramOptions.h"
#include "TerminalText.h"
#include "audio/WaveProbe.h"
#include "checker/Report.h"
#include "checker/ScenarioCheck.h"
#include "gui/ImageFile.h"
#include "media/FFmpegVideoReader.h"
#include "media/JpegFile.h"
#include "media/TextCodec.h"
#include "platform/FileProbe.h"
#include "platform/Host.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

// Pictures through the program's image reader and texts converted as the windows show them;
// the checker shows no box.
class CheckHost : public Host {
public:
    void errorBox(const std::string&) override {}
    void messageBox(const std::string&) override {}
    void status(const std::string&) override {}
    void terminate() override {}
    bool loadImage(const std::string& path, Image& out) override {
        return loadImageFile(path, out);
    }
    std::string toDisplay(std::string_view sjis) const override { return cp932ToUtf8(sjis); }
};

class CheckProbe : public FileProbe {
public:
    bool wave(const std::string& path, WaveFormat& out) override {
        return probeWaveFile(path, out);
    }
    bool jpeg(const std::string& path, int& width, int& height) override {
        Image image;
        std::string error;
        if (!loadJpegFile(path, image, error) || image.empty()) {
            return false;
        }
        width = image.width;
        height = image.height;
        return true;
    }
};

bool plainPrefix(const std::string& prefix) {
    if (prefix.empty()) {
        return false;
    }
    for (char ch : prefix) {
        const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= 'A' && ch <= 'Z') || ch == '-' || ch == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

int badArguments(const std::string& error) {
    std::cerr << "evoruvozu: " << error << "\n\n" << programUsage();
    return 2;
}

// A folder that cannot be checked is no mistake of the command line: one line, no usage.
int badFolder(const std::string& error) {
    std::cerr << "evoruvozu: " << error << "\n";
    return 2;
}

} // namespace

int runCheck(const CommandLine& line) {
    // Findings quote file names and lines of the data files: control bytes are shown escaped
    // (the JSON form escapes them itself).
    EscapeControls shownErrors(std::cerr);
    EscapeControls shownFindings(std::cout);
    const std::string dir = line.value("--check");
    std::error_code ec;
    if (dir.empty()) {
        return badArguments("--check needs a folder");
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        return badFolder(dir + ": no such folder");
    }
    std::vector<std::string> trains;
    if (line.has("--train")) {
        const std::string prefix = line.value("--train");
        if (!plainPrefix(prefix)) {
            return badArguments("--train: '" + prefix +
                                "' is no train prefix (letters, digits, '-' and '_')");
        }
        trains.push_back(prefix);
    } else {
        trains = findTrains(dir);
        if (trains.empty()) {
            return badFolder(dir + ": no PREFIX_train.txt with its PREFIX_line.txt");
        }
    }

    CheckHost host;
    CheckProbe probe;
    CheckMedia media;
    media.host = &host;
    media.probe = &probe;
    media.newVideo = [] { return std::make_unique<FFmpegVideoReader>(); };
    const std::vector<Finding> findings = checkScenario(dir, trains, media);

    std::string names;
    for (const std::string& t : trains) {
        names += (names.empty() ? "" : ", ") + t;
    }
    const std::string summary =
        "checked " + dir + " (" + names + "): " + findingsSummary(findings) + "\n";
    if (line.has("--json")) {
        std::cout << findingsJson(findings);
        std::cerr << summary;
    } else {
        std::cout << findingsText(findings) << summary;
    }
    std::cout.flush();
    if (!std::cout) {
        // A list that did not reach its reader (a full disk, a closed pipe) is no answer.
        std::cerr << "evoruvozu: cannot write the findings\n";
        return 3;
    }
    return findings.empty() ? 0 : 1;
}

} // namespace evo
