/*
 * Turns a route into a cab-view film by projecting a flat track bed, box-shaped scenery and a
 * skyline onto a 480 by 240 picture. prepare converts frame numbers to metres once, so drawing
 * compares plain distances. For each frame, draw first sets the camera's distance, curvature and
 * horizon row, which the projection helpers read, and then paints sky, ground and objects in that
 * order, or a simpler scene inside a tunnel. The route's metre list must hold frameCount + 1
 * entries.
 */
#include "RouteVideo.h"

#include <algorithm>
#include <cmath>

#include "AviWriter.h"
#include "Text.h"

namespace demogen {
namespace {

constexpr int W = 480;
constexpr int H = 240;
constexpr double Focal = 300.0;   // pixels per unit of depth ratio
constexpr double EyeHeight = 2.6; // metres above the rails
constexpr double FarCut = 600.0;  // metres: nothing is drawn beyond

const Yuv Sky = yuvOf(150, 190, 235);
const Yuv SkyHigh = yuvOf(95, 145, 215);
const Yuv Hill = yuvOf(80, 110, 85);
const Yuv Grass = yuvOf(95, 140, 60);
const Yuv Grass2 = yuvOf(85, 125, 55);
const Yuv Ballast = yuvOf(125, 118, 110);
const Yuv Sleeper = yuvOf(70, 55, 45);
const Yuv Rail = yuvOf(215, 215, 220);
const Yuv Platform = yuvOf(185, 180, 170);
const Yuv Edge = yuvOf(240, 210, 40);
const Yuv Water = yuvOf(60, 95, 150);
const Yuv Road = yuvOf(90, 90, 95);
const Yuv Pole = yuvOf(150, 150, 140);
const Yuv Dark = yuvOf(12, 12, 14);
const Yuv TunnelWall = yuvOf(30, 28, 26);
const Yuv Lamp = yuvOf(255, 220, 120);
const Yuv SignalHead = yuvOf(25, 25, 25);
const Yuv Portal = yuvOf(105, 100, 92);

struct Range {
    double a, b; // metres
    bool has(double z) const { return z >= a && z <= b; }
};

// Everything placed along the line, in metres, prepared once per route.
struct World {
    std::vector<Range> tunnels, bridges, platforms;
    std::vector<int> platformSide; // +1 right, -1 left
    std::vector<double> crossings, signals;
    std::vector<double> curveAt;      // curvature per frame
    std::vector<double> heading;      // accumulated heading per frame (radians)
    std::vector<double> slopeAt;      // gradient per frame
    std::vector<unsigned char> hills; // skyline height per column of a 2048-wide panorama
};

// Clamping lets a feature start before the film or end after it. frameCount itself is a valid
// index because metre has one entry more than there are frames.
double metreOf(const Route& r, int frame) {
    frame = std::clamp(frame, 0, r.frameCount);
    return r.metre[static_cast<std::size_t>(frame)];
}

World prepare(const Route& r) {
    World w;
    for (const Span& t : r.tunnels) {
        w.tunnels.push_back({metreOf(r, t.startFrame), metreOf(r, t.endFrame)});
    }
    for (const Span& b : r.bridges) {
        w.bridges.push_back({metreOf(r, b.startFrame), metreOf(r, b.endFrame)});
    }
    // Platforms alternate sides, starting on the right. Each station takes a turn, even one whose
    // platform is not painted, so platforms, platformSide and the route's stations share one
    // index.
    int side = 1;
    for (const Station& s : r.stations) {
        // The platform reaches back a train's length from the stop window's far end.
        w.platforms.push_back({metreOf(r, s.endFrame) - 130.0, metreOf(r, s.endFrame) + 15.0});
        w.platformSide.push_back(side);
        side = -side;
    }
    for (int c : r.crossings) {
        w.crossings.push_back(metreOf(r, c));
    }
    for (const Signal& g : r.signals) {
        w.signals.push_back(metreOf(r, g.position));
    }
    const std::size_t n = static_cast<std::size_t>(r.frameCount) + 1;
    w.curveAt.assign(n, 0.0);
    w.slopeAt.assign(n, 0.0);
    for (const Curve& c : r.curves) {
        // Transition curves: the curvature grows over the first and last 150 frames.
        for (int f = c.startFrame; f <= c.endFrame && f < r.frameCount; ++f) {
            // Halfway into the transition, 75 frames in, half the curvature applies. A curve
            // shorter than 300 frames stays below its full value: one of 200 frames peaks at 100 /
            // 150, about 0.67. Where curves overlap, the later entry wins.
            const double ease =
                std::min({1.0, (f - c.startFrame) / 150.0, (c.endFrame - f) / 150.0});
            w.curveAt[static_cast<std::size_t>(f)] = c.curvature * ease;
        }
    }
    for (const Slope& s : r.slopes) {
        for (int f = s.startFrame; f <= s.endFrame && f < r.frameCount; ++f) {
            w.slopeAt[static_cast<std::size_t>(f)] = s.gradient;
        }
    }
    w.heading.assign(n, 0.0);
    for (std::size_t f = 1; f < n; ++f) {
        // Curvature times distance is an angle: 0.002 per metre over 10 m adds 0.02 radians.
        // Working from distance keeps the heading still while the train stands.
        w.heading[f] = w.heading[f - 1] + w.curveAt[f - 1] * (r.metre[f] - r.metre[f - 1]);
    }
    // A skyline of overlapping ridges, from a fixed formula.
    w.hills.resize(2048);
    for (int x = 0; x < 2048; ++x) {
        // The sines make 3, 7 and 19 whole turns over the panorama, so its last column joins the
        // first without a step. The sum lies between -3 and 31, so with the floor of 2 it fits a
        // byte.
        const double a = x * 2 * 3.14159265358979 / 2048;
        const double h =
            14 + 8 * std::sin(3 * a) + 6 * std::sin(7 * a + 1.3) + 3 * std::sin(19 * a + 0.4);
        w.hills[static_cast<std::size_t>(x)] = static_cast<unsigned char>(std::max(2.0, h));
    }
    return w;
}

bool inAny(const std::vector<Range>& v, double z) {
    return std::any_of(v.begin(), v.end(), [z](const Range& r) { return r.has(z); });
}

// Keeps references to the route and the prepared world, so both must outlive it.
class Renderer {
public:
    Renderer(const Route& r, const World& w) : r_(r), w_(w), f_(W, H) {}

