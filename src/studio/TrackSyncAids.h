#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/RouteFile.h"
#include "studio/Track.h"
#include "studio/TrackFit.h"

namespace evo {

// Helpers for tying the video to a GPS track by hand: where the logging train stood, the time
// typed for a frame, and the film speed a fit gives at a frame.

// A run of track points where the train stood still: points `first` to `last`.
struct TrackStand {
    int first = 0;
    int last = 0;
    double firstTime = 0; // seconds since 1970 UTC
    double lastTime = 0;
    // The middle of the standstill: the time to tie a frame of the standing video to, since
    // every point of the stand lies at the same place.
    double middleTime() const { return (firstTime + lastTime) / 2; }
};

// The standstills of at least `minSeconds`, in time order. A point stands when the train
// covers less than a walking pace (with room for the fix's noise) over a few seconds around it.
std::vector<TrackStand> trackStands(const Track& track, const Geodesy& geodesy,
                                    double minSeconds = 4);

// The first guess of the track time of a video's first frame, before the user ties one: the
// time the video says it was recorded (`recorded`, seconds since 1970; 0 for none) when the
// video then overlaps the track at all (a phone's log often starts after its clip, or stops
// before it), or else the track's first point.
double firstSyncTime(const Track& track, double recorded, double videoSeconds);

// A time typed for the sync: "hh:mm:ss", "hh:mm:ss.s" (the day nearest `near`) or
// "yyyy-mm-dd hh:mm:ss[.s]" (optionally with "T" between), in UTC or with "Z", " UTC" or an
// ISO 8601 offset after ("+09:00", "+0900", "+09", "-05:30"), the forms --sync takes. Seconds
// since 1970; nothing when the text is no such time. `offset`, when given, gets the offset typed
// (seconds ahead of UTC; 0 for UTC).
std::optional<double> parseSyncTime(std::string_view text, double near, int* offset = nullptr);
// "hh:mm:ss.s" of a time in seconds since 1970, to a tenth of a second: in UTC, or `offset`
// seconds ahead of it with the offset after ("23:31:30.0+09:00").
std::string syncTimeText(double seconds, int offset = 0);

// Whether the track's points give a frame: inside the frames it covers, in a gap of it (a tunnel,
// bridged from either side), or outside them (before its first point or after its last, where
// film speeds are only carried).
enum class FrameCover { Covered, Gap, Outside };
FrameCover frameCover(const TrackFit& fit, int frame);

// The film speed (km/h) that the stretches give at `frame` (the last stretch that holds it),
// or nothing outside all of them.
std::optional<double> filmSpeedAt(const std::vector<Speed_UnitData>& units, int frame);

} // namespace evo
