#pragma once

#include <optional>
#include <string>
#include <vector>

namespace evo {

// The names of the window program's drive records: "yyyy-MM-dd_HH-mm-ss-zzz_TRAIN.drive", the
// time (UTC) when the drive began, then the train. Its report shares the name with ".png" and
// ".csv".
constexpr const char* DriveRecordSuffix = ".drive";

// The time in a record name as "yyyyMMddHHmmsszzz" (ordered like the times), or nothing when
// the name is not one of the program's records.
std::optional<std::string> driveRecordTime(const std::string& fileName);

// Of the file names of a folder, the records to delete so that `keep` remain: only the
// program's own records, the oldest by the time in their names first. `current`, the record
// being written, counts as the newest and is never among them.
std::vector<std::string> driveRecordsToPrune(const std::vector<std::string>& fileNames,
                                             const std::string& current, int keep);

} // namespace evo