    // Returns a reference to the one picture that the next call overwrites, so the caller must be
    // done with it by then. frame must lie in 0 to frameCount - 1.
    const Frame& draw(int frame) {
        const std::size_t fi = static_cast<std::size_t>(frame);
        z_ = r_.metre[fi];
        k_ = w_.curveAt[fi];
        const int ahead = std::min(frame + 250, r_.frameCount - 1);
        // A rise ahead lifts the horizon: a gradient 10 per mille steeper 250 frames on moves it
        // from row 96 to row 90. The look-ahead stops at the last frame.
        horizon_ = 96.0 - (w_.slopeAt[static_cast<std::size_t>(ahead)] - w_.slopeAt[fi]) * 0.6;
        const bool inside = inAny(w_.tunnels, z_);
        if (inside) {
            drawTunnel();
        } else {
            drawSky(w_.heading[fi]);
            drawGround();
            drawObjects();
        }
        return f_;
    }

private:
    // A curve leaves its tangent by about k_ * d * d / 2 metres; times Focal / d pixels per metre,
    // one d remains. With k_ = 0.002 and d = 100 the track centre moves 30 pixels right, to column
    // 270.
    double centreAt(double d) const { return W / 2.0 + 0.5 * k_ * Focal * d; }
    // Rail level 10 m ahead falls on row 96 + 78 = 174 with the horizon at 96. drawGround and
    // drawTunnel use the inverse of this formula, so the three must change together.
    double rowOf(double d) const { return horizon_ + EyeHeight * Focal / d; }

    void drawSky(double heading) {
        const int hz = static_cast<int>(horizon_);
        for (int y = 0; y < hz; ++y) {
            f_.row(y, y < hz / 3 ? SkyHigh : Sky);
        }
        // Distant hills turn with the heading; one column at a time.
        const int shift = static_cast<int>(heading * Focal);
        for (int x = 0; x < W; x += 2) {
            // Adding 2048 and reducing again handles left turns, where the sum can be negative:
            // -10 becomes 2038 rather than a negative index.
            const int h = w_.hills[static_cast<std::size_t>(((x + shift) % 2048 + 2048) % 2048)];
            for (int y = hz - h; y < hz; ++y) {
                f_.span(y, x, x + 2, Hill);
            }
        }
    }

