#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "studio/GeoPoint.h"
#include "studio/TrackFit.h"

namespace evo {

// The fitted track as a line of frames, for placing things found by their position: the
// sampled positions of the covered frames in local metres (east, north) around their middle.
class TrackPath {
public:
    explicit TrackPath(const TrackFit& fit);

    struct Nearest {
        double frame = 0;           // the frame where the track passes nearest
        double distance = 0;        // metres from the track there
        double east = 0, north = 0; // the track's direction there (unit vector)
    };
    // The nearest place of the track to a position, or nothing when the track has no positions.
    std::optional<Nearest> nearest(double latitude, double longitude) const;
    // The track's direction at a frame of the covered part (distance 0).
    std::optional<Nearest> at(double frame) const;

    // The position in local metres and the direction at a frame between firstFrame() and
    // lastFrame().
    struct Place {
        double east = 0, north = 0;       // metres
        double dirEast = 0, dirNorth = 0; // unit vector
    };
    std::optional<Place> local(double frame) const;
    // The position (degrees) at a frame between firstFrame() and lastFrame().
    std::optional<GeoPoint> position(double frame) const;
    // Adds positions (local metres) for frames before the first or after the last, such as
    // those found along the railway's ways where the track has no points.
    void extend(const std::vector<double>& frames, const std::vector<double>& east,
                const std::vector<double>& north);

    // Local metres of a position, and back.
    void toLocal(double latitude, double longitude, double& east, double& north) const;
    GeoPoint fromLocal(double east, double north) const;
    bool empty() const { return frames_.size() < 2; }
    int firstFrame() const {
        return frames_.empty() ? 0 : static_cast<int>(std::ceil(frames_.front()));
    }
    int lastFrame() const {
        return frames_.empty() ? 0 : static_cast<int>(std::floor(frames_.back()));
    }

private:
    double lat0_ = 0, lon0_ = 0, east_ = 1, north_ = 1; // metres per degree
    std::vector<double> frames_, x_, y_;
};

// The first frame at which the track has run `metres` (frameMetres), clamped to the video.
int frameAtDistance(const TrackFit& fit, double metres);

} // namespace evo
