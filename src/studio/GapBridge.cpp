#include "studio/GapBridge.h"

#include <algorithm>
#include <cmath>

namespace evo {

namespace {

constexpr double Rate = 0.5; // m/s², a train's ordinary acceleration and service braking

double distanceOf(const std::vector<GapProfile::Corner>& c) {
    double d = 0;
    for (std::size_t i = 1; i < c.size(); ++i) {
        d += (c[i].speed + c[i - 1].speed) / 2 * (c[i].time - c[i - 1].time);
    }
    return d;
}

// Changes from the entry speed to `level` at rate `a`, holds it and changes to the exit speed
// at the same rate, arriving at the end: the level lies where both ramps fit.
std::vector<GapProfile::Corner> plateau(double va, double vb, double T, double a, double level) {
    const double ta = std::fabs(level - va) / a;
    const double tb = std::fabs(level - vb) / a;
    const double hold = std::max(0.0, T - ta - tb);
    const double scale = ta + tb > T ? T / (ta + tb) : 1.0;
    return {{0, va}, {ta * scale, level}, {ta * scale + hold, level}, {T, vb}};
}

// The highest (lowest) level at rate a: the ramps from both ends meet.
double apex(double va, double vb, double T, double a) {
    return (a * T + va + vb) / 2;
}
double floorLevel(double va, double vb, double T, double a) {
    return std::max(0.0, (va + vb - a * T) / 2);
}

// Bisection of an increasing function of x on [lo, hi] for f(x) = target.
template <class F> double solve(F f, double lo, double hi, double target) {
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (f(mid) < target ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

} // namespace

double GapProfile::speedAt(double t) const {
    if (corners.empty()) {
        return 0;
    }
    if (t <= corners.front().time) {
        return corners.front().speed;
    }
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Corner& a = corners[i - 1];
        const Corner& b = corners[i];
        if (t <= b.time) {
            const double span = b.time - a.time;
            return span > 0 ? a.speed + (b.speed - a.speed) * (t - a.time) / span : b.speed;
        }
    }
    return corners.back().speed;
}

double GapProfile::distanceAt(double t) const {
    double d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Corner& a = corners[i - 1];
        const Corner& b = corners[i];
        if (t <= a.time) {
            break;
        }
        const double end = std::min(t, b.time);
        d += (a.speed + speedAt(end)) / 2 * (end - a.time);
    }
    if (!corners.empty() && t > corners.back().time) {
        d += corners.back().speed * (t - corners.back().time);
    }
    return d;
}

GapProfile bridgeGap(double va, double vb, double T, double D) {
    va = std::max(0.0, va), vb = std::max(0.0, vb), D = std::max(0.0, D);
    GapProfile g;
    if (!(T > 0)) {
        g.corners = {{0, va}, {0, vb}};
        return g;
    }
    // A stretch too short to change the speed at the ordinary rate changes it faster.
    const double a = std::max(Rate, std::fabs(va - vb) / T);
    const double ramp = std::fabs(va - vb) / a;
    const double hi = std::max(va, vb), lo = std::min(va, vb);
    // Holding the higher speed as long as possible, or the lower one.
    const double most = hi * (T - ramp) + (va + vb) / 2 * ramp;
    const double least = lo * (T - ramp) + (va + vb) / 2 * ramp;
    if (D >= least && D <= most) {
        // Hold the entry speed, change at rate a, hold the exit speed: the distance is linear
        // in when the change starts.
        const double lead = most > least ? (D - least) / (most - least) * (T - ramp) : 0.0;
        const double start = va >= vb ? lead : T - ramp - lead;
        g.corners = {{0, va}, {start, va}, {start + ramp, vb}, {T, vb}};
        return g;
    }
    auto plateauDistance = [&](double rate, double level) {
        return distanceOf(plateau(va, vb, T, rate, level));
    };
    if (D > most) {
        // Faster in the middle: a higher level, and where even the meeting ramps are too
        // slow, a higher rate.
        const double top = apex(va, vb, T, a);
        if (D <= plateauDistance(a, top)) {
            const double level = solve([&](double v) { return plateauDistance(a, v); }, hi, top, D);
            g.corners = plateau(va, vb, T, a, level);
        } else {
            double rate = a;
            while (plateauDistance(rate, apex(va, vb, T, rate)) < D) {
                rate *= 2;
            }
            rate = solve([&](double r) { return plateauDistance(r, apex(va, vb, T, r)); }, rate / 2,
                         rate, D);
            g.corners = plateau(va, vb, T, rate, apex(va, vb, T, rate));
        }
        return g;
    }
    // Slower in the middle, down to standing; where that still runs too far, a harder rate.
    const double bottom = floorLevel(va, vb, T, a);
    if (D >= plateauDistance(a, bottom)) {
        const double level = solve([&](double v) { return plateauDistance(a, v); }, bottom, lo, D);
        g.corners = plateau(va, vb, T, a, level);
        return g;
    }
    auto stopped = [&](double r) { return -plateauDistance(r, floorLevel(va, vb, T, r)); };
    double rate = a;
    while (-stopped(rate) > D && rate < 1e6) {
        rate *= 2;
    }
    rate = solve(stopped, rate / 2, rate, -D);
    g.corners = plateau(va, vb, T, rate, floorLevel(va, vb, T, rate));
    return g;
}

} // namespace evo