    void drawGround() {
        const int hz = static_cast<int>(horizon_);
        for (int y = std::max(hz, 0); y < H; ++y) {
            // The row is sampled at its middle, and the floor of 0.01 below keeps the distance
            // positive and finite at the horizon. With the horizon at 96, the bottom row shows
            // ground about 5.4 m ahead.
            const double dy = y + 0.5 - horizon_;
            const double d = EyeHeight * Focal / std::max(dy, 0.01);
            const double zz = z_ + d;
            const double s = Focal / d; // pixels per metre at this row
            const double c = centreAt(d);
            const bool bridge = inAny(w_.bridges, zz);
            const bool tunnelAhead = inAny(w_.tunnels, zz);
            // The 20 m grass bands are fixed to the line, so they approach as the train runs. Past
            // 600 m, where s drops below 0.5, a band is far thinner than a row and would flicker,
            // so one colour is used.
            Yuv ground = bridge ? Water : (std::fmod(zz, 40.0) < 20.0 || s < 0.5 ? Grass : Grass2);
            if (tunnelAhead) {
                ground = Hill;
            }
            // Later spans cover earlier ones in the same row, so the order matters: ground, road,
            // platform, ballast, sleepers, rails.
            f_.row(y, ground);
            for (double cr : w_.crossings) {
                if (std::fabs(zz - cr) < 3.0) {
                    f_.row(y, Road);
                }
            }
            for (std::size_t i = 0; i < w_.platforms.size(); ++i) {
                if (r_.stations[i].stopType >= 0 && w_.platforms[i].has(zz)) {
                    const int side = w_.platformSide[i];
                    const double inner = c + side * 1.6 * s;
                    const double outer = c + side * 6.0 * s;
                    f_.span(y, static_cast<int>(std::min(inner, outer)),
                            static_cast<int>(std::max(inner, outer)), Platform);
                    const double e2 = c + side * 1.9 * s;
                    f_.span(y, static_cast<int>(std::min(inner, e2)),
                            static_cast<int>(std::max(inner, e2)) + 1, Edge);
                }
            }
            f_.span(y, static_cast<int>(c - 1.5 * s), static_cast<int>(c + 1.5 * s) + 1, Ballast);
            // Sleepers end at 120 m, where s is 2.5; beyond that one row spans many of them.
            if (s > 2.5 && std::fmod(zz, 0.65) < 0.22) {
                f_.span(y, static_cast<int>(c - 1.05 * s), static_cast<int>(c + 1.05 * s) + 1,
                        Sleeper);
            }
            const int rw = std::max(1, static_cast<int>(0.07 * s));
            for (double side : {-0.53, 0.53}) {
                const int x = static_cast<int>(c + side * s);
                f_.span(y, x - rw / 2, x + rw / 2 + 1, Rail);
            }
        }
    }

    // A box standing beside the track: lateral place x (m), height range (m), width (m).
    void box(double d, double x, double y0, double y1, double width, Yuv col) {
        // Objects already passed have a negative d and are dropped here, which is why callers may
        // pass distances unchecked.
        if (d < 1.5 || d > FarCut) {
            return;
        }
        const double s = Focal / d;
        const double cx = centreAt(d) + x * s;
        const double base = rowOf(d);
        f_.rect(static_cast<int>(cx - width * s / 2), static_cast<int>(base - y1 * s),
                static_cast<int>(cx + width * s / 2) + 1, static_cast<int>(base - y0 * s) + 1, col);
    }

