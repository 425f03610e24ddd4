#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/RouteEntry.h"

namespace evo {

// How a field of an entry is shown and typed in the inspector.
enum class FieldUnit {
    Text,        // bytes as in the file (Shift-JIS); the window converts for display
    FileName,    // a file of the scenario folder, bytes as in the file
    Integer,     // a plain number or code
    Frame,       // a video frame number, 0 or more
    Ticks,       // time of day: shown and typed as hh:mm:ss (hh:mm:ss.ss for parts of seconds)
    Centimetres, // a distance: shown and typed in metres (m), stored in centimetres
    Kmh,         // a speed in km/h, 0 or more
    PerMille,    // a gradient in per mille (‰), decimal, positive uphill
};

struct EntryField {
    const char* name; // the field's name as in the file's record (StartFrame, Limit...)
    FieldUnit unit;
    const char* unitText; // "frame", "km/h", "m", "‰", "hh:mm:ss" or ""
    int min;              // the values an integer, frame or speed field takes (codes: their range)
    int max;
};

// The fields of a list's entries, in the file's order (a slope's gradient first).
std::span<const EntryField> entryFields(RouteList list);

// What a code field's value means in words (a signal's control, kind and fixed aspect, a
// station's stop type), "" for other fields and for values with no meaning.
std::string codeMeaning(RouteList list, int field, int value);

// A field's value in its unit, e.g. "07:32:10", "1234.50", "12.5".
std::string fieldText(RouteList list, const RouteEntry& entry, int field);
// Parses `text` typed for a field into `entry`. On failure returns the message to show (in
// English, naming the unit expected) and leaves `entry` as it was.
std::optional<std::string> setFieldText(RouteList list, RouteEntry& entry, int field,
                                        std::string_view text);

// The frames an entry stands on, for the timeline: a span from one frame field to another
// (equal fields for a point). Stations: the platform window; signals: VisibleFrom to Position;
// speed limits: the warning span WarnFrame to StartFrame and the limit StartFrame to EndFrame;
// stop sounds: a point; the file lists: none.
struct FrameSpan {
    int startField;
    int endField;
};
std::span<const FrameSpan> frameSpans(RouteList list);
// True for lists that stand on frames (a lane of the timeline).
inline bool isFrameList(RouteList list) {
    return !frameSpans(list).empty();
}

// A frame field's value, and setting one (a dragged edge).
int frameOf(RouteList list, const RouteEntry& entry, int field);
void setFrame(RouteList list, RouteEntry& entry, int field, int frame);
// Moves every frame field of the entry by `delta` frames (a dragged span); none goes below 0.
void moveFrames(RouteList list, RouteEntry& entry, int delta);

// A new entry of the list at `frame`, with spans of a sensible width for a video of
// `frameRate` frames per second (a platform window of 10 s, a limit of 30 s...).
RouteEntry newEntryAt(RouteList list, int frame, int frameRate);
// A new entry fitted to its place: every frame within the video (0 to `lastFrame`) and, in the
// lists whose entries follow one another (stations, slopes, tunnels, film speeds, speed limits),
// after the entry that begins before `frame` (where it is added) and before the next one.
// Nothing when `frame` has no room: it lies beyond the video or inside a neighbour.
std::optional<RouteEntry> fitNewEntry(RouteList list, RouteEntry entry,
                                      const std::vector<RouteEntry>& entries, int frame,
                                      int lastFrame);

// The index at which `entry` keeps a list ordered by its first frame (after entries at the
// same frame); the end for the file lists.
int orderedIndex(RouteList list, const std::vector<RouteEntry>& entries, const RouteEntry& entry);

} // namespace evo
