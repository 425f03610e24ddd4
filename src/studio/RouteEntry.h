#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/RouteFile.h"

namespace evo {

// The lists of a route file, in the order in which the program tests their keys.
enum class RouteList {
    AnnounceSound,   // route sound files: std::string
    KankoSound1,     // the six aspect voices: std::string; six entries or none, so entries are
                     // changed one by one (ChangeEntry) and the list replaced whole with six
                     // (ReplaceList), never added or deleted one at a time
    KankoSound2,     // signal names with their calling voice: Kanko
    Sound,           // line-side sounds: SoundData
    Tunnel,          // TunnelData
    Station,         // StationData
    StopSound,       // frames at which the stop sound starts: int
    Signal,          // SignalData (Aspect is not in the file and stays 0)
    Slope,           // SlopeData
    Sign,            // SignData
    SpeedLimit,      // SpeedLimitData
    SignImageList,   // bitmap files: std::string
    OtherImageList,  // bitmap files: std::string
    SignalImageList, // bitmap files: std::string
    SpeedUnit,       // film-speed stretches: Speed_UnitData
};
constexpr int RouteListCount = 15;

// One entry of any list. Which alternative a list holds is listed above; texts are the file's
// bytes (Shift-JIS), unconverted.
using RouteEntry = std::variant<std::string, int, Kanko, SoundData, TunnelData, StationData,
                                SignalData, SlopeData, SignData, SpeedLimitData, Speed_UnitData>;

// The key line of a list, e.g. "[Station]".
std::string_view routeListKey(RouteList list);
// What one entry of the list is called in the studio, e.g. "station", "speed limit".
std::string_view routeListName(RouteList list);
// Lines each entry takes in the file (1 for the image lists).
int routeListLinesPerEntry(RouteList list);
// Entries the program reads at most (the image lists: no limit the document enforces).
int routeListCapacity(RouteList list);
// True when `entry` holds the alternative that `list` keeps.
bool fitsList(RouteList list, const RouteEntry& entry);
// A zero entry of the list's type.
RouteEntry emptyEntry(RouteList list);
// Field-by-field equality (the record types have no operator==).
bool sameEntry(const RouteEntry& a, const RouteEntry& b);
// Why `entry` cannot be written into `list` so that the program reads it back as it is (a text
// with a line end in it, an entry whose first line begins with "#" and would end the list, a
// value the program would take for a key), or nothing when it can.
std::optional<std::string> entryProblem(RouteList list, const RouteEntry& entry);

// The single-value keys of a route file, in the program's order.
enum class RouteSetting {
    LineName,
    StartPos,
    FrameRate,
    Staf,
    StartTime,
    Speed_YY,
    Speed_Y,
    Speed_YG,
    Speed_G,
    Path,
    Pre_Time, // seconds, as written in the file
};
constexpr int RouteSettingCount = 11;

std::string_view routeSettingKey(RouteSetting setting);
// True for the keys whose value is an integer.
bool isIntegerSetting(RouteSetting setting);
// Why `value` cannot be the value line of `setting` (not an integer where one is read, a line
// end in it, a text the program would take for a key), or nothing when it can.
std::optional<std::string> settingProblem(RouteSetting setting, std::string_view value);

} // namespace evo
