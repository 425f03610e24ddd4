#include "CheckMain.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "CommandLine.h"
#include "ProgramOptions.h"
#include "TerminalText.h"
#include "checker/Report.h"
#include "checker/ScenarioCheck.h"
#include "gui/CheckerMedia.h"
#include "media/FFmpegVideoReader.h"
#include "platform/Host.h"
#include "platform/RegularFile.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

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
        // A name that is there but no folder says what it is.
        std::string why = regularFileProblem(dir);
        if (why.empty()) {
            why = "is a file";
        }
        if (const std::size_t comma = why.find(','); comma != std::string::npos) {
            why = why.substr(0, comma);
        }
        return badFolder(dir + ": " +
                         (why.starts_with("is ") ? why + ", not a folder" : "no such folder"));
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

    CheckerHost host;
    CheckerProbe probe;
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
    // Notes alone are no problem.
    const bool problems = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity != Severity::Note;
    });
    return problems ? 1 : 0;
}

} // namespace evo
