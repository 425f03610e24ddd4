/*
 * One worker thread waits for a route text left by request, writes it into the scratch folder,
 * checks it with checkNow and posts the result back as the checked signal. checkNow runs the
 * scenario checker, then placeFindings reads the route a second time to learn which entry each
 * finding stands on. The pending request, its counters and the flags are shared between the
 * threads under lock_, while scratch_ belongs to the worker. The destructor has to end the thread
 * before the members it uses are destroyed.
 */
#include "gui/studio/StudioChecker.h"

#include <QMetaObject>

#include <memory>

#include "checker/ScenarioCheck.h"
#include "common/DataError.h"
#include "common/Form1Model.h"
#include "common/ProgramState.h"
#include "data/ReadLog.h"
#include "data/RouteReader.h"
#include "data/TextFile.h"
#include "gui/CheckerMedia.h"
#include "media/FFmpegVideoReader.h"
#include "platform/Host.h"
#include "studio/RouteEntry.h"

namespace evo {

namespace {

// Where each entry of the route file stands, as the program's reader met it: the route is read
// again in collect mode and every finding of its file is given the entry whose lines hold it.
void placeFindings(const std::string& folder, const std::string& prefix,
                   std::vector<StudioFinding>& findings) {
    CheckerHost host;
    ProgramState ps;
    ps.dataDir = folder;
    ps.host = &host;
    ps.form1 = std::make_unique<Form1Model>();
    ps.train.TrainPrefix = prefix;
    const std::string name = prefix + "_line.txt";
    ReadLog log;
    try {
        TextReader text = openDataFile(ps, name);
        text.collectInto(&log);
        readRouteFile(ps, text);
    } catch (const DataError&) {
        // What was read until then still places the findings before it.
    }
    for (StudioFinding& f : findings) {
        // Findings about another file, or about no particular line, keep list and index at -1.
        if (f.finding.file != name || f.finding.line <= 0) {
            continue;
        }
        // The break below leaves only the inner loop, so the test of f.list ends the outer one
        // once an entry is found.
        for (int l = 0; l < RouteListCount && f.list < 0; ++l) {
            const auto list = static_cast<RouteList>(l);
            const ReadLog::Key* key = log.find(routeListKey(list));
            if (!key) {
                continue;
            }
            const int lines = routeListLinesPerEntry(list);
            for (int i = 0; i < static_cast<int>(key->entries.size()); ++i) {
                const int first = key->entries[static_cast<std::size_t>(i)].line;
                if (f.finding.line >= first && f.finding.line < first + lines) {
                    f.list = l;
                    f.index = i;
                    break;
                }
            }
        }
    }
}

} // namespace

StudioChecker::StudioChecker(QObject* parent) : QObject(parent) {
    qRegisterMetaType<std::vector<StudioFinding>>("std::vector<StudioFinding>");
    // Started in the constructor's body, when every member that run uses is already built.
    thread_ = std::thread([this] { run(); });
}

StudioChecker::~StudioChecker() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    // A check that is under way is not cut short, so this can block until it ends.
    thread_.join();
}

unsigned StudioChecker::request(const std::string& folder, const std::string& prefix,
                                std::string routeBytes) {
    unsigned number = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        folder_ = folder;
        prefix_ = prefix;
        bytes_ = std::move(routeBytes);
        // Each request overwrites the one waiting, and only the number tells them apart. If 4, 5
        // and 6 are asked for while 3 is checked, the worker goes from 3 straight to 6, and 4 and
        // 5 get no answer.
        number = ++wanted_;
    }
    wake_.notify_one();
    return number;
}

bool StudioChecker::busy() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The first part covers a check under way, the second a request not yet taken. A slot of
    // checked may still see true here, because the worker posts the result before it clears
    // running_.
    return running_ || started_ != wanted_;
}

std::vector<StudioFinding> StudioChecker::checkNow(const std::string& folder,
                                                   const std::string& prefix) {
    CheckerHost host;
    CheckerProbe probe;
    CheckMedia media;
    media.host = &host;
    media.probe = &probe;
    media.newVideo = [] { return std::make_unique<FFmpegVideoReader>(); };
    std::vector<StudioFinding> out;
    for (Finding& f : checkScenario(folder, {prefix}, media)) {
        out.push_back({std::move(f), -1, -1});
    }
    placeFindings(folder, prefix, out);
    return out;
}

void StudioChecker::run() {
    for (;;) {
        std::string folder;
        std::string prefix;
        std::string bytes;
        unsigned number = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            running_ = false;
            wake_.wait(guard, [this] { return quit_ || started_ != wanted_; });
            if (quit_) {
                return;
            }
            // The request is copied out so that the long check runs without the lock and request
            // never waits for it.
            folder = folder_;
            prefix = prefix_;
            bytes = bytes_;
            number = started_ = wanted_;
            running_ = true;
        }
        std::vector<StudioFinding> findings;
        std::string error;
        if (scratch_.make(folder, prefix + "_line.txt", bytes, error)) {
            findings = checkNow(scratch_.folder().string(), prefix);
        } else {
            // When the scratch folder cannot be made, the request is still answered, with one
            // finding that carries the error and stands on no line or entry.
            findings.push_back(
                {{prefix + "_line.txt", 0, "studio", Severity::Error, error}, -1, -1});
        }
        QMetaObject::invokeMethod(
            this,
            [this, number, f = std::move(findings)]() mutable {
                Q_EMIT checked(number, std::move(f));
            },
            Qt::QueuedConnection);
    }
}

} // namespace evo
