#pragma once

#include <string>
#include <vector>

#include "Route.h"

namespace demogen {

// Writes the GPS track that the route video's camera would have logged: one point a second
// (GPX 1.1), its position following the film speed and the curves of the route, its elevation
// the gradients, each with a few metres of noise. Frame f was filmed at the route's start time
// plus (f - StartPos) / 30 s on 1 May 2026 (UTC). Written to track/PREFIX.gpx.
void writeTrack(const std::string& root, const Route& r);

// The track time (ISO 8601) at which frame `frame` was filmed: a sync pair for the import.
std::string trackTimeOfFrame(const Route& r, int frame);

// The camera's true place at each frame (and one past the last): degrees and metres.
struct TruePath {
    std::vector<double> lat, lon, ele;
};
TruePath truePath(const Route& r);
// Seconds since 1970 at which frame `frame` was filmed, and such a time in ISO 8601.
double trackSeconds(const Route& r, double frame);
std::string isoTime(double t);

// How a track deviates from the demo's own: it starts late, and its heights drift.
struct TrackNoise {
    double lateSeconds = 0;
    double driftPerSecond = 0; // metres: the step of the heights' random walk
    bool tunnelsBlind = false; // no fix inside the route's tunnels, as a phone loses it there
};
void writeTrackFile(const std::string& path, const Route& r, const TrackNoise& how);

} // namespace demogen
