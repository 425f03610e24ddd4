/*
 * Recognises drive records by their file names and picks the old ones to delete. The time in a
 * name becomes a plain digit string, which serves both as the proof that the file is a record and
 * as the sort key. Nothing here touches the disk.
 */
#include "record/DriveArchiveNames.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace evo {

std::optional<std::string> driveRecordTime(const std::string& fileName) {
    // "2026-12-22_11-00-10-000_": digits with these separators, then the train.
    static constexpr char Pattern[] = "dddd-dd-dd_dd-dd-dd-ddd_";
    constexpr std::size_t Length = sizeof Pattern - 1;
    const std::size_t suffix = std::strlen(DriveRecordSuffix);
    // The length test comes first: it keeps the subtraction from wrapping and the loop below
    // inside the name.
    if (fileName.size() < Length + suffix ||
        fileName.compare(fileName.size() - suffix, suffix, DriveRecordSuffix) != 0) {
        return std::nullopt;
    }
    std::string time;
    for (std::size_t i = 0; i < Length; ++i) {
        const char c = fileName[i];
        if (Pattern[i] == 'd') {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            time += c;
        } else if (c != Pattern[i]) {
            return std::nullopt;
        }
    }
    return time;
}

std::vector<std::string> driveRecordsToPrune(const std::vector<std::string>& fileNames,
                                             const std::string& current, int keep) {
    std::vector<std::pair<std::string, const std::string*>> records;
    for (const std::string& name : fileNames) {
        if (name == current) {
            continue;
        }
        if (auto time = driveRecordTime(name)) {
            // The pointers refer into fileNames, which must stay unchanged until the result is
            // built.
            records.emplace_back(std::move(*time), &name);
        }
    }
    // Newest first; the record being written takes one of the places.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        // Equal times fall back to the name, so the choice does not depend on the folder's listing
        // order.
        return a.first != b.first ? a.first > b.first : *a.second > *b.second;
    });
    // With keep 3 and a current record, 2 others stay; of 5 others the 3 oldest go.
    const int others = std::max(0, current.empty() ? keep : keep - 1);
    std::vector<std::string> prune;
    for (std::size_t i = static_cast<std::size_t>(others); i < records.size(); ++i) {
        prune.push_back(*records[i].second);
    }
    return prune;
}

} // namespace evo
