#include "checker/ScenarioCheck.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "checker/Report.h"
#include "common/ProgramState.h"
#include "data/MasconFile.h"
#include "data/RouteReader.h"
#include "data/StringFile.h"
#include "data/TextFile.h"
#include "data/TrainReader.h"
#include "platform/FilePaths.h"
#include "platform/RegularFile.h"

namespace evo {

namespace {

constexpr const char* NeverOpened = "it is never opened";

// Reads one data file in collect mode with `read`; a file that cannot be found is logged like
// any other error of the preparation. Keeps the file for the checks on value lines.
void readCollectingFile(ProgramState& ps, CheckedFile& file,
                        const std::function<void(TextReader&)>& read) {
    std::optional<TextReader> text;
    try {
        text.emplace(openDataFile(ps, file.name));
    } catch (const DataError& e) {
        // The drive says "not found" for anything it cannot open; the finding says what the
        // name is when it is there but no file (a FIFO, a folder, a loop of links).
        const std::string why = regularFileProblem(resolveDataPath(ps.dataDir, file.name));
        if (why.starts_with("is ")) {
            file.log.errors.push_back(
                DataError(file.name + " " + why + ": " + NeverOpened, file.name, 0));
        } else {
            file.log.errors.push_back(e);
        }
        return;
    }
    file.found = true;
    file.text = *text;
    text->collectInto(&file.log);
    try {
        read(*text);
    } catch (const DataError& e) {
        // An error no key could go on from (a line that cannot be read): it ends the file. The
        // reader has logged it once already when a key met it, one line earlier.
        file.endedAt = std::max(e.line(), 1);
        const bool repeat = !file.log.errors.empty() && file.log.errors.back().text() == e.text() &&
                            e.line() - file.log.errors.back().line() <= 1;
        if (!repeat) {
            file.log.errors.push_back(e);
        }
    }
}

// The same; a file too large for the memory left is a finding of its own, and the check goes
// on with the next file.
void readCollecting(ProgramState& ps, CheckedFile& file,
                    const std::function<void(TextReader&)>& read) {
    try {
        readCollectingFile(ps, file, read);
    } catch (const std::bad_alloc&) {
        file.text.reset();
        file.log.errors.emplace_back("there is not enough memory to read the file", file.name, 0);
    }
}

void checkTrain(const std::string& dataDir, const std::string& prefix, const CheckMedia& media,
                ProbeCache& cache, std::vector<Finding>& findings) {
    // A fresh program for each train, as when the train is the first one chosen.
    auto ps = std::make_unique<ProgramState>();
    ps->dataDir = dataDir;
    ps->host = media.host;
    ps->form1 = std::make_unique<Form1Model>();
    ps->train.TrainPrefix = prefix;

    CheckContext c{dataDir, *ps, media, cache, findings, {}, {}, {}, {}};
    c.mascon.name = "mascon.txt";
    c.route.name = prefix + "_line.txt";
    c.strings.name = "string.txt";
    c.train.name = prefix + "_train.txt";

    // The order of the preparation.
    readCollecting(*ps, c.mascon, [&](TextReader& t) { readMascon(ps->mascon, t); });
    readCollecting(*ps, c.route, [&](TextReader& t) { readRouteFile(*ps, t); });
    readCollecting(*ps, c.strings, [&](TextReader& t) { readStrings(*ps, t); });
    readCollecting(*ps, c.train, [&](TextReader& t) { readTrainFile(*ps, t); });

    const std::size_t first = findings.size();
    checkReadErrors(c);
    checkFiles(c);
    checkFrames(c);
    checkTimes(c);
    checkChannels(c);
    checkSettings(c);
    checkTextFiles(c);

    // A file whose reading stopped at a line (one too long to read) has one finding there:
    // the keys after it were never read, so nothing is said of them as if they were missing.
    for (const CheckedFile* f : {&c.mascon, &c.route, &c.strings, &c.train}) {
        if (f->endedAt == 0) {
            continue;
        }
        const auto invented = [f](const Finding& x) {
            return x.file == f->name && (x.line == 0 || x.line > f->endedAt);
        };
        findings.erase(std::remove_if(findings.begin() + static_cast<std::ptrdiff_t>(first),
                                      findings.end(), invented),
                       findings.end());
    }
}

} // namespace

std::vector<Finding> checkScenario(const std::string& dataDir,
                                   const std::vector<std::string>& trains,
                                   const CheckMedia& media) {
    std::vector<Finding> findings;
    ProbeCache cache;
    for (const std::string& prefix : trains) {
        checkTrain(dataDir, prefix, media, cache, findings);
    }
    sortFindings(findings);
    return findings;
}

} // namespace evo
