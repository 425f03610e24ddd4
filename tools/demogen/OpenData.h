#pragma once

#include <string>

#include "Route.h"

namespace demogen {

struct OpenDataOptions {
    double lateSeconds = 30;     // the track starts this long after the video
    double driftPerSecond = 0.3; // metres: the random walk of the track's heights
};

// Writes the open data of a route as public sources would give it, from the route's own truth,
// into `folder`: dem.tif (a GeoTIFF of the ground, with hills over the tunnels and valleys
// under the bridges), gtfs/ and gtfs.zip (the stopping stations with their times, a later trip
// and the trip the other way), line.osm (the line's ways with maxspeed, tunnel and bridge tags,
// stations and halts, level crossings, signals, and another railway's line beside it),
// track.gpx (the camera's track, starting late, no fix in the tunnels, its heights drifting),
// sync.txt (a FRAME=TIME pair for the import) and offground.txt (the frames of tunnels and
// bridges, a line each: first, last, kind).
void writeOpenData(const std::string& folder, const Route& r, const OpenDataOptions& options);

} // namespace demogen
