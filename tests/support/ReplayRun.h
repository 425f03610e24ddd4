#pragma once

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "record/DriveRecordFile.h"
#include "shell/DriveReplay.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessSnapshot.h"
#include "support/TestHost.h"

namespace evo {

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replays a drive record on a fresh program state with simulated channels, as the headless
// runner does; returns the final state line ("" and a failure when it does not replay).
inline std::string replayRecordInProcess(const std::string& dataDir, const std::string& text,
                                         std::string& error) {
    DriveRecordFile record;
    if (!parseDriveRecord(text, record, error)) {
        return {};
    }
    TestHost host;
    SimulatedChannels channels;
    ProgramState ps;
    ps.dataDir = dataDir;
    ps.host = &host;
    ps.channels = &channels;
    HeadlessRunner runner(ps, HeadlessRunner::Io{});
    if (!replayDriveRecord(ps, runner, record, ReplayHooks{}, error)) {
        return {};
    }
    std::lock_guard<std::mutex> guard(ps.lock);
    return stateSnapshotJson(ps);
}

// The fields of a state line, "name":value pieces in order (values without nesting).
inline std::vector<std::string> snapshotFields(const std::string& json) {
    std::vector<std::string> fields;
    std::string current;
    bool inString = false;
    int depth = 0;
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            current += c;
            if (c == '\\' && i + 1 < json.size()) {
                current += json[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            fields.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty()) {
        fields.push_back(current);
    }
    return fields;
}

} // namespace evo
