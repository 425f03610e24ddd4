#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace evo {

// One logged position of a GPS track, as the track readers give it.
struct TrackPoint {
    double time = 0;      // seconds since 1970-01-01 00:00 UTC
    double latitude = 0;  // degrees north, WGS 84
    double longitude = 0; // degrees east
    double elevation = std::numeric_limits<double>::quiet_NaN(); // metres; NaN: none logged
    int line = 0; // the line of the file where the point stands
};

// A whole track: points in time order (equal times merged by the reader).
struct Track {
    std::string fileName;
    std::vector<TrackPoint> points;
    int skipped = 0; // sentences or points the reader left out (no fix, bad checksum)
};

// Bounds of a track file, like those of the data files.
constexpr long long MaxTrackFileBytes = 256LL * 1024 * 1024;
constexpr int MaxTrackPoints = 2'000'000;
struct TrackLimits {
    long long maxBytes = MaxTrackFileBytes;
    int maxPoints = MaxTrackPoints;
};

// Distances on the ellipsoid; the track reader's geodesy library implements it.
class Geodesy {
public:
    virtual ~Geodesy() = default;
    // Shortest distance in metres between two points given in degrees.
    virtual double distance(double lat1, double lon1, double lat2, double lon2) const = 0;
};

} // namespace evo
