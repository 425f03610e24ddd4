/*
 * Checks a scenario folder from the command line and turns the findings into output and an exit
 * status. runCheck validates the folder, settles which trains to check, hands them to
 * checkScenario and prints the result. Folder and argument errors leave early with status 2,
 * before checkScenario runs. After that a failed output stream gives 3, and otherwise the findings
 * decide between 0 and 1.
 */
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
#include "common/Texts.h"
#include "gui/CheckerMedia.h"
#include "i18n/ProgramTexts.h"
#include "media/FFmpegVideoReader.h"
#include "platform/Host.h"
#include "platform/RegularFile.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

// Accepts ASCII letters, digits, '-' and '_' only, so a path separator, a dot or a byte above 0x7F
// is refused. An empty prefix is refused too, which is what `--train=` gives.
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

// The summary line in the user's language: "checked DIR (789, 701): 1 error, 2 warnings".
std::string summaryLine(const std::string& dir, const std::string& trains,
                        const std::vector<Finding>& findings) {
    const ProgramTexts texts(chosenLanguage(savedLanguageChoice()), programDirectory(nullptr));
    // Indexed by the severity's number: slot 0 is printed as errors, 1 as warnings, 2 as notes.
    // The order of the Severity values has to match, and a fourth value would need a larger array.
    std::size_t counts[3] = {0, 0, 0};
    for (const Finding& f : findings) {
        ++counts[static_cast<int>(f.severity)];
    }
    // Exactly one takes the singular text, so zero reads "0 errors".
    auto count = [&](std::size_t n, const char* one, const char* many) {
        return withArgs(texts.text(CoreTextContext, n == 1 ? one : many), {std::to_string(n)});
    };
    std::string summary = count(counts[0], EVO_TRANSLATE_NOOP("Core", "%1 error"),
                                EVO_TRANSLATE_NOOP("Core", "%1 errors")) +
                          texts.text(CoreTextContext, EVO_TRANSLATE_NOOP("Core", ", ")) +
                          count(counts[1], EVO_TRANSLATE_NOOP("Core", "%1 warning"),
                                EVO_TRANSLATE_NOOP("Core", "%1 warnings"));
    // Errors and warnings are shown even at zero; notes appear only when there are some.
    if (counts[2] > 0) {
        summary += texts.text(CoreTextContext, ", ") +
                   count(counts[2], EVO_TRANSLATE_NOOP("Core", "%1 note"),
                         EVO_TRANSLATE_NOOP("Core", "%1 notes"));
    }
    return withArgs(texts.text(CoreTextContext, EVO_TRANSLATE_NOOP("Core", "checked %1 (%2): %3")),
                    {dir, trains, summary});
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
    // With an error code the test returns false instead of throwing, so a path that cannot be
    // examined also lands here.
    if (!std::filesystem::is_directory(dir, ec)) {
        // A name that is there but no folder says what it is.
        std::string why = regularFileProblem(dir);
        if (why.empty()) {
            why = "is a file";
        }
        // Cuts the reason at its comma so that the folder wording can follow: an empty reason ends
        // as "DIR: is a file, not a folder". A reason that does not begin with "is " becomes "no
        // such folder".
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
    // media holds pointers to these locals, so both must live until checkScenario has returned.
    media.host = &host;
    media.probe = &probe;
    media.newVideo = [] { return std::make_unique<FFmpegVideoReader>(); };
    const std::vector<Finding> findings = checkScenario(dir, trains, media);

    std::string names;
    for (const std::string& t : trains) {
        names += (names.empty() ? "" : ", ") + t;
    }
    const std::string summary = summaryLine(dir, names, findings) + "\n";
    if (line.has("--json")) {
        std::cout << findingsJson(findings);
        // The summary goes to the other stream so that stdout carries the JSON alone.
        std::cerr << summary;
    } else {
        std::cout << findingsText(findings) << summary;
    }
    // Flushing first lets a delayed write error show in the stream state tested next.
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
