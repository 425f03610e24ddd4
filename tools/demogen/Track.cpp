/*
 * Turns a route's film speeds, curves and gradients into a GPX track with one fix a second.
 * truePath sums the route up frame by frame on the WGS84 ellipsoid; writeTrackFile then samples
 * that path by time, adds noise and writes the text. timeOfFrame is the one link between frames
 * and clock time, so sync times and track times agree. The route must be fully built first,
 * because its per-frame film and metre values are read here.
 */
#include "Track.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "Text.h"

namespace demogen {
namespace {

constexpr double Fps = 30;
constexpr double Day = 1777593600; // 2026-05-01T00:00:00Z
constexpr double OriginLat = 35.20;
constexpr double OriginLon = 136.90;
constexpr double OriginElevation = 40; // metres
constexpr double PositionNoise = 3.0;  // metres, each axis
constexpr double ElevationNoise = 3.0; // metres

// Route 789 starts at frame 400 at 10:00:00, so frame 0 falls 400 / 30 = 13.33 s earlier, at
// 09:59:46.67.
double timeOfFrame(const Route& r, double frame) {
    return Day + r.startTime / 30.0 + (frame - r.startPos) / Fps;
}

std::string iso(double t) {
    // The fraction is dropped, not rounded: 09:59:46.67 prints as 09:59:46.
    std::time_t whole = static_cast<std::time_t>(std::floor(t));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Gradient (per mille) at frame f as the program applies it inside a stretch; 0 elsewhere.
double gradientAt(const Route& r, int f) {
    for (const Slope& s : r.slopes) {
        if (s.startFrame < f && f < s.endFrame) {
            return s.gradient;
        }
    }
    return 0;
}

double curvatureAt(const Route& r, int f) {
    for (const Curve& c : r.curves) {
        if (c.startFrame <= f && f < c.endFrame) {
            return c.curvature;
        }
    }
    return 0;
}

} // namespace

std::string trackTimeOfFrame(const Route& r, int frame) {
    return iso(timeOfFrame(r, frame));
}

TruePath truePath(const Route& r) {
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    // The true path, frame by frame: heading turned by the curves, height by the gradients.
    TruePath t;
    // One entry more than there are frames, so that i + 1 stays valid for the last frame.
    t.lat.resize(static_cast<std::size_t>(r.frameCount) + 1);
    t.lon.resize(t.lat.size());
    t.ele.resize(t.lat.size());
    t.lat[0] = OriginLat;
    t.lon[0] = OriginLon;
    t.ele[0] = OriginElevation;
    double azimuth = 60; // degrees from north
    for (int f = 0; f < r.frameCount; ++f) {
        const auto i = static_cast<std::size_t>(f);
        const double step = r.metre[i + 1] - r.metre[i];
        // Curvature times metres gives radians: 0.004 at 75 km/h film is 0.004 * 0.694 m, or about
        // 0.16 degrees a frame.
        azimuth += curvatureAt(r, f) * step * 180 / M_PI;
        g.Direct(t.lat[i], t.lon[i], azimuth, step, t.lat[i + 1], t.lon[i + 1]);
        t.ele[i + 1] = t.ele[i] + gradientAt(r, f) / 1000 * step;
    }
    return t;
}

double trackSeconds(const Route& r, double frame) {
    return timeOfFrame(r, frame);
}

std::string isoTime(double t) {
    return iso(t);
}

void writeTrack(const std::string& root, const Route& r) {
    writeTrackFile(outPath(root, "track\\" + r.prefix + ".gpx"), r, TrackNoise{});
}

void writeTrackFile(const std::string& path, const Route& r, const TrackNoise& how) {
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    const TruePath tp = truePath(r);
    const std::vector<double>& lat = tp.lat;
    const std::vector<double>& lon = tp.lon;
    const std::vector<double>& ele = tp.ele;
    // The seed depends only on the route's length, so repeated runs draw the same noise.
    std::mt19937 random(0x5eed + r.frameCount);
    std::normal_distribution<double> noise(0, 1);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"evo_demogen\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                      " <trk>\n  <name>" +
                      r.prefix + "</name>\n  <trkseg>\n";
    // Rounding up puts the fixes on whole seconds as long as lateSeconds is whole, so iso loses
    // nothing.
    const double first = std::ceil(timeOfFrame(r, 0)) + how.lateSeconds;
    const double last = timeOfFrame(r, r.frameCount - 1);
    double drift = 0;
    for (double t = first - 5; t <= last + 5; t += 1) {
        // The frame filmed at t, between two frames linearly; beyond the ends the camera
        // runs on at the film speed of the end frame.
        const double x = (t - timeOfFrame(r, 0)) * Fps;
        const double inside = std::clamp(x, 0.0, r.frameCount - 1.0);
        const auto i = static_cast<std::size_t>(inside);
        const double a = inside - static_cast<double>(i);
        double la = lat[i] + a * (lat[i + 1] - lat[i]);
        double lo = lon[i] + a * (lon[i + 1] - lon[i]);
        // Here a is 0 and the point sits on an end frame. Before the start x - inside is negative,
        // so Direct runs backwards along the heading: x = -140 at 30 km/h gives -38.9 m.
        if (x != inside) {
            const std::size_t k = x < 0 ? 0 : static_cast<std::size_t>(r.frameCount - 1);
            double dist = 0, azi1 = 0, azi2 = 0;
            g.Inverse(lat[k], lon[k], lat[k + 1], lon[k + 1], dist, azi1, azi2);
            g.Direct(la, lo, azi1, (x - inside) * r.film[k] / 108.0, la, lo);
        }
        // A barometric or GPS height wanders: a random walk on top of the noise of each fix.
        if (how.driftPerSecond != 0) { // (the demo's own track draws no extra numbers)
            drift += how.driftPerSecond * noise(random);
        }
        const double e =
            ele[i] + a * (ele[i + 1] - ele[i]) + ElevationNoise * noise(random) + drift;
        const double east = PositionNoise * noise(random);
        const double north = PositionNoise * noise(random);
        g.Direct(la, lo, std::atan2(east, north) * 180 / M_PI, std::hypot(east, north), la, lo);
        // Checked only after the noise is drawn, so a skipped fix still advances the generator and
        // the drift, and later fixes are the same with or without blind tunnels. A tunnel's two
        // boundary frames keep their fix.
        if (how.tunnelsBlind && x == inside) {
            const int f = static_cast<int>(inside);
            if (std::any_of(r.tunnels.begin(), r.tunnels.end(),
                            [&](const Span& s) { return f > s.startFrame && f < s.endFrame; })) {
                continue;
            }
        }
        char buf[256];
        std::snprintf(
            buf, sizeof buf,
            "   <trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.1f</ele><time>%s</time></trkpt>\n", la, lo,
            e, iso(t).c_str());
        out += buf;
    }
    out += "  </trkseg>\n </trk>\n</gpx>\n";
    writeBytes(path, out);
}

} // namespace demogen