    void drawObjects() {
        // Far to near, so that near things cover far ones.
        const double first = std::floor((z_ + FarCut) / 50.0) * 50.0;
        // Masts stand at multiples of 50 m along the line; measured from the camera they would
        // travel with the train. At z_ = 1234 the first one drawn is at 1800.
        for (double zz = first; zz > z_ + 1.5; zz -= 50.0) {
            const double d = zz - z_;
            if (inAny(w_.tunnels, zz)) {
                continue;
            }
            box(d, -3.2, 0, 7.5, 0.3, Pole);   // catenary mast
            box(d, -1.6, 6.6, 6.9, 3.4, Pole); // its arm over the track
        }
        for (const Range& t : w_.tunnels) {
            const double d = t.a - z_;
            if (d > 1.5 && d < FarCut) {
                box(d, 0, 0, 22, 70, Hill);
                box(d, 0, 0, 7.0, 7.5, Portal);
                box(d, 0, 0, 6.0, 5.5, Dark);
            }
        }
        for (double sz : w_.signals) {
            const double d = sz - z_;
            box(d, -2.4, 0, 4.2, 0.18, Pole);
            box(d, -2.4, 3.0, 4.8, 0.55, SignalHead);
        }
        for (double cz : w_.crossings) {
            // The posts stand 4 m before the crossing's centre, on the near side of the road
            // strip, which reaches 3 m either way.
            const double d = cz - z_ - 4.0;
            box(d, -3.5, 0, 2.2, 0.15, Yuv{200, 128, 128});
            box(d, 3.5, 0, 2.2, 0.15, Yuv{200, 128, 128});
            box(d, -3.5, 1.8, 2.2, 0.6, yuvOf(220, 40, 30));
            box(d, 3.5, 1.8, 2.2, 0.6, yuvOf(220, 40, 30));
        }
        for (std::size_t i = 0; i < w_.platforms.size(); ++i) {
            // Measured from the platform's near end. The roof is 60 m further on, so it stays in
            // view after the name board has been passed.
            const double d = w_.platforms[i].a - z_;
            const double x = w_.platformSide[i] * 4.0;
            box(d, x, 0, 2.6, 0.1, Pole); // station name board on two posts
            box(d, x, 1.8, 2.6, 1.8, yuvOf(240, 240, 240));
            box(d + 60, x, 0, 3.2, 0.2, Pole); // roof column
            box(d + 60, x, 3.2, 3.5, 5.0, yuvOf(120, 120, 130));
        }
    }

    void drawTunnel() {
        std::fill(f_.Y.begin(), f_.Y.end(), Dark.y);
        std::fill(f_.U.begin(), f_.U.end(), Dark.u);
        std::fill(f_.V.begin(), f_.V.end(), Dark.v);
        // The exit, when it is near.
        for (const Range& t : w_.tunnels) {
            if (t.has(z_)) {
                const double d = t.b - z_;
                if (d > 1.5 && d < 400) {
                    box(d, 0, 0, 6.0, 5.5, Sky);
                }
            }
        }
        const int hz = static_cast<int>(horizon_);
        for (int y = std::max(hz, 0); y < H; ++y) {
            const double d = EyeHeight * Focal / std::max(y + 0.5 - horizon_, 0.01);
            const double s = Focal / d;
            if (d > 120) {
                continue;
            }
            const double c = centreAt(d);
            f_.span(y, static_cast<int>(c - 2.8 * s), static_cast<int>(c + 2.8 * s) + 1,
                    TunnelWall);
            for (double side : {-0.53, 0.53}) {
                const int x = static_cast<int>(c + side * s);
                f_.span(y, x, x + std::max(1, static_cast<int>(0.05 * s)), yuvOf(70, 70, 72));
            }
        }
        // Wall lamps every 25 m.
        const double first = std::ceil((z_ + 2) / 25.0) * 25.0;
        // Five lamps, far to near: at z_ = 1000 they hang at 1125 down to 1025. The 2 m added
        // before rounding up keeps the nearest one beyond box's 1.5 m limit.
        for (double zz = first + 100; zz >= first; zz -= 25.0) {
            box(zz - z_, -2.6, 2.0, 2.3, 0.4, Lamp);
        }
    }

    const Route& r_;
    const World& w_;
    Frame f_;
    double z_ = 0, k_ = 0, horizon_ = 96;
};

} // namespace

void renderRouteVideo(const std::string& root, const Route& r) {
    const World w = prepare(r);
    Renderer ren(r, w);
    AviWriter avi(outPath(root, r.videoPath), W, H, 30, 6, 0);
    for (int f = 0; f < r.frameCount; ++f) {
        avi.addFrame(ren.draw(f));
    }
    avi.finish();
}

} // namespace demogen
