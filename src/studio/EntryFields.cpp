/*
 * Shows and changes the entries of a route's lists by field number. Constant tables describe the
 * fields of each list, and fieldOf turns a number into a pointer to the matching member. Text goes
 * out through fieldText and comes back through setFieldText, which edits a copy and stores it only
 * when parsing, range and the check of the whole entry pass. The frame functions use the same
 * numbers through frameSpans: newEntryAt builds an entry, fitNewEntry squeezes it between its
 * neighbours, orderedIndex finds its place and moveFrames shifts it. The tables, fieldOf,
 * frameSpans and codeMeaning must therefore agree on the order of fields.
 */
#include "studio/EntryFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/DataError.h"
#include "common/Texts.h"
#include "data/TextFile.h"
#include "studio/EntryText.h"

namespace evo {

namespace {

// As a field's maximum this means "no upper limit": rangeMessage then says "or more". It is also
// the bound that keeps wider values inside an int.
constexpr int IntMax = std::numeric_limits<int>::max();

// Each row gives name, unit, unit text, minimum and maximum. The two limits are compared only for
// fields typed as plain whole numbers; texts, gradients, times and distances have their own checks
// in setFieldText, so their limits here have no effect there.
constexpr EntryField file{"File", FieldUnit::FileName, "", 0, 0};
constexpr EntryField startFrame{"StartFrame", FieldUnit::Frame, "frame", 0, IntMax};

constexpr std::array<EntryField, 1> FileFields{file};
constexpr std::array<EntryField, 2> KankoFields{{{"Text", FieldUnit::Text, "", 0, 0}, file}};
// A field's position in its array is its field number everywhere below. Inserting or moving a row
// also means changing fieldOf, the spans and, for stations and signals, codeMeaning.
constexpr std::array<EntryField, 5> SoundFields{{
    {"SoundNo", FieldUnit::Integer, "", 0, 499},
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
    {"RefSpeed", FieldUnit::Kmh, "km/h", 0, 10000},
    {"Mode", FieldUnit::Integer, "", 0, IntMax},
}};
constexpr std::array<EntryField, 2> TunnelFields{{
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
}};
constexpr std::array<EntryField, 8> StationFields{{
    {"Name", FieldUnit::Text, "", 0, 0},
    {"StopType", FieldUnit::Integer, "", 0, 2},
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
    {"SoundNo", FieldUnit::Integer, "", 0, 499},
    {"AnnounceTime", FieldUnit::Ticks, "hh:mm:ss", 0, IntMax},
    {"DepartTime", FieldUnit::Ticks, "hh:mm:ss", 0, IntMax},
    {"NextStopDistance", FieldUnit::Centimetres, "m", 0, IntMax},
}};
constexpr std::array<EntryField, 1> StopSoundFields{
    {{"Frame", FieldUnit::Frame, "frame", 0, IntMax}}};
constexpr std::array<EntryField, 7> SignalFields{{
    {"Control", FieldUnit::Integer, "", 0, 2},
    {"Name", FieldUnit::Text, "", 0, 0},
    {"Kind", FieldUnit::Integer, "", 0, 5},
    {"VisibleFrom", FieldUnit::Frame, "frame", 0, IntMax},
    {"Position", FieldUnit::Frame, "frame", 0, IntMax},
    {"FixedAspect", FieldUnit::Integer, "", 0, 4},
    {"FixedUntil", FieldUnit::Ticks, "hh:mm:ss", 0, IntMax},
}};
// The gradient's 0, 0 is not its range; setFieldText accepts -1000 to 1000 per mille.
constexpr std::array<EntryField, 3> SlopeFields{{
    {"Gradient", FieldUnit::PerMille, "‰", 0, 0},
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
}};
constexpr std::array<EntryField, 3> SignFields{{
    {"ImageNo", FieldUnit::Integer, "", 0, IntMax},
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
}};
constexpr std::array<EntryField, 4> SpeedLimitFields{{
    {"Limit", FieldUnit::Kmh, "km/h", 15, 120},
    {"WarnFrame", FieldUnit::Frame, "frame", 0, IntMax},
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
}};
constexpr std::array<EntryField, 4> SpeedUnitFields{{
    startFrame,
    {"EndFrame", FieldUnit::Frame, "frame", 0, IntMax},
    {"StartSpeed", FieldUnit::Kmh, "km/h", 0, 1000},
    {"EndSpeed", FieldUnit::Kmh, "km/h", 0, 1000},
}};

// Pairs of field numbers, not frames: Span12 says that field 1 holds the first frame and field 2
// the last, as in a sound's StartFrame and EndFrame.
constexpr std::array<FrameSpan, 1> Span01{{{0, 1}}};
constexpr std::array<FrameSpan, 1> Span12{{{1, 2}}};
constexpr std::array<FrameSpan, 1> Span23{{{2, 3}}};
constexpr std::array<FrameSpan, 1> Span34{{{3, 4}}};
// A single frame is a span whose two ends are the same field, so code that walks the spans meets
// that field twice.
constexpr std::array<FrameSpan, 1> Point0{{{0, 0}}};
// The warning stretch runs from WarnFrame to StartFrame and the limit itself from StartFrame to
// EndFrame; both spans share field 2.
constexpr std::array<FrameSpan, 2> LimitSpans{{{1, 2}, {2, 3}}};

// A field of an entry: an integer, a text or a gradient.
struct FieldRef {
    // fieldOf sets one of the three pointers and leaves the others null; callers tell the kind of
    // field by which one is set. The pointer aims into the entry and is good only as long as that
    // entry lives and keeps its type.
    int* i = nullptr;
    std::string* s = nullptr;
    Fixed4* g = nullptr;
};

// Picks the member by the type the entry holds, not by a list. The number is not checked here, so
// callers first run validField and fitsList; an index past one of the small arrays would read
// outside it.
FieldRef fieldOf(RouteEntry& entry, int field) {
    return std::visit(
        [field](auto& e) -> FieldRef {
            using T = std::decay_t<decltype(e)>;
            // A plain file name and a plain frame number are entries with one field, so the number
            // does not matter for these two types.
            if constexpr (std::is_same_v<T, std::string>) {
                return {nullptr, &e, nullptr};
            } else if constexpr (std::is_same_v<T, int>) {
                return {&e, nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, Kanko>) {
                return {nullptr, field == 0 ? &e.Text : &e.File, nullptr};
            } else if constexpr (std::is_same_v<T, SoundData>) {
                std::array<int*, 5> f{&e.SoundNo, &e.StartFrame, &e.EndFrame, &e.RefSpeed, &e.Mode};
                return {f[static_cast<std::size_t>(field)], nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, TunnelData>) {
                return {field == 0 ? &e.StartFrame : &e.EndFrame, nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, StationData>) {
                if (field == 0) {
                    return {nullptr, &e.Name, nullptr};
                }
                // The null in slot 0 stands for Name, which was returned above; it keeps the other
                // members at their own field numbers.
                std::array<int*, 8> f{nullptr,       &e.StopType,        &e.StartFrame,
                                      &e.EndFrame,   &e.SoundNo,         &e.AnnounceTime,
                                      &e.DepartTime, &e.NextStopDistance};
                return {f[static_cast<std::size_t>(field)], nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, SignalData>) {
                if (field == 1) {
                    return {nullptr, &e.Name, nullptr};
                }
                // Slot 1 is Name, again handled before the array is used.
                std::array<int*, 7> f{&e.Control,  nullptr,        &e.Kind,      &e.VisibleFrom,
                                      &e.Position, &e.FixedAspect, &e.FixedUntil};
                return {f[static_cast<std::size_t>(field)], nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, SlopeData>) {
                if (field == 0) {
                    return {nullptr, nullptr, &e.Gradient};
                }
                return {field == 1 ? &e.StartFrame : &e.EndFrame, nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, SignData>) {
                std::array<int*, 3> f{&e.ImageNo, &e.StartFrame, &e.EndFrame};
                return {f[static_cast<std::size_t>(field)], nullptr, nullptr};
            } else if constexpr (std::is_same_v<T, SpeedLimitData>) {
                std::array<int*, 4> f{&e.Limit, &e.WarnFrame, &e.StartFrame, &e.EndFrame};
                return {f[static_cast<std::size_t>(field)], nullptr, nullptr};
            } else {
                // The remaining type is the speed unit. A new entry type without its own branch
                // would land here, and would fail to compile unless it had these four members.
                std::array<int*, 4> f{&e.StartFrame, &e.EndFrame, &e.StartSpeed, &e.EndSpeed};
                return {f[static_cast<std::size_t>(field)], nullptr, nullptr};
            }
        },
        entry);
}

bool validField(RouteList list, int field) {
    return field >= 0 && field < static_cast<int>(entryFields(list).size());
}

// Writes ticks of 1/30 s as a time, with hundredths only when the time is not a whole second: 1860
// gives "00:01:02" and 1875 gives "00:01:02.50". Hours are not wrapped at 24.
std::string ticksText(int ticks) {
    // Widened first, so that negating the lowest int cannot overflow.
    long long t = ticks;
    std::string sign;
    if (t < 0) {
        sign = "-";
        t = -t;
    }
    long long seconds = t / 30;
    long long rest = t % 30;
    char buf[64];
    if (rest == 0) {
        std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", sign.c_str(), seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    } else {
        // Hundredths of a second: 1/30 s rounds back to the same tick.
        long long hundredths = (rest * 100 + 15) / 30;
        std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld.%02lld", sign.c_str(),
                      seconds / 3600, seconds / 60 % 60, seconds % 60, hundredths);
    }
    return buf;
}

// Takes the text only when all of it is one number that fits and is not negative. Trailing
// characters, an empty text and an overflow are refused.
bool parseWhole(std::string_view s, long long& out) {
    if (s.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// "hh:mm:ss", "hh:mm:ss.ss" or "hh:mm" as ticks.
std::optional<long long> parseTicks(std::string_view text) {
    std::array<long long, 3> parts{0, 0, 0};
    std::size_t n = 0;
    std::string_view fraction;
    std::string_view rest = text;
    while (true) {
        std::size_t colon = rest.find(':');
        std::string_view part = rest.substr(0, colon);
        // A fraction is looked for only in the third part, so a point in the hours or minutes
        // makes parseWhole fail.
        if (n == 2) {
            std::size_t dot = part.find('.');
            if (dot != std::string_view::npos) {
                fraction = part.substr(dot + 1);
                part = part.substr(0, dot);
                if (fraction.empty() || fraction.size() > 2 ||
                    fraction.find_first_not_of("0123456789") != std::string_view::npos) {
                    return std::nullopt;
                }
            }
        }
        // The count is tested first, which keeps a fourth part from being written past the array.
        if (n >= 3 || !parseWhole(part, parts[n])) {
            return std::nullopt;
        }
        ++n;
        if (colon == std::string_view::npos) {
            break;
        }
        rest = rest.substr(colon + 1);
    }
    // At least hours and minutes are needed; missing seconds stay 0. Hours have no limit of their
    // own here, so the caller checks the total against the int range.
    if (n < 2 || parts[1] > 59 || parts[2] > 59) {
        return std::nullopt;
    }
    long long hundredths = 0;
    if (!fraction.empty()) {
        parseWhole(fraction, hundredths);
        // One digit means tenths: ".5" is 50 hundredths, the same as ".50".
        if (fraction.size() == 1) {
            hundredths *= 10;
        }
    }
    long long seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    // Rounds to the nearest tick: "00:01:02.5" is 62 * 30 + (1500 + 50) / 100 = 1875.
    return seconds * 30 + (hundredths * 30 + 50) / 100;
}

// Uses the number reader of the data files, so a typed decimal follows the same rules. That reader
// needs a text position, for which an empty one is made, and its DataError becomes an empty
// result.
std::optional<long double> parseDecimal(std::string_view text) {
    try {
        TextReader at({}, {});
        return toExtended(std::string(text), at);
    } catch (const DataError&) {
        return std::nullopt;
    }
}

std::string rangeMessage(const EntryField& f) {
    std::string unit = f.unitText[0] != '\0' ? std::string(" ") + f.unitText : std::string();
    // The plain range text would leave out the step of 5, so this field has its own message, the
    // same one setFieldText gives for a value off the step.
    if (std::string_view(f.name) == "Limit") {
        return EVO_TRANSLATE_NOOP(
            "Core", "Limit: a multiple of 5 from 15 to 120 km/h (the limit boards' pictures)");
    }
    if (f.max == IntMax) {
        return std::string(f.name) + ": a whole number of " + std::to_string(f.min) + unit +
               " or more";
    }
    return std::string(f.name) + ": a whole number from " + std::to_string(f.min) + " to " +
           std::to_string(f.max) + unit;
}

} // namespace

// The spans point at constants of this file and stay valid for the whole run. A list without a
// case of its own is described as a single file name.
std::span<const EntryField> entryFields(RouteList list) {
    switch (list) {
    case RouteList::KankoSound2:
        return KankoFields;
    case RouteList::Sound:
        return SoundFields;
    case RouteList::Tunnel:
        return TunnelFields;
    case RouteList::Station:
        return StationFields;
    case RouteList::StopSound:
        return StopSoundFields;
    case RouteList::Signal:
        return SignalFields;
    case RouteList::Slope:
        return SlopeFields;
    case RouteList::Sign:
        return SignFields;
    case RouteList::SpeedLimit:
        return SpeedLimitFields;
    case RouteList::SpeedUnit:
        return SpeedUnitFields;
    default:
        return FileFields;
    }
}

// Explains a numeric code in words; a field without codes, or a value outside its table, gives an
// empty text. The position in each array is the code itself, so the order of the words matters.
std::string codeMeaning(RouteList list, int field, int value) {
    static constexpr std::array<const char*, 3> StopTypes{
        EVO_TRANSLATE_NOOP("Core", "stops"), EVO_TRANSLATE_NOOP("Core", "passes without stopping"),
        EVO_TRANSLATE_NOOP("Core", "stops, doors not opened automatically")};
    static constexpr std::array<const char*, 3> Controls{
        EVO_TRANSLATE_NOOP("Core", "from the train ahead"),
        EVO_TRANSLATE_NOOP("Core", "FixedAspect until FixedUntil, then from the train ahead"),
        EVO_TRANSLATE_NOOP("Core", "always FixedAspect")};
    // The aspects each kind of signal head shows, from the table of display codes.
    static constexpr std::array<const char*, 6> Kinds{
        EVO_TRANSLATE_NOOP("Core", "R, Y, G (YY and YG shown as Y)"),
        EVO_TRANSLATE_NOOP("Core", "R, Y, G (YY shown as R, YG as Y)"),
        EVO_TRANSLATE_NOOP("Core", "R, Y, G (YY shown as R, YG as Y)"),
        EVO_TRANSLATE_NOOP("Core", "R, Y, YG, G (YY shown as R)"),
        EVO_TRANSLATE_NOOP("Core", "R, YY, Y, G (YG shown as Y)"),
        EVO_TRANSLATE_NOOP("Core", "R, YY, Y, YG, G")};
    static constexpr std::array<const char*, 5> Aspects{
        EVO_TRANSLATE_NOOP("Core", "R (stop)"), EVO_TRANSLATE_NOOP("Core", "YY (caution, slow)"),
        EVO_TRANSLATE_NOOP("Core", "Y (caution)"), EVO_TRANSLATE_NOOP("Core", "YG (reduced speed)"),
        EVO_TRANSLATE_NOOP("Core", "G (clear)")};
    auto pick = [value](const auto& words) -> std::string {
        return value >= 0 && value < static_cast<int>(words.size())
                   ? words[static_cast<std::size_t>(value)]
                   : "";
    };
    // The field numbers here and below are positions in StationFields and SignalFields: 1 is
    // StopType, and 0, 2 and 5 are Control, Kind and FixedAspect.
    if (list == RouteList::Station && field == 1) {
        return pick(StopTypes);
    }
    if (list == RouteList::Signal) {
        switch (field) {
        case 0:
            return pick(Controls);
        case 2:
            return pick(Kinds);
        case 5:
            return pick(Aspects);
        default:
            break;
        }
    }
    return {};
}

std::string fieldText(RouteList list, const RouteEntry& entry, int field) {
    if (!validField(list, field) || !fitsList(list, entry)) {
        return {};
    }
    // The cast only lets reading and writing share fieldOf; nothing is written through the pointer
    // here.
    FieldRef ref = fieldOf(const_cast<RouteEntry&>(entry), field);
    if (ref.s != nullptr) {
        return *ref.s;
    }
    if (ref.g != nullptr) {
        return gradientText(*ref.g);
    }
    const EntryField& f = entryFields(list)[static_cast<std::size_t>(field)];
    switch (f.unit) {
    case FieldUnit::Ticks:
        return ticksText(*ref.i);
    case FieldUnit::Centimetres: {
        char buf[32];
        long long cm = *ref.i;
        // The sign is printed apart from the digits, because -50 / 100 is 0 and would lose it: -50
        // cm gives "-0.50".
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cm < 0 ? "-" : "", std::llabs(cm) / 100,
                      std::llabs(cm) % 100);
        return buf;
    }
    default:
        return std::to_string(*ref.i);
    }
}

// Returns nothing on success and a message on failure, and in the second case the caller's entry
// is unchanged.
std::optional<std::string> setFieldText(RouteList list, RouteEntry& entry, int field,
                                        std::string_view typed) {
    if (!validField(list, field) || !fitsList(list, entry)) {
        return std::string("No such field");
    }
    const EntryField& f = entryFields(list)[static_cast<std::size_t>(field)];
    // All edits go to this copy, because entryProblem has to see the new value together with the
    // other fields before it may be kept.
    RouteEntry changed = entry;
    FieldRef ref = fieldOf(changed, field);
    if (ref.s != nullptr) {
        *ref.s = std::string(typed);
    } else if (ref.g != nullptr) {
        // Numbers are trimmed before reading, while a text field above keeps its spaces as typed.
        std::optional<long double> v = parseDecimal(trim(typed));
        if (!v || std::fabs(*v) > 1000) {
            return std::string(f.name) + ": a gradient in per mille from -1000 to 1000";
        }
        *ref.g = Fixed4::fromLD(*v);
    } else {
        std::string_view text = trim(typed);
        long long value = 0;
        if (f.unit == FieldUnit::Ticks) {
            std::optional<long long> t = parseTicks(text);
            if (!t || *t > IntMax) {
                return std::string(f.name) + ": a time of day as hh:mm:ss";
            }
            value = *t;
        } else if (f.unit == FieldUnit::Centimetres) {
            std::optional<long double> m = parseDecimal(text);
            // The product is tested before the conversion below, so the rounded centimetres fit
            // the int they are stored in.
            if (!m || *m < 0 || *m * 100 > IntMax) {
                return std::string(f.name) + ": a distance in metres, 0 or more";
            }
            // Rounded, not cut, because a decimal such as 12.34 times 100 may come out just under
            // 1234.
            value = std::llround(*m * 100);
        } else {
            // The minus is taken off because parseWhole refuses negative numbers. A second one, as
            // in "--5", is still left for it to refuse. The range check that follows decides
            // whether a negative value is allowed.
            bool negative = !text.empty() && text.front() == '-';
            if (!parseWhole(negative ? text.substr(1) : text, value)) {
                return rangeMessage(f);
            }
            value = negative ? -value : value;
            if (value < f.min || value > f.max) {
                return rangeMessage(f);
            }
            // The limit board has a picture for 15, 20, ..., 120 km/h only.
            if (list == RouteList::SpeedLimit && field == 0 && value % 5 != 0) {
                return EVO_TRANSLATE_NOOP(
                    "Core",
                    "Limit: a multiple of 5 from 15 to 120 km/h (the limit boards' pictures)");
            }
        }
        *ref.i = static_cast<int>(value);
    }
    // A value can be within its own range and still not suit the rest of the entry.
    if (auto problem = entryProblem(list, changed)) {
        return std::string(f.name) + ": " + *problem;
    }
    entry = std::move(changed);
    return std::nullopt;
}

// Tells which fields hold frames. An empty result means that the list has no place on the line,
// and the functions below then leave positions alone.
std::span<const FrameSpan> frameSpans(RouteList list) {
    switch (list) {
    case RouteList::Sound:
    case RouteList::Slope:
    case RouteList::Sign:
        return Span12;
    case RouteList::Tunnel:
    case RouteList::SpeedUnit:
        return Span01;
    case RouteList::Station:
        return Span23;
    case RouteList::StopSound:
        return Point0;
    case RouteList::Signal:
        return Span34;
    case RouteList::SpeedLimit:
        return LimitSpans;
    default:
        return {};
    }
}

// Gives 0 for a wrong field and for one that is a text or a gradient, so 0 alone does not prove
// that an entry is at frame 0. The field is not checked to be a frame: any integer field is read.
int frameOf(RouteList list, const RouteEntry& entry, int field) {
    if (!validField(list, field) || !fitsList(list, entry)) {
        return 0;
    }
    FieldRef ref = fieldOf(const_cast<RouteEntry&>(entry), field);
    return ref.i != nullptr ? *ref.i : 0;
}

// Negative frames are stored as 0; a wrong field or one that is not an integer is ignored.
void setFrame(RouteList list, RouteEntry& entry, int field, int frame) {
    if (!validField(list, field) || !fitsList(list, entry)) {
        return;
    }
    FieldRef ref = fieldOf(entry, field);
    if (ref.i != nullptr) {
        *ref.i = std::max(frame, 0);
    }
}

void moveFrames(RouteList list, RouteEntry& entry, int delta) {
    if (!fitsList(list, entry)) {
        return;
    }
    std::vector<int> fields;
    for (const FrameSpan& s : frameSpans(list)) {
        for (int f : {s.startField, s.endField}) {
            // Each field is listed once. Without this test the shared StartFrame of a speed limit
            // and the single frame of a stop sound would be moved twice.
            if (std::find(fields.begin(), fields.end(), f) == fields.end()) {
                fields.push_back(f);
            }
        }
    }
    // The whole span moves as one: it stops where its first frame reaches 0.
    int lowest = IntMax;
    for (int f : fields) {
        lowest = std::min(lowest, frameOf(list, entry, f));
    }
    if (fields.empty()) {
        return;
    }
    // For frames 30 and 80 and a delta of -100 the shift becomes -30, giving 0 and 50, so the
    // length is kept. At the upper end each frame is capped by itself.
    long long d = std::max<long long>(delta, -static_cast<long long>(lowest));
    for (int f : fields) {
        long long v = static_cast<long long>(frameOf(list, entry, f)) + d;
        setFrame(list, entry, f, static_cast<int>(std::min<long long>(v, IntMax)));
    }
}

// Builds a starter entry around `frame`, with lengths given in seconds and turned into frames. A
// rate of 0 or less counts as 30. Fields not set here keep the defaults of their type.
RouteEntry newEntryAt(RouteList list, int frame, int frameRate) {
    const int fr = frameRate > 0 ? frameRate : 30;
    frame = std::max(frame, 0);
    // Cut at the start of the line: at frame 100 and 30 frames a second, 5 seconds before is 0,
    // not -50.
    auto before = [&](int seconds) { return std::max(0, frame - seconds * fr); };
    auto after = [&](int seconds) { return frame + seconds * fr; };
    switch (list) {
    case RouteList::Sound:
        return SoundData{0, frame, after(10), 1, 0};
    case RouteList::Tunnel:
        return TunnelData{frame, after(10)};
    case RouteList::Station: {
        StationData s;
        s.Name = "Station";
        s.StartFrame = before(5);
        s.EndFrame = after(5);
        return s;
    }
    case RouteList::StopSound:
        return frame;
    case RouteList::Signal: {
        SignalData s;
        s.Name = "Signal";
        s.VisibleFrom = before(10);
        s.Position = frame;
        return s;
    }
    case RouteList::Slope: {
        SlopeData s;
        s.StartFrame = frame;
        s.EndFrame = after(30);
        return s;
    }
    case RouteList::Sign:
        return SignData{frame, after(5), 0};
    case RouteList::SpeedLimit:
        return SpeedLimitData{60, before(10), frame, after(30)};
    case RouteList::SpeedUnit:
        return Speed_UnitData{frame, after(30), 60, 60};
    default:
        return emptyEntry(list);
    }
}

// Trims a new entry to the room around `frame`, or returns nothing when the frame is already taken
// or lies outside 0 to `lastFrame`. Lists without frames pass unchanged.
std::optional<RouteEntry> fitNewEntry(RouteList list, RouteEntry entry,
                                      const std::vector<RouteEntry>& entries, int frame,
                                      int lastFrame) {
    auto spans = frameSpans(list);
    if (spans.empty()) {
        return entry;
    }
    const int first = spans.front().startField;
    const int last = spans.back().endField;
    int lo = 0;
    int hi = std::max(lastFrame, 0);
    // Entries of these lists may not overlap here, so the neighbours narrow the room. In the other
    // lists only the ends of the line do.
    const bool sequential = list == RouteList::Station || list == RouteList::Slope ||
                            list == RouteList::Tunnel || list == RouteList::SpeedUnit ||
                            list == RouteList::SpeedLimit;
    if (sequential) {
        // Finds the first entry that starts after `frame`. The search stops there, so the entries
        // must be sorted by their first frame field.
        int index = 0;
        while (index < static_cast<int>(entries.size()) &&
               frameOf(list, entries[static_cast<std::size_t>(index)], first) <= frame) {
            ++index;
        }
        if (index > 0 && index <= static_cast<int>(entries.size())) {
            const RouteEntry& before = entries[static_cast<std::size_t>(index - 1)];
            // The previous entry's last frame counts as taken. With tunnels 100 to 500 and 900 to
            // 1200, a new one at 600 may use 501 to 899, so an end at 900 is pulled back to 899.
            lo = std::max(lo, frameOf(list, before, last) + 1);
        }
        if (index >= 0 && index < static_cast<int>(entries.size())) {
            const RouteEntry& after = entries[static_cast<std::size_t>(index)];
            hi = std::min(hi, frameOf(list, after, first) - 1);
        }
    }
    // Passing this test also proves that lo is not above hi, which std::clamp below requires.
    if (frame < lo || frame > hi) {
        return std::nullopt;
    }
    std::vector<int> fields;
    for (const FrameSpan& s : spans) {
        fields.push_back(s.startField);
        fields.push_back(s.endField);
    }
    for (int f : fields) {
        setFrame(list, entry, f, std::clamp(frameOf(list, entry, f), lo, hi));
    }
    return entry;
}

// Searches from the end for the place that keeps the list sorted by first frame. An entry with an
// equal frame goes after those already there: 300 in 100, 300, 500 gives index 2. Lists without
// frames take new entries at the end.
int orderedIndex(RouteList list, const std::vector<RouteEntry>& entries, const RouteEntry& entry) {
    auto spans = frameSpans(list);
    if (spans.empty()) {
        return static_cast<int>(entries.size());
    }
    const int field = spans.front().startField;
    const int frame = frameOf(list, entry, field);
    int index = static_cast<int>(entries.size());
    while (index > 0 &&
           frameOf(list, entries[static_cast<std::size_t>(index - 1)], field) > frame) {
        --index;
    }
    return index;
}

} // namespace evo
