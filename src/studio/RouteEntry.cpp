/*
 * Describes the lists and single-value keys of a route file in two constant tables, and checks
 * entries and values before they are written. The enums index the tables directly, and each list
 * row names the RouteEntry alternative its entries hold, so enums, tables and variant must be
 * changed together. entryProblem turns an entry into its file lines and tests those, while
 * settingProblem tests one value line; both share the line and key checks and return a message or
 * nothing.
 */
#include "studio/RouteEntry.h"

#include <array>

#include "common/DataError.h"
#include "data/TextFile.h"
#include "studio/EntryText.h"

namespace evo {

namespace {

// One row of Lists. Several lists may share an alternative: the lists of plain texts all use 0.
struct ListInfo {
    std::string_view key;
    std::string_view name;
    int linesPerEntry;
    int capacity;
    std::size_t alternative; // index into RouteEntry
};

// The image lists have no limit in the program; the document keeps them below the line limit
// of a data file all the same.
constexpr int ImageListCapacity = 1 << 20;

// Rows stand in the order of RouteList, and the last column follows the order of types in
// RouteEntry. A forgotten row would still compile as an empty one, and its empty key would make
// looksLikeKey accept every line. The two voice lists share one limit: 6 and RouteListCapacity - 6
// add up to RouteListCapacity.
constexpr std::array<ListInfo, RouteListCount> Lists{{
    {"[AnnounceSound]", "route sound", 1, RouteListCapacity, 0},
    {"[KankoSound1]", "aspect voice", 1, 6, 0},
    {"[KankoSound2]", "calling voice", 2, RouteListCapacity - 6, 2},
    {"[Sound]", "line-side sound", 5, RouteListCapacity, 3},
    {"[Tunnel]", "tunnel", 2, RouteListCapacity, 4},
    {"[Station]", "station", 8, RouteListCapacity, 5},
    {"[StopSound]", "stop sound", 1, RouteListCapacity, 1},
    {"[Signal]", "signal", 7, RouteListCapacity, 6},
    {"[Slope]", "slope", 3, RouteListCapacity, 7},
    {"[Sign]", "sign", 3, RouteListCapacity, 8},
    {"[SpeedLimit]", "speed limit", 4, RouteListCapacity, 9},
    {"[SignImageList]", "sign picture", 1, ImageListCapacity, 0},
    {"[OtherImageList]", "board picture", 1, ImageListCapacity, 0},
    {"[SignalImageList]", "signal picture", 1, ImageListCapacity, 0},
    {"[SpeedUnit]", "film speed", 4, RouteListCapacity, 10},
}};

// In the order of RouteSetting; a forgotten key would be empty and match every line, as in Lists.
constexpr std::array<std::string_view, RouteSettingCount> SettingKeys{
    "[LineName]", "[StartPos]", "[FrameRate]", "[Staf]", "[StartTime]", "[Speed_YY]",
    "[Speed_Y]",  "[Speed_YG]", "[Speed_G]",   "[Path]", "[Pre_Time]"};

const ListInfo& info(RouteList list) {
    return Lists[static_cast<std::size_t>(list)];
}

// Has no general body on purpose of the build: a type added to RouteEntry without its own version
// below cannot be linked. A field added to a record must be added to its comparison by hand, or
// entries differing only there count as equal.
template <typename T> bool sameFields(const T& a, const T& b);

template <> bool sameFields(const std::string& a, const std::string& b) {
    return a == b;
}
template <> bool sameFields(const int& a, const int& b) {
    return a == b;
}
template <> bool sameFields(const Kanko& a, const Kanko& b) {
    return a.Text == b.Text && a.File == b.File;
}
template <> bool sameFields(const SoundData& a, const SoundData& b) {
    return a.SoundNo == b.SoundNo && a.StartFrame == b.StartFrame && a.EndFrame == b.EndFrame &&
           a.RefSpeed == b.RefSpeed && a.Mode == b.Mode;
}
template <> bool sameFields(const TunnelData& a, const TunnelData& b) {
    return a.StartFrame == b.StartFrame && a.EndFrame == b.EndFrame;
}
template <> bool sameFields(const StationData& a, const StationData& b) {
    return a.Name == b.Name && a.StopType == b.StopType && a.StartFrame == b.StartFrame &&
           a.EndFrame == b.EndFrame && a.SoundNo == b.SoundNo && a.AnnounceTime == b.AnnounceTime &&
           a.DepartTime == b.DepartTime && a.NextStopDistance == b.NextStopDistance;
}
// Aspect is left out, as it is not in the file: signals that differ only in it are equal.
template <> bool sameFields(const SignalData& a, const SignalData& b) {
    return a.Control == b.Control && a.Name == b.Name && a.Kind == b.Kind &&
           a.VisibleFrom == b.VisibleFrom && a.Position == b.Position &&
           a.FixedAspect == b.FixedAspect && a.FixedUntil == b.FixedUntil;
}
template <> bool sameFields(const SlopeData& a, const SlopeData& b) {
    return a.StartFrame == b.StartFrame && a.EndFrame == b.EndFrame && a.Gradient == b.Gradient;
}
template <> bool sameFields(const SignData& a, const SignData& b) {
    return a.StartFrame == b.StartFrame && a.EndFrame == b.EndFrame && a.ImageNo == b.ImageNo;
}
template <> bool sameFields(const SpeedLimitData& a, const SpeedLimitData& b) {
    return a.Limit == b.Limit && a.WarnFrame == b.WarnFrame && a.StartFrame == b.StartFrame &&
           a.EndFrame == b.EndFrame;
}
template <> bool sameFields(const Speed_UnitData& a, const Speed_UnitData& b) {
    return a.StartFrame == b.StartFrame && a.EndFrame == b.EndFrame &&
           a.StartSpeed == b.StartSpeed && a.EndSpeed == b.EndSpeed;
}

// True when the program, testing keys against this line, would take it for one.
bool looksLikeKey(std::string_view line) {
    for (const ListInfo& l : Lists) {
        // "[Sound]" counts only as the whole line, the other keys already as its beginning:
        // "[Station]abc" is taken for a key, "[Sound]abc" is not.
        bool alone = l.key == "[Sound]";
        if (alone ? line == l.key : line.substr(0, l.key.size()) == l.key) {
            return true;
        }
    }
    for (std::string_view k : SettingKeys) {
        if (line.substr(0, k.size()) == k) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> lineProblem(std::string_view line) {
    // 0x1A is the end-of-file mark of old DOS text files, so it is refused along with the line
    // ends.
    if (line.find_first_of("\r\n\x1A") != std::string_view::npos) {
        return "A text may not hold a line end";
    }
    // The limit is the reader's own; a line of exactly MaxLineBytes still passes.
    if (line.size() > TextReader::MaxLineBytes) {
        return "The text is too long";
    }
    return std::nullopt;
}

} // namespace

std::string_view routeListKey(RouteList list) {
    return info(list).key;
}

std::string_view routeListName(RouteList list) {
    return info(list).name;
}

int routeListLinesPerEntry(RouteList list) {
    return info(list).linesPerEntry;
}

int routeListCapacity(RouteList list) {
    return info(list).capacity;
}

bool fitsList(RouteList list, const RouteEntry& entry) {
    return entry.index() == info(list).alternative;
}

RouteEntry emptyEntry(RouteList list) {
    // The cases are positions in RouteEntry and must follow its order; the default serves position
    // 0, the text.
    switch (info(list).alternative) {
    case 1:
        return 0;
    case 2:
        return Kanko{};
    case 3:
        return SoundData{};
    case 4:
        return TunnelData{};
    case 5:
        return StationData{};
    case 6:
        return SignalData{};
    case 7:
        return SlopeData{};
    case 8:
        return SignData{};
    case 9:
        return SpeedLimitData{};
    case 10:
        return Speed_UnitData{};
    default:
        return std::string{};
    }
}

bool sameEntry(const RouteEntry& a, const RouteEntry& b) {
    // Must come first: std::get below throws when b holds another type than a.
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return sameFields<T>(x, std::get<T>(b));
        },
        a);
}

std::optional<std::string> entryProblem(RouteList list, const RouteEntry& entry) {
    // Tested before entryLines, so that lines are only made from an entry of the list's own type.
    if (!fitsList(list, entry)) {
        return "The entry is not one of this list";
    }
    std::vector<std::string> lines = entryLines(list, entry);
    // Line ends and length are checked on every line of the entry, the key and "#" tests below
    // only on its first.
    for (const std::string& line : lines) {
        if (auto p = lineProblem(line)) {
            return p;
        }
    }
    // The six voices are read line by line; every other list ends at a line beginning with "#".
    if (list == RouteList::KankoSound1) {
        // A first line "#1.wav" is fine among the six voices, but "[Station].wav" is not; in the
        // other lists it is the "#" that is refused.
        if (looksLikeKey(lines.front())) {
            return "The file name would be read as a key";
        }
    } else if (!lines.front().empty() && lines.front()[0] == '#') {
        return "A text may not begin with \"#\" here: the list would end at it";
    }
    return std::nullopt;
}

std::optional<std::string> settingProblem(RouteSetting setting, std::string_view value) {
    if (auto p = lineProblem(value)) {
        return p;
    }
    if (isIntegerSetting(setting)) {
        try {
            // toInteger wants a reader beside the text. There is no file here, so an empty one is
            // passed, and the error it throws is replaced by a fixed message.
            TextReader at({}, {});
            toInteger(std::string(value), at);
        } catch (const DataError&) {
            return "Not a whole number";
        }
    } else if (looksLikeKey(value)) {
        return "The text would be read as a key";
    }
    return std::nullopt;
}

std::string_view routeSettingKey(RouteSetting setting) {
    return SettingKeys[static_cast<std::size_t>(setting)];
}

// The text settings are listed by name, so a setting added to the enum counts as an integer until
// it is named here.
bool isIntegerSetting(RouteSetting setting) {
    switch (setting) {
    case RouteSetting::LineName:
    case RouteSetting::Staf:
    case RouteSetting::Path:
        return false;
    default:
        return true;
    }
}

} // namespace evo
