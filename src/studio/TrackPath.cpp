/*
 * Turns a fitted track into a polyline on a flat plane, in metres east and north of its first
 * positioned frame, so that lookups by frame or by place become plain segment geometry. The
 * constructor fixes the origin and scales, and every later conversion depends on them. Frames, x
 * and y are parallel lists sorted by frame, which the binary searches rely on.
 */
#include "studio/TrackPath.h"

#include <algorithm>
#include <cmath>

namespace evo {

namespace {
constexpr double MetresPerDegree = 111'194.9; // of latitude, on a sphere of the mean radius
}

TrackPath::TrackPath(const TrackFit& fit) {
    // Steps by frameStep but clamps to coveredLast, so the end is sampled even off the grid:
    // frames 0 to 10 in steps of 4 give 0, 4, 8, 10.
    for (double f = fit.coveredFirst;; f += fit.frameStep) {
        f = std::min<double>(f, fit.coveredLast);
        if (auto p = positionAtFrame(fit, f)) {
            if (frames_.empty()) {
                lat0_ = p->first;
                lon0_ = p->second;
                north_ = MetresPerDegree;
                // A degree of longitude shrinks with the cosine of latitude; using the origin's
                // value throughout keeps the plane linear, at the cost of some error far north or
                // south of it.
                east_ = MetresPerDegree * std::cos(lat0_ * M_PI / 180);
            }
            double x = 0, y = 0;
            toLocal(p->first, p->second, x, y);
            frames_.push_back(f);
            x_.push_back(x);
            y_.push_back(y);
        }
        if (f >= fit.coveredLast) {
            break;
        }
    }
}

void TrackPath::toLocal(double latitude, double longitude, double& east, double& north) const {
    double dl = longitude - lon0_;
    // Takes the short way across the 180° meridian: from 179.9 to -179.9 the difference of -359.8
    // becomes 0.2.
    dl -= 360 * std::round(dl / 360);
    east = dl * east_;
    north = (latitude - lat0_) * north_;
}

GeoPoint TrackPath::fromLocal(double east, double north) const {
    double lon = lon0_ + east / east_;
    lon -= 360 * std::round(lon / 360);
    return {lat0_ + north / north_, lon};
}

std::optional<TrackPath::Place> TrackPath::local(double frame) const {
    const auto pos = position(frame);
    const auto dir = at(frame);
    if (!pos || !dir) {
        return std::nullopt;
    }
    Place p;
    toLocal(pos->latitude, pos->longitude, p.east, p.north);
    p.dirEast = dir->east;
    p.dirNorth = dir->north;
    return p;
}

std::optional<GeoPoint> TrackPath::position(double frame) const {
    if (empty() || frame < frames_.front() || frame > frames_.back()) {
        return std::nullopt;
    }
    auto it = std::upper_bound(frames_.begin(), frames_.end(), frame);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - frames_.begin() - 1));
    // At the last frame upper_bound returns the end, so the index is held back to the last segment
    // and i + 1 stays valid.
    i = std::min(i, frames_.size() - 2);
    const double span = frames_[i + 1] - frames_[i];
    const double u = span > 0 ? (frame - frames_[i]) / span : 0;
    return fromLocal(x_[i] + u * (x_[i + 1] - x_[i]), y_[i] + u * (y_[i + 1] - y_[i]));
}

void TrackPath::extend(const std::vector<double>& frames, const std::vector<double>& east,
                       const std::vector<double>& north) {
    for (std::size_t k = 0; k < frames.size(); ++k) {
        auto it = std::lower_bound(frames_.begin(), frames_.end(), frames[k]);
        // A frame already present keeps its old position.
        if (it != frames_.end() && *it == frames[k]) {
            continue;
        }
        // The offset is taken before the insert, which may invalidate the iterator.
        const auto at = it - frames_.begin();
        frames_.insert(it, frames[k]);
        x_.insert(x_.begin() + at, east[k]);
        y_.insert(y_.begin() + at, north[k]);
    }
}

std::optional<TrackPath::Nearest> TrackPath::nearest(double latitude, double longitude) const {
    if (empty()) {
        return std::nullopt;
    }
    double px = 0, py = 0;
    toLocal(latitude, longitude, px, py);
    Nearest best;
    best.distance = INFINITY;
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
        const double dx = x_[i + 1] - x_[i], dy = y_[i + 1] - y_[i];
        const double len2 = dx * dx + dy * dy;
        double u = len2 > 0 ? ((px - x_[i]) * dx + (py - y_[i]) * dy) / len2 : 0;
        // Clamping keeps the foot of the perpendicular on the segment, so beyond its ends the
        // nearer end point counts.
        u = std::clamp(u, 0.0, 1.0);
        const double d = std::hypot(px - x_[i] - u * dx, py - y_[i] - u * dy);
        // On a tie the earlier segment wins.
        if (d < best.distance) {
            best.distance = d;
            best.frame = frames_[i] + u * (frames_[i + 1] - frames_[i]);
            const double len = std::sqrt(len2);
            best.east = len > 0 ? dx / len : 0;
            best.north = len > 0 ? dy / len : 0;
        }
    }
    return best;
}

// Gives the unit direction of travel at a frame, zero where the segment has no length; on a sample
// the segment after it counts, except at the last.
std::optional<TrackPath::Nearest> TrackPath::at(double frame) const {
    if (empty() || frame < frames_.front() || frame > frames_.back()) {
        return std::nullopt;
    }
    auto it = std::upper_bound(frames_.begin(), frames_.end(), frame);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - frames_.begin() - 1));
    i = std::min(i, frames_.size() - 2);
    const double dx = x_[i + 1] - x_[i], dy = y_[i + 1] - y_[i];
    const double len = std::hypot(dx, dy);
    Nearest n;
    n.frame = frame;
    n.east = len > 0 ? dx / len : 0;
    n.north = len > 0 ? dy / len : 0;
    return n;
}

// Needs distances that never decrease. With 0, 5, 5, 9, asking for 5 gives frame 1, the first at a
// standstill, 6 gives 3, and 20 gives the last frame, 3. An empty list gives -1.
int frameAtDistance(const TrackFit& fit, double metres) {
    const auto& m = fit.frameMetres;
    auto it = std::lower_bound(m.begin(), m.end(), metres);
    if (it == m.end()) {
        return static_cast<int>(m.size()) - 1;
    }
    return static_cast<int>(it - m.begin());
}

} // namespace evo
