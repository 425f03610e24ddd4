#include "studio/TrackFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "common/DataError.h"
#include "common/Texts.h"
#include "studio/GapBridge.h"
#include "studio/Median.h"
#include "studio/StopDistances.h"

namespace evo {

namespace {

constexpr double SmoothSeconds = 2.0;      // Gaussian width of the position smoothing
constexpr double BaselineSeconds = 5.0;    // half the span over which standing is judged
constexpr double CoverSlack = 10.0;        // seconds of video the track may miss at either end
constexpr double StandSeconds = 10.0;      // a stop longer than this is a candidate station
constexpr double CandidateHalfWindow = 15; // metres of platform window before and after a stop
// The gradient error a slope stretch must stay under, and the share of the heights' noise that
// a corner must explain to be kept: shorter stretches and a few more corners than the noise
// alone allows follow the line better (4.3 instead of 4.6 per mille RMS on the demo's track,
// 7.5 instead of 7.9 on one whose heights drift).
constexpr double SlopeError = 0.0065;
constexpr double PenaltyNoise = 0.85;
constexpr double GapSeconds = 5.0;      // points farther apart than this leave a gap to bridge
constexpr double MaxTrainSpeed = 125.0; // m/s (450 km/h): no train runs faster
constexpr double JumpSlack = 200.0;     // metres of GPS error a jump may add to that
constexpr double MaxGradient = 1000.0;  // per mille: a gradient beyond it is no railway's
constexpr double MetresPerDegree = 111'194.9; // of latitude, on a sphere of the mean radius

std::string clock(double t) {
    std::time_t whole = static_cast<std::time_t>(std::floor(t));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

[[noreturn]] void fail(const Track& track, const std::string& text, int line) {
    throw DataError(text, track.fileName, line);
}

// Degrees, one entry per track point at the same index. A longitude may run slightly past 180,
// since the smoothed offset is added to the point's own value.
struct Smoothed {
    std::vector<double> lat, lon;
};

// Local linear smoothing of the positions over time with Gaussian weights: a line through the
// neighbours, taken at the point's time, so that the ends of the track are not pulled inwards.
// Longitudes are taken relative to the point so that the antimeridian does not tear the fit.
Smoothed smoothPositions(const std::vector<TrackPoint>& p) {
    Smoothed s;
    const std::size_t n = p.size();
    s.lat.resize(n);
    s.lon.resize(n);
    // Three widths, 6 s, is where the sums are cut off: the weight there is exp(-4.5), about
    // 0.011.
    const double reach = 3 * SmoothSeconds;
    std::size_t lo = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // `lo` only moves forward, which relies on the points being in time order. It can't pass
        // i, so the window holds at least the point itself and w is at least 1.
        while (p[lo].time < p[i].time - reach) {
            ++lo;
        }
        double w = 0, wt = 0, wtt = 0, la = 0, lat = 0, lo2 = 0, lot = 0;
        for (std::size_t j = lo; j < n && p[j].time <= p[i].time + reach; ++j) {
            const double t = p[j].time - p[i].time;
            const double d = t / SmoothSeconds;
            const double k = std::exp(-0.5 * d * d);
            double dl = p[j].longitude - p[i].longitude;
            // Brings the difference into -180 to 180: from 179.999 to -179.999 it is -359.998 and
            // becomes 0.002.
            dl -= 360 * std::round(dl / 360);
            const double dla = p[j].latitude - p[i].latitude;
            w += k, wt += k * t, wtt += k * t * t;
            la += k * dla, lat += k * t * dla;
            lo2 += k * dl, lot += k * t * dl;
        }
        const double det = w * wtt - wt * wt;
        // `det` vanishes when the times in the window don't differ, as for a point with no
        // neighbour within reach. No line can be fitted then and the weighted mean is used, which
        // for a lone point is the point itself.
        if (det > 1e-9 * w * w) {
            // Times are counted from the point, so the line's value at t = 0, its intercept, is
            // the smoothed offset.
            s.lat[i] = p[i].latitude + (la * wtt - wt * lat) / det;
            s.lon[i] = p[i].longitude + (lo2 * wtt - wt * lot) / det;
        } else {
            s.lat[i] = p[i].latitude + la / w;
            s.lon[i] = p[i].longitude + lo2 / w;
        }
    }
    return s;
}

// One axis of the GPS noise, from how far each point lies from the middle of its neighbours.
double positionNoise(const std::vector<TrackPoint>& p, const Geodesy& g) {
    std::vector<double> r;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        // Over a longer gap the train may have turned or changed speed, and the midpoint would no
        // longer show noise alone.
        if (p[i + 1].time - p[i - 1].time > 4) {
            continue;
        }
        const double midLat = (p[i - 1].latitude + p[i + 1].latitude) / 2;
        const double midLon = (p[i - 1].longitude + p[i + 1].longitude) / 2;
        r.push_back(g.distance(p[i].latitude, p[i].longitude, midLat, midLon));
    }
    // The distance is Rayleigh-distributed with sigma * sqrt(1.5) per axis.
    return median(std::move(r)) / (1.1774 * std::sqrt(1.5));
}

// Uses the second difference, which cancels a steady climb: 100, 101, 102 gives 0. Its weights 1,
// -2, 1 multiply the variance by 6, hence the root of 6; 1.4826 turns a median absolute deviation
// into a standard deviation for normal noise. The result is 0 when no triple qualifies.
double elevationNoise(const std::vector<TrackPoint>& p) {
    std::vector<double> d;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        // NaN marks a missing elevation. Where such points were already taken out of the list, the
        // 4 s limit rejects the triples that straddle a wide hole.
        if (std::isnan(p[i - 1].elevation) || std::isnan(p[i].elevation) ||
            std::isnan(p[i + 1].elevation) || p[i + 1].time - p[i - 1].time > 4) {
            continue;
        }
        d.push_back(std::fabs(p[i + 1].elevation - 2 * p[i].elevation + p[i - 1].elevation));
    }
    return 1.4826 * median(std::move(d)) / std::sqrt(6.0);
}

// Value of `v` (given at the track's times) at time t, linear between points; `hint` walks
// forward with increasing t.
double at(const std::vector<TrackPoint>& p, const std::vector<double>& v, double t,
          std::size_t& hint) {
    while (hint + 1 < p.size() && p[hint + 1].time <= t) {
        ++hint;
    }
    // Walks back when t lies before the hint, so a stale hint costs time but doesn't change the
    // result.
    while (hint > 0 && p[hint].time > t) {
        --hint;
    }
    // Outside the track the end value is held; a caller that wants to extrapolate does so itself.
    if (t <= p.front().time) {
        return v.front();
    }
    if (hint + 1 >= p.size()) {
        return v.back();
    }
    const double span = p[hint + 1].time - p[hint].time;
    const double a = span > 0 ? (t - p[hint].time) / span : 0;
    return v[hint] + a * (v[hint + 1] - v[hint]);
}

// Few linear stretches with whole-number ends, each within `tol` of `film` at every sample:
// from each start the longest end whose line stays inside the cone of allowed slopes.
std::vector<Speed_UnitData> fitStretches(const std::vector<double>& film,
                                         const std::vector<int>& frames, double tol) {
    // `film` must not be empty and `frames` must strictly increase, because slopes are divided by
    // the frame difference.
    std::vector<Speed_UnitData> out;
    const std::size_t n = film.size();
    std::size_t i = 0;
    // Rounding moves the start by at most 0.5 from a sample that isn't negative, which stays
    // within the smallest tolerance used, 1.0.
    double a = std::max(0.0, std::round(film[0]));
    while (i + 1 < n) {
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        // The next sample is the fallback end, so the outer loop moves on at least one sample per
        // round.
        std::size_t best = i + 1;
        double bestValue = std::max(0.0, std::round(film[i + 1]));
        for (std::size_t j = i + 1; j < n; ++j) {
            // x is above 0 here, so the infinite limits of the first step stay infinite instead of
            // becoming NaN.
            const double x = frames[j] - frames[i];
            // Ends reachable by a line inside the cone, and within tol of the sample itself.
            const double from = std::max(a + lo * x, film[j] - tol);
            const double to = std::min(a + hi * x, film[j] + tol);
            // A whole number has to lie between the bounds: 41.2 to 41.9 holds none. This sample
            // is then passed over as an end, but a later one may still do.
            if (std::ceil(from) <= std::floor(to)) {
                const double value =
                    std::clamp(std::round(film[j]), std::ceil(from), std::floor(to));
                if (value >= 0) {
                    best = j;
                    bestValue = value;
                }
            }
            // Narrows the cone to the slopes that also pass this sample. With a = 40, tol = 1 and
            // 43 at 15 frames, slopes from 2/15 to 4/15 remain, so at 30 frames the line can reach
            // 44 to 48.
            lo = std::max(lo, (film[j] - tol - a) / x);
            hi = std::min(hi, (film[j] + tol - a) / x);
            // No line from this start passes all the samples so far, and more samples can only
            // narrow the cone further.
            if (lo > hi) {
                break;
            }
        }
        out.push_back({frames[i], frames[best], static_cast<int>(a), static_cast<int>(bestValue)});
        // The next stretch starts at the value this one ended on, so the speed has no jump at the
        // join.
        a = bestValue;
        i = best;
    }
    return out;
}

// Least-squares segmentation of elevation over distance: breakpoints on a grid, each stretch
// at least minLength long, a penalty per stretch.
struct Segment {
    double from, to, gradient; // metres, metres, per mille
};

// Dynamic programming over the grid lines: cost[b] is the least cost of covering the track from
// its start to line b, and from[b] is where the last stretch of that solution begins. `s` must be
// non-empty and must not decrease.
std::vector<Segment> fitSlopes(const std::vector<double>& s, const std::vector<double>& e,
                               double minLength, double penalty) {
    const double start = s.front();
    const double end = s.back();
    // A quarter of the minimum length, held between 10 and 50 m: a minimum of 100 m gives a 25 m
    // grid and stretches of at least 4 cells.
    const double grid = std::clamp(minLength / 4, 10.0, 50.0);
    const int cells = std::max(1, static_cast<int>(std::ceil((end - start) / grid)));
    // Prefix sums over the points, taken at each grid line.
    std::vector<double> n(cells + 1), sx(cells + 1), sy(cells + 1), sxx(cells + 1), sxy(cells + 1),
        syy(cells + 1);
    std::size_t k = 0;
    double cn = 0, cx = 0, cy = 0, cxx = 0, cxy = 0, cyy = 0;
    for (int c = 0; c <= cells; ++c) {
        // The last line is set to infinity so that points lying exactly at the end are counted
        // too.
        const double line = c == cells ? std::numeric_limits<double>::infinity() : start + c * grid;
        while (k < s.size() && s[k] < line) {
            const double x = s[k] - start;
            cn += 1;
            cx += x;
            cy += e[k];
            cxx += x * x;
            cxy += x * e[k];
            cyy += e[k] * e[k];
            ++k;
        }
        // The sums of any stretch are the difference of two entries, so trying a stretch costs the
        // same however many points it holds.
        n[c] = cn, sx[c] = cx, sy[c] = cy, sxx[c] = cxx, sxy[c] = cxy, syy[c] = cyy;
    }
    // Returns the squared error of the regression line over the cells from a to b, which must hold
    // at least one point. When the points share one distance the slope is 0 and the error is their
    // whole spread in height.
    auto fit = [&](int a, int b, double* slope) {
        const double m = n[b] - n[a];
        const double x = sx[b] - sx[a], y = sy[b] - sy[a];
        const double xx = sxx[b] - sxx[a], xy = sxy[b] - sxy[a], yy = syy[b] - syy[a];
        const double vx = xx - x * x / m;
        const double cov = xy - x * y / m;
        const double vy = yy - y * y / m;
        const double b1 = vx > 1e-9 ? cov / vx : 0;
        if (slope != nullptr) {
            *slope = b1;
        }
        return std::max(0.0, vy - b1 * cov);
    };
    const int minCells = std::max(1, static_cast<int>(std::ceil(minLength / grid)));
    // Caps one stretch at about 10 km, which bounds how far back the search looks: 200 cells on a
    // 50 m grid.
    const int maxCells = std::max(minCells, static_cast<int>(10000 / grid));
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> cost(cells + 1, inf);
    std::vector<int> from(cells + 1, -1);
    cost[0] = 0;
    for (int b = 1; b <= cells; ++b) {
        for (int a = std::max(0, b - maxCells);
             a <= b - minCells || (cells < minCells && a == 0 && b == cells); ++a) {
            // Two points would be fitted without error whatever their noise, so a stretch needs
            // three. An infinite cost means line a can't be reached by valid stretches.
            if (cost[a] == inf || n[b] - n[a] < 3) {
                continue;
            }
            // The penalty makes an extra break pay only when it lowers the squared error by more
            // than that amount.
            const double c = cost[a] + fit(a, b, nullptr) + penalty;
            if (c < cost[b]) {
                cost[b] = c;
                from[b] = a;
            }
        }
    }
    std::vector<Segment> out;
    int b = cells;
    // A track too short or too sparse for the grid: one stretch over all of it.
    if (from[b] < 0) {
        double slope = 0;
        // With fewer than two points there is no slope to take, and the stretch stays level.
        if (n[cells] >= 2) {
            fit(0, cells, &slope);
        }
        return {{start, end, slope * 1000}};
    }
    // Follows the stored starts back from the end, so the stretches come out last first and are
    // reversed below.
    while (b > 0) {
        const int a = from[b];
        double slope = 0;
        fit(a, b, &slope);
        // The last grid line may lie past the end of the track, so the final stretch is cut there.
        out.push_back({start + a * grid, std::min(end, start + b * grid), slope * 1000});
        b = a;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// A continuous line through the elevations with its corners at `knots` (a linear spline fitted
// by least squares). Returns the squared error and sets the heights at the knots.
double splineFit(const std::vector<double>& s, const std::vector<double>& e,
                 const std::vector<double>& knots, std::vector<double>* heights) {
    // Needs at least two knots, and `s` in ascending order because j only moves forward.
    const std::size_t m = knots.size();
    std::vector<double> diag(m, 0.0), upper(m, 0.0), rhs(m, 0.0);
    double ee = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        while (j + 2 < m && s[i] > knots[j + 1]) {
            ++j;
        }
        const double span = knots[j + 1] - knots[j];
        // A point at 125 between knots at 100 and 200 counts 0.75 towards the first and 0.25
        // towards the second. Points beyond the outer knots are treated as lying on them.
        const double u = span > 0 ? std::clamp((s[i] - knots[j]) / span, 0.0, 1.0) : 0.0;
        diag[j] += (1 - u) * (1 - u);
        upper[j] += (1 - u) * u;
        diag[j + 1] += u * u;
        rhs[j] += (1 - u) * e[i];
        rhs[j + 1] += u * e[i];
        ee += e[i] * e[i];
    }
    // Tridiagonal solve (the matrix is symmetric); a knot without points gets a tiny weight.
    std::vector<double> c(m), d(m), x(m);
    // Forward elimination. A point touches only the two knots around it, so each row is linked to
    // its direct neighbours and one sweep each way solves the system.
    for (std::size_t k = 0; k < m; ++k) {
        const double a = diag[k] + 1e-9;
        const double below = k > 0 ? upper[k - 1] : 0.0;
        const double denom = k > 0 ? a - below * c[k - 1] : a;
        c[k] = upper[k] / denom;
        d[k] = (rhs[k] - (k > 0 ? below * d[k - 1] : 0.0)) / denom;
    }
    // The test comes before the decrement, which lets an unsigned index count down to 0 and stop.
    for (std::size_t k = m; k-- > 0;) {
        x[k] = d[k] - (k + 1 < m ? c[k] * x[k + 1] : 0.0);
    }
    // At the least-squares solution the squared error equals the sum of e squared less x times
    // rhs, so no second pass over the points is needed. Rounding can push it just below 0.
    double xb = 0;
    for (std::size_t k = 0; k < m; ++k) {
        xb += x[k] * rhs[k];
    }
    if (heights != nullptr) {
        *heights = std::move(x);
    }
    return std::max(0.0, ee - xb);
}

// Moves each corner of the stretches to where the continuous line fits best, keeping every
// stretch at least minLength long; the gradients then come from that line.
std::vector<Segment> refineSlopes(const std::vector<double>& s, const std::vector<double>& e,
                                  const std::vector<Segment>& rough, double minLength) {
    // The stretches adjoin, so the first start and the ends give the full row of corners, one more
    // than there are stretches.
    std::vector<double> knots{rough.front().from};
    for (const Segment& seg : rough) {
        knots.push_back(seg.to);
    }
    if (knots.size() < 2 || s.size() < 3) {
        return rough;
    }
    // For a minimum of 100 m a step is 12.5 m, so a corner can shift by up to 75 m in a pass.
    const double step = std::clamp(minLength / 8, 5.0, 25.0);
    double best = splineFit(s, e, knots, nullptr);
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        // The first and last knots stay fixed, so the line still spans the same distance.
        for (std::size_t k = 1; k + 1 < knots.size(); ++k) {
            const double keep = knots[k];
            double bestAt = keep;
            for (int d = -6; d <= 6; ++d) {
                const double at = keep + d * step;
                // Staying put is already covered by `best`, which holds the error of the current
                // knots. A move is tried only if both adjoining stretches keep the minimum length.
                if (d == 0 || at - knots[k - 1] < minLength || knots[k + 1] - at < minLength) {
                    continue;
                }
                knots[k] = at;
                const double err = splineFit(s, e, knots, nullptr);
                if (err < best) {
                    best = err;
                    bestAt = at;
                }
            }
            // The best place found is written back, or the old one if nothing improved, before the
            // next corner is tried against it.
            knots[k] = bestAt;
            moved = moved || bestAt != keep;
        }
        if (!moved) {
            break;
        }
    }
    std::vector<double> h;
    splineFit(s, e, knots, &h);
    std::vector<Segment> out;
    for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
        const double len = knots[k + 1] - knots[k];
        // Rise over length in per mille: 1.2 m over 200 m gives 6.
        out.push_back({knots[k], knots[k + 1], len > 0 ? (h[k + 1] - h[k]) / len * 1000 : 0});
    }
    return out;
}

// The first frame at or beyond the distance, or the last frame if none gets that far. `metres`
// must be non-empty and must not decrease. Frames of a stop share one distance, so a search for it
// finds the first of them.
int frameAtMetres(const std::vector<double>& metres, double m) {
    auto it = std::lower_bound(metres.begin(), metres.end(), m);
    if (it == metres.end()) {
        return static_cast<int>(metres.size()) - 1;
    }
    return static_cast<int>(it - metres.begin());
}

// Points that lie farther from both neighbours than a train could run: a receiver's glitch.
// Removed one at a time, the farthest first, so a run of good points is never judged by a bad
// one; the lines of the dropped points go to `notes`.
std::vector<TrackPoint> withoutJumps(const std::vector<TrackPoint>& in, const Geodesy& g,
                                     std::vector<std::string>& notes, int& dropped) {
    std::vector<TrackPoint> p = in;
    auto jump = [&](std::size_t a, std::size_t b) {
        const double d = g.distance(p[a].latitude, p[a].longitude, p[b].latitude, p[b].longitude);
        const double allowed = MaxTrainSpeed * (p[b].time - p[a].time) + JumpSlack;
        return d > allowed ? d : 0.0;
    };
    std::vector<std::string> lines;
    for (int round = 0; round < 1000 && p.size() > 2; ++round) {
        double worst = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double before = i > 0 ? jump(i - 1, i) : -1;
            const double after = i + 1 < p.size() ? jump(i, i + 1) : -1;
            // Both neighbours disagree (or the one neighbour of an end, whose other side agrees).
            double bad = 0;
            if (before != 0 && after != 0) {
                bad = std::max(before, after);
            }
            if (bad > worst) {
                worst = bad;
                at = i;
            }
        }
        if (worst <= 0) {
            break;
        }
        char buf[160];
        std::snprintf(buf, sizeof buf, "%d (%.0f km away)", p[at].line, worst / 1000);
        lines.push_back(buf);
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(at));
    }
    dropped = static_cast<int>(lines.size());
    if (!lines.empty()) {
        std::string text = "Left out " + std::to_string(lines.size()) +
                           (lines.size() == 1 ? " point that jumps" : " points that jump") +
                           " farther than a train runs, at line";
        text += lines.size() == 1 ? " " : "s ";
        for (std::size_t i = 0; i < lines.size() && i < 20; ++i) {
            text += (i > 0 ? ", " : "") + lines[i];
        }
        if (lines.size() > 20) {
            text += ", ...";
        }
        notes.push_back(text);
    }
    return p;
}

// The film speed the route's stretches give at frame f (the last matching one wins), or
// nothing outside all of them.
std::optional<double> unitSpeedAt(const std::vector<Speed_UnitData>& units, int f) {
    std::optional<double> v;
    for (const Speed_UnitData& u : units) {
        if (u.StartFrame <= f && f <= u.EndFrame && u.EndFrame > u.StartFrame) {
            v = u.StartSpeed + static_cast<double>(u.EndSpeed - u.StartSpeed) /
                                   (u.EndFrame - u.StartFrame) * (f - u.StartFrame);
        }
    }
    return v;
}

// Windows (seconds) over which the speed beside a gap is measured, the shortest first, and how
// clearly a bend in the distances must show before a window is taken to hold a change of speed
// (the F statistic of a parabola against the line).
constexpr double EdgeWindows[] = {6, 8, 10, 12};
constexpr double EdgeBend = 6;

// The speed at point `edge` from a straight line through the distances of the points on one
// side of it (`away` -1 before, 1 after), over the longest window whose points show no change
// of speed: a longer run lessens the GPS noise in the speed, and where the train speeds up or
// brakes within it the shorter run is kept. `fallback` where too few points lie there.
double edgeSpeed(const std::vector<TrackPoint>& p, const std::vector<double>& metres,
                 std::size_t edge, int away, double fallback) {
    double best = fallback;
    for (const double window : EdgeWindows) {
        std::vector<double> ts, ms;
        std::size_t previous = edge;
        for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(edge);
             j >= 0 && j < static_cast<std::ptrdiff_t>(p.size()); j += away) {
            const auto k = static_cast<std::size_t>(j);
            const double dt = p[k].time - p[edge].time;
            // The run ends at the window's end or at another gap.
            if (std::fabs(dt) > window || std::fabs(p[k].time - p[previous].time) > GapSeconds) {
                break;
            }
            previous = k;
            ts.push_back(dt);
            ms.push_back(metres[k] - metres[edge]);
        }
        const std::size_t n = ts.size();
        if (n < 6) {
            break;
        }
        // Least squares of a line and of a parabola (normal equations in the powers of t).
        double s[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0}, mm = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double power = 1;
            for (int q = 0; q < 5; ++q) {
                s[q] += power;
                if (q < 3) {
                    r[q] += power * ms[i];
                }
                power *= ts[i];
            }
            mm += ms[i] * ms[i];
        }
        const double lineDet = s[0] * s[2] - s[1] * s[1];
        if (lineDet <= 1e-9) {
            break;
        }
        const double slope = (s[0] * r[1] - s[1] * r[0]) / lineDet;
        const double cut = (r[0] - slope * s[1]) / s[0];
        const double lineError = std::max(0.0, mm - cut * r[0] - slope * r[1]);
        const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (std::fabs(det) > 1e-9) {
            // Cramer's rule for the parabola's coefficients.
            double c[3];
            for (int col = 0; col < 3; ++col) {
                double a[3][3];
                for (int row = 0; row < 3; ++row) {
                    for (int q = 0; q < 3; ++q) {
                        a[row][q] = q == col ? r[row] : m[row][q];
                    }
                }
                c[col] = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                          a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                          a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) /
                         det;
            }
            const double bendError = std::max(0.0, mm - c[0] * r[0] - c[1] * r[1] - c[2] * r[2]);
            const double f =
                (lineError - bendError) / std::max(bendError / static_cast<double>(n - 3), 1e-6);
            if (f > EdgeBend && best != fallback) {
                break;
            }
        }
        best = std::max(0.0, slope);
    }
    return best;
}

} // namespace

std::string coverageNote(const TrackFit& fit,
                         const std::function<std::string(const char*)>& shown) {
    const int frames = static_cast<int>(fit.frameMetres.size());
    std::string gaps;
    for (auto [from, to] : fit.gaps) {
        if (!gaps.empty()) {
            gaps += shown(EVO_TRANSLATE_NOOP("Core", ", "));
        }
        const double seconds = fit.frameRate > 0 ? (to + 1 - from) / fit.frameRate : 0;
        gaps += withArgs(
            shown(EVO_TRANSLATE_NOOP("Core", "a %1 s gap bridged at frames %2 to %3")),
            {std::to_string(std::lround(seconds)), std::to_string(from), std::to_string(to)});
    }
    if (fit.coveredFirst > 0 || fit.coveredLast < frames - 1) {
        const std::string first = std::to_string(fit.coveredFirst);
        const std::string last = std::to_string(fit.coveredLast);
        const std::string end = std::to_string(frames - 1);
        return gaps.empty()
                   ? withArgs(shown(EVO_TRANSLATE_NOOP(
                                  "Core", "The track covers frames %1 to %2 of 0 to "
                                          "%3; the rest keeps the route's own entries")),
                              {first, last, end})
                   : withArgs(shown(EVO_TRANSLATE_NOOP(
                                  "Core", "The track covers frames %1 to %2 of 0 to %3 (%4); the "
                                          "rest keeps the route's own entries")),
                              {first, last, end, gaps});
    }
    if (!gaps.empty()) {
        return withArgs(shown(EVO_TRANSLATE_NOOP("Core", "The track covers the whole video (%1)")),
                        {gaps});
    }
    return {};
}

std::optional<std::pair<double, double>> positionAtFrame(const TrackFit& fit, double frame) {
    if (fit.frameLatitude.empty() || !(frame >= fit.coveredFirst) || frame > fit.coveredLast) {
        return std::nullopt;
    }
    const double x = frame / fit.frameStep;
    const auto last = static_cast<double>(fit.frameLatitude.size() - 1);
    if (x > last + 1e-9) {
        return std::nullopt;
    }
    const auto i = static_cast<std::size_t>(std::min(std::floor(x), std::max(0.0, last - 1)));
    if (fit.frameLatitude.size() == 1) {
        return std::pair{fit.frameLatitude[0], fit.frameLongitude[0]};
    }
    const double a = x - static_cast<double>(i);
    double dl = fit.frameLongitude[i + 1] - fit.frameLongitude[i];
    dl -= 360 * std::round(dl / 360);
    return std::pair{fit.frameLatitude[i] + a * (fit.frameLatitude[i + 1] - fit.frameLatitude[i]),
                     fit.frameLongitude[i] + a * dl};
}

namespace {

// Film speeds over frames `from` to `to` that run `metres` between frame `anchor` and the
// track's end (`to` where the frames lie before the track, `from` after it): the whole km/h below
// the even speed, and a km/h more over the frames nearest the track that make up the rest.
std::vector<Speed_UnitData> evenStretches(int from, int anchor, int to, double metres,
                                          bool beforeTrack) {
    const int span = beforeTrack ? to - anchor : anchor - from;
    const double film = metres * 108 / span; // one frame is film speed / 108 metres
    const int lo = static_cast<int>(std::floor(film));
    const int faster = std::clamp(static_cast<int>(std::lround((film - lo) * span)), 0, span);
    if (faster == 0) {
        return {{from, to, lo, lo}};
    }
    if (faster == span) {
        return {{from, to, lo + 1, lo + 1}};
    }
    if (beforeTrack) {
        return {{from, to - faster, lo, lo}, {to - faster, to, lo + 1, lo + 1}};
    }
    if (from + faster + 1 >= to) {
        return {{from, to, lo + 1, lo + 1}};
    }
    return {{from, from + faster + 1, lo + 1, lo + 1}, {from + faster + 1, to, lo, lo}};
}

} // namespace

TrackFit fitTrack(const Track& track, const Geodesy& geodesy, TrackSync sync, VideoTiming video,
                  const std::vector<StationData>& stations,
                  const std::vector<Speed_UnitData>& units, const LineLength& lineLength,
                  const EdgeAnchors& anchors) {
    TrackFit fit;
    const std::vector<TrackPoint> cleaned =
        withoutJumps(track.points, geodesy, fit.notes, fit.droppedPoints);
    const std::vector<TrackPoint>& p = cleaned;
    if (p.size() < 2) {
        fail(track, "The track has fewer than two points with a time", p.empty() ? 0 : p[0].line);
    }
    if (!(video.frameRate > 0) || video.frameCount <= 0) {
        throw DataError("The route's video has no frames to fit the track to");
    }
    const double fps = video.frameRate;
    const int frames = video.frameCount;
    if (sync.frame < 0 || sync.frame >= frames) {
        fail(track,
             "The sync frame " + std::to_string(sync.frame) +
                 " lies outside the video (frames 0 to " + std::to_string(frames - 1) + ")",
             0);
    }
    const double videoStart = sync.time - sync.frame / fps;
    const double videoEnd = sync.time + (frames - 1 - sync.frame) / fps;
    fit.frameZeroTime = videoStart;
    fit.frameRate = fps;
    // The frames the track covers; a few seconds missed at either end are carried as covered.
    fit.coveredFirst = 0;
    fit.coveredLast = frames - 1;
    if (videoStart < p.front().time - CoverSlack) {
        fit.coveredFirst = std::clamp(
            static_cast<int>(std::ceil((p.front().time - videoStart) * fps - 1e-6)), 0, frames - 1);
    }
    if (videoEnd > p.back().time + CoverSlack) {
        fit.coveredLast = std::clamp(
            static_cast<int>(std::floor((p.back().time - videoStart) * fps + 1e-6)), 0, frames - 1);
    }
    if (fit.coveredLast - fit.coveredFirst < 1) {
        // The sync itself may lie before or after the track (a phone's clip that starts before
        // its log): only a sync that leaves the track wholly beside the video is refused.
        if (sync.time < p.front().time || sync.time > p.back().time) {
            fail(track,
                 "The sync time " + clock(sync.time) + " lies outside the track, which runs from " +
                     clock(p.front().time) + " (line " + std::to_string(p.front().line) + ") to " +
                     clock(p.back().time) + " (line " + std::to_string(p.back().line) + ")",
                 0);
        }
        fail(track,
             "The track covers none of the video: the video runs from " + clock(videoStart) +
                 " to " + clock(videoEnd) + ", the track from " + clock(p.front().time) +
                 " (line " + std::to_string(p.front().line) + ") to " + clock(p.back().time) +
                 " (line " + std::to_string(p.back().line) + ")",
             p.front().line);
    }
    // The frames covered and the gaps bridged, named once the gaps are known.
    const std::size_t coverageAt = fit.notes.size();

    fit.positionNoise = positionNoise(p, geodesy);
    const Smoothed sm = smoothPositions(p);
    const std::size_t n = p.size();

    // Standing: the smoothed position moves less over the baseline than the noise could.
    const double standSpeed = std::max(0.4, 0.12 * fit.positionNoise); // m/s
    std::vector<bool> moving(n, true);
    {
        std::size_t lo = 0, hi = 0;
        for (std::size_t i = 0; i < n; ++i) {
            while (p[lo].time < p[i].time - BaselineSeconds) {
                ++lo;
            }
            while (hi + 1 < n && p[hi + 1].time <= p[i].time + BaselineSeconds) {
                ++hi;
            }
            hi = std::max(hi, i);
            const double dt = p[hi].time - p[lo].time;
            if (dt <= 0) {
                continue;
            }
            const double d = geodesy.distance(sm.lat[lo], sm.lon[lo], sm.lat[hi], sm.lon[hi]);
            moving[i] = d / dt >= standSpeed;
        }
        // A stop runs as far as the smoothed position stays put from one point to the next.
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t a = i - 1, b = i; moving[a] != moving[b];) {
                const std::size_t edge = moving[a] ? a : b; // the moving point next to the stop
                const std::size_t inner = moving[a] ? b : a;
                const double dt = std::fabs(p[inner].time - p[edge].time);
                const double step =
                    geodesy.distance(sm.lat[inner], sm.lon[inner], sm.lat[edge], sm.lon[edge]);
                if (dt <= 0 || step / dt >= standSpeed) {
                    break;
                }
                moving[edge] = false;
                if (edge == a && a > 0) {
                    b = a, a = a - 1;
                } else if (edge == b && b + 1 < n) {
                    a = b, b = b + 1;
                } else {
                    break;
                }
            }
        }
    }
    std::vector<double> metres(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        double step = 0;
        if (moving[i] || moving[i - 1]) {
            step = geodesy.distance(sm.lat[i - 1], sm.lon[i - 1], sm.lat[i], sm.lon[i]);
        }
        metres[i] = metres[i - 1] + step;
    }
    // Across a gap the line may be longer than the straight line between its ends (a curving
    // tunnel): the distance after it grows by what the line knows more.
    if (lineLength) {
        double added = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (p[i].time - p[i - 1].time > GapSeconds) {
                const double chord = metres[i] + added - metres[i - 1];
                const auto along = lineLength(sm.lat[i - 1], sm.lon[i - 1], sm.lat[i], sm.lon[i]);
                if (along && *along > chord && *along < 3 * chord + 100) {
                    added += *along - chord;
                }
            }
            metres[i] += added;
        }
    }
    // Speed: the slope of the distance over a Gaussian window.
    std::vector<double> speed(n, 0.0);
    {
        const double reach = 3 * SmoothSeconds;
        std::size_t lo = 0;
        for (std::size_t i = 0; i < n; ++i) {
            while (p[lo].time < p[i].time - reach) {
                ++lo;
            }
            double w = 0, wt = 0, wd = 0, wtt = 0, wtd = 0;
            for (std::size_t j = lo; j < n && p[j].time <= p[i].time + reach; ++j) {
                const double t = p[j].time - p[i].time;
                const double k = std::exp(-0.5 * (t / SmoothSeconds) * (t / SmoothSeconds));
                const double d = metres[j] - metres[i];
                w += k, wt += k * t, wd += k * d, wtt += k * t * t, wtd += k * t * d;
            }
            const double var = wtt - wt * wt / w;
            speed[i] = var > 1e-9 ? std::max(0.0, (wtd - wt * wd / w) / var) : 0.0;
            if (!moving[i]) {
                speed[i] = 0;
            }
        }
    }

    // At the edges of a gap the speed is what a bridge across it starts and ends with: measured
    // over as long a run of points beside it as shows no change of speed. The points' own
    // places along the line (the distance plus each fix's offset from the smoothed place in the
    // direction of travel) carry the receiver's noise unsmoothed, which the test for a change
    // of speed needs.
    {
        std::vector<double> along = metres;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < n ? i + 1 : i;
            const double perLon = std::cos(sm.lat[i] * M_PI / 180);
            double dl = sm.lon[b] - sm.lon[a];
            dl -= 360 * std::round(dl / 360);
            const double dirE = dl * perLon, dirN = sm.lat[b] - sm.lat[a];
            const double len = std::hypot(dirE, dirN);
            if (len <= 0) {
                continue;
            }
            double ol = p[i].longitude - sm.lon[i];
            ol -= 360 * std::round(ol / 360);
            const double offE = ol * perLon, offN = p[i].latitude - sm.lat[i];
            along[i] += (offE * dirE + offN * dirN) / len * MetresPerDegree;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (p[i + 1].time - p[i].time > GapSeconds) {
                if (moving[i]) {
                    speed[i] = edgeSpeed(p, along, i, -1, speed[i]);
                }
                if (moving[i + 1]) {
                    speed[i + 1] = edgeSpeed(p, along, i + 1, 1, speed[i + 1]);
                }
            }
        }
    }

    // Per frame. Across a gap in the track (a tunnel) the speed joins the speeds measured
    // either side and runs the distance between the gap's ends.
    fit.frameMetres.resize(static_cast<std::size_t>(frames));
    std::vector<double> frameSpeed(static_cast<std::size_t>(frames));
    {
        std::size_t hint = 0;
        int gapFrom = -1;
        std::size_t bridged = n; // the point that starts the gap `bridge` runs across
        GapProfile bridge;
        for (int f = fit.coveredFirst; f <= fit.coveredLast; ++f) {
            const double t = sync.time + (f - sync.frame) / fps;
            double m = at(p, metres, t, hint);
            double v = at(p, speed, t, hint);
            const bool inGap = hint + 1 < n && t > p[hint].time && t < p[hint + 1].time &&
                               p[hint + 1].time - p[hint].time > GapSeconds;
            if (inGap) {
                if (bridged != hint) {
                    bridge =
                        bridgeGap(speed[hint], speed[hint + 1], p[hint + 1].time - p[hint].time,
                                  metres[hint + 1] - metres[hint]);
                    bridged = hint;
                }
                const double tau = t - p[hint].time;
                v = bridge.speedAt(tau);
                m = metres[hint] + bridge.distanceAt(tau);
                gapFrom = gapFrom < 0 ? f : gapFrom;
            } else if (gapFrom >= 0) {
                fit.gaps.push_back({gapFrom, f - 1});
                gapFrom = -1;
            }
            // Within the few seconds carried at the ends the speed at the end is held.
            if (t < p.front().time) {
                m -= (p.front().time - t) * v;
            } else if (t > p.back().time) {
                m += (t - p.back().time) * v;
            }
            fit.frameMetres[static_cast<std::size_t>(f)] = m;
            frameSpeed[static_cast<std::size_t>(f)] = v;
        }
        // Outside the covered frames: the route's own film speeds, or the nearest fitted one.
        // One frame is film speed / 108 metres (km/h over 3.6 m/s and 30 frames a film second).
        const double firstFilm = frameSpeed[static_cast<std::size_t>(fit.coveredFirst)] * 3.6;
        const double lastFilm = frameSpeed[static_cast<std::size_t>(fit.coveredLast)] * 3.6;
        for (int f = fit.coveredFirst - 1; f >= 0; --f) {
            const double film = unitSpeedAt(units, f).value_or(firstFilm * 30 / fps);
            fit.frameMetres[static_cast<std::size_t>(f)] =
                fit.frameMetres[static_cast<std::size_t>(f) + 1] - std::max(0.0, film) / 108;
            frameSpeed[static_cast<std::size_t>(f)] = std::max(0.0, film) / 3.6 * fps / 30;
        }
        for (int f = fit.coveredLast + 1; f < frames; ++f) {
            const double film = unitSpeedAt(units, f).value_or(lastFilm * 30 / fps);
            fit.frameMetres[static_cast<std::size_t>(f)] =
                fit.frameMetres[static_cast<std::size_t>(f) - 1] + std::max(0.0, film) / 108;
            frameSpeed[static_cast<std::size_t>(f)] = std::max(0.0, film) / 3.6 * fps / 30;
        }
        const std::string coverage = coverageNote(fit, [](const char* text) { return text; });
        if (!coverage.empty()) {
            fit.notes.insert(fit.notes.begin() + static_cast<std::ptrdiff_t>(coverageAt), coverage);
        }
        fit.frameStep = std::max(1, static_cast<int>(std::lround(fps)));
        hint = 0;
        std::size_t hint2 = 0;
        for (int f = 0; f < frames; f += fit.frameStep) {
            const double t = sync.time + (f - sync.frame) / fps;
            double lat = at(p, sm.lat, t, hint);
            double lon = at(p, sm.lon, t, hint2);
            // Across a gap the place moves on with the bridged distance, not evenly in time.
            if (hint + 1 < n && t > p[hint].time && t < p[hint + 1].time &&
                p[hint + 1].time - p[hint].time > GapSeconds) {
                const double run = metres[hint + 1] - metres[hint];
                const double u =
                    run > 0
                        ? std::clamp((fit.frameMetres[static_cast<std::size_t>(f)] - metres[hint]) /
                                         run,
                                     0.0, 1.0)
                        : 0.0;
                double dl = sm.lon[hint + 1] - sm.lon[hint];
                dl -= 360 * std::round(dl / 360);
                lat = sm.lat[hint] + u * (sm.lat[hint + 1] - sm.lat[hint]);
                lon = sm.lon[hint] + u * dl;
            }
            fit.frameLatitude.push_back(lat);
            fit.frameLongitude.push_back(lon);
        }
    }

    // Film speed over the covered frames: one frame per tick (1/30 s) at the film speed, so
    // km/h x 30 / frame rate. Outside them the route's stretches that lie wholly there are kept;
    // where none is left the nearest fitted film speed is carried.
    {
        const int step = std::max(1, static_cast<int>(std::lround(fps / 2)));
        std::vector<int> sampleFrames;
        std::vector<double> film;
        for (int f = fit.coveredFirst;; f += step) {
            f = std::min(f, fit.coveredLast);
            sampleFrames.push_back(f);
            film.push_back(frameSpeed[static_cast<std::size_t>(f)] * 3.6 * 30 / fps);
            if (f == fit.coveredLast) {
                break;
            }
        }
        if (sampleFrames.size() < 2) {
            sampleFrames.push_back(sampleFrames.back() + 1);
            film.push_back(film.back());
        }
        std::vector<Speed_UnitData> before, after;
        for (const Speed_UnitData& u : units) {
            if (u.EndFrame <= fit.coveredFirst && fit.coveredFirst > 0) {
                before.push_back(u);
            } else if (u.StartFrame >= fit.coveredLast && fit.coveredLast < frames - 1) {
                after.push_back(u);
            }
        }
        const int room = RouteListCapacity - static_cast<int>(before.size() + after.size()) - 2;
        for (fit.speedTolerance = 1.0;; fit.speedTolerance += 0.5) {
            fit.speedUnits = fitStretches(film, sampleFrames, fit.speedTolerance);
            if (static_cast<int>(fit.speedUnits.size()) <= std::max(1, room)) {
                break;
            }
        }
        if (fit.speedTolerance > 1.0) {
            char buf[160];
            std::snprintf(
                buf, sizeof buf,
                "Film speed kept within %.1f km/h: 501 stretches of 1 km/h were not enough",
                fit.speedTolerance);
            fit.notes.push_back(buf);
        }
        // An anchor beyond an end sets the film speed over all of those frames, in two even
        // stretches a km/h apart that run the anchor's distance exactly.
        if (fit.coveredFirst > 0 && before.empty() && anchors.before &&
            anchors.before->frame >= 0 && anchors.before->frame < fit.coveredFirst &&
            anchors.before->metres > 0) {
            before = evenStretches(0, anchors.before->frame, fit.coveredFirst,
                                   anchors.before->metres, true);
        }
        if (fit.coveredLast < frames - 1 && after.empty() && anchors.after &&
            anchors.after->frame > fit.coveredLast && anchors.after->frame < frames &&
            anchors.after->metres > 0) {
            after = evenStretches(fit.coveredLast, anchors.after->frame, frames - 1,
                                  anchors.after->metres, false);
        }
        // The kept stretches meet the fitted ones through a linear stretch, so that the film
        // speed runs on where the route's own entries end.
        if (fit.coveredFirst > 0) {
            const int v = fit.speedUnits.front().StartSpeed;
            if (before.empty()) {
                before.push_back({0, fit.coveredFirst, v, v});
            } else if (before.back().EndFrame < fit.coveredFirst) {
                before.push_back(
                    {before.back().EndFrame, fit.coveredFirst, before.back().EndSpeed, v});
            }
            fit.speedUnits.insert(fit.speedUnits.begin(), before.begin(), before.end());
        }
        if (fit.coveredLast < frames - 1) {
            const int v = fit.speedUnits.back().EndSpeed;
            if (after.empty()) {
                after.push_back({fit.coveredLast, frames - 1, v, v});
            } else if (after.front().StartFrame > fit.coveredLast) {
                after.insert(after.begin(), {fit.coveredLast, after.front().StartFrame, v,
                                             after.front().StartSpeed});
            }
            fit.speedUnits.insert(fit.speedUnits.end(), after.begin(), after.end());
        }
        // Distances outside the covered frames as the drive runs them: at the film speed of
        // those stretches, held where none lies (one frame is film speed / 108 metres).
        std::vector<double> held(static_cast<std::size_t>(frames), 0.0);
        double now = fit.speedUnits.front().StartSpeed;
        for (int f = 0; f < frames; ++f) {
            now = unitSpeedAt(fit.speedUnits, f).value_or(now);
            held[static_cast<std::size_t>(f)] = std::max(0.0, now);
        }
        for (int f = fit.coveredFirst - 1; f >= 0; --f) {
            fit.frameMetres[static_cast<std::size_t>(f)] =
                fit.frameMetres[static_cast<std::size_t>(f) + 1] -
                held[static_cast<std::size_t>(f)] / 108;
        }
        for (int f = fit.coveredLast + 1; f < frames; ++f) {
            fit.frameMetres[static_cast<std::size_t>(f)] =
                fit.frameMetres[static_cast<std::size_t>(f) - 1] +
                held[static_cast<std::size_t>(f)] / 108;
        }
    }

    // Gradients.
    {
        std::vector<double> s, e;
        std::vector<TrackPoint> withElevation;
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isnan(p[i].elevation)) {
                s.push_back(metres[i]);
                e.push_back(p[i].elevation);
                withElevation.push_back(p[i]);
            }
        }
        fit.hasElevation = s.size() >= 3 && s.size() * 2 >= n;
        fit.elevationMetres = s;
        fit.elevations = e;
        if (!fit.hasElevation) {
            fit.notes.push_back("The track has no elevations: the slopes are left as they were");
        } else {
            fit.elevationNoise = std::max(0.1, elevationNoise(withElevation));
            std::vector<double> spacing;
            for (std::size_t i = 1; i < s.size(); ++i) {
                if (s[i] > s[i - 1]) {
                    spacing.push_back(s[i] - s[i - 1]);
                }
            }
            const double gap = std::max(1.0, median(spacing));
            // The stretch over which a regression's gradient error falls to SlopeError.
            const double noiseLength =
                std::pow(fit.elevationNoise * std::sqrt(12 * gap) / SlopeError, 2.0 / 3.0);
            fit.minSlopeMetres = std::clamp(noiseLength, 100.0, 3000.0);
            fit.slopes = slopesFromHeights(s, e, fit.frameMetres, fit.minSlopeMetres,
                                           fit.elevationNoise * PenaltyNoise, fit.coveredFirst,
                                           fit.coveredLast);
        }
    }

    // Stops longer than StandSeconds inside the video.
    for (std::size_t i = 0; i < n;) {
        if (moving[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < n && !moving[j + 1]) {
            ++j;
        }
        const double seconds = p[j].time - p[i].time;
        const double first = (p[i].time - sync.time) * fps + sync.frame;
        const double last = (p[j].time - sync.time) * fps + sync.frame;
        fit.hasStandstills = fit.hasStandstills || seconds > StandSeconds;
        if (seconds > StandSeconds && first >= 0 && first < frames) {
            CandidateStation c;
            c.stopFrame = static_cast<int>(std::ceil(first));
            c.seconds = seconds;
            const double stop = fit.frameMetres[static_cast<std::size_t>(c.stopFrame)];
            c.startFrame = frameAtMetres(fit.frameMetres, stop - CandidateHalfWindow);
            c.endFrame = std::max(static_cast<int>(last),
                                  frameAtMetres(fit.frameMetres, stop + CandidateHalfWindow));
            c.endFrame = std::min(c.endFrame, frames - 1);
            // The train stood there until the track's end (or a few seconds before it).
            if (p.back().time - p[j].time < StandSeconds) {
                fit.finalStop = c;
            }
            bool known = false;
            for (const StationData& st : stations) {
                known = known || (c.stopFrame >= st.StartFrame && c.stopFrame <= st.EndFrame);
            }
            if (!known && !(fit.finalStop && fit.finalStop->stopFrame == c.stopFrame)) {
                fit.candidates.push_back(c);
            }
        }
        i = j + 1;
    }
    // The last station goes where the train stood at the end, when it is not already there.
    std::vector<StationData> placed = stations;
    if (fit.finalStop && !placed.empty()) {
        StationData& last = placed.back();
        if (fit.finalStop->stopFrame >= last.StartFrame &&
            fit.finalStop->stopFrame <= last.EndFrame) {
            fit.finalStop.reset();
        } else {
            last.StartFrame = fit.finalStop->startFrame;
            last.EndFrame = fit.finalStop->endFrame;
        }
    }

    // Distances between stops, from the middles of their platform windows.
    auto middle = [](const StationData& st) {
        return static_cast<long long>(
            std::nearbyint((static_cast<long double>(st.StartFrame) + st.EndFrame) / 2));
    };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].StopType == 1) {
            continue;
        }
        std::size_t j = i + 1;
        while (j < placed.size() && placed[j].StopType == 1) {
            ++j;
        }
        if (j >= placed.size()) {
            break;
        }
        const long long a = middle(placed[i]);
        const long long b = middle(placed[j]);
        if (a < 0 || b < 0 || a >= frames || b >= frames) {
            fit.notes.push_back("Station " + std::to_string(i + 1) +
                                ": the platform window lies outside the video; its "
                                "NextStopDistance is left as it was");
            continue;
        }
        const double d = fit.frameMetres[static_cast<std::size_t>(b)] -
                         fit.frameMetres[static_cast<std::size_t>(a)];
        fit.nextStopDistances.push_back(
            {static_cast<int>(i), static_cast<int>(std::lround(std::max(0.0, d) * 100))});
    }

    return fit;
}

std::vector<SlopeData> slopesFromHeights(const std::vector<double>& s, const std::vector<double>& e,
                                         const std::vector<double>& frameMetres, double minLength,
                                         double noise, int first, int last) {
    if (s.size() < 3 || frameMetres.empty()) {
        return {};
    }
    double penalty = noise * noise * std::log(static_cast<double>(s.size()));
    std::vector<SlopeData> slopes;
    for (int attempt = 0; attempt < 20; ++attempt, penalty *= 2) {
        slopes.clear();
        for (const Segment& seg :
             refineSlopes(s, e, fitSlopes(s, e, minLength, penalty), minLength)) {
            const int a = std::max(
                first, seg.from <= frameMetres.front() ? 0 : frameAtMetres(frameMetres, seg.from));
            const int b = std::min(last, frameAtMetres(frameMetres, seg.to));
            // Never a value the route reader would not take back.
            const double gradient = std::isfinite(seg.gradient)
                                        ? std::clamp(seg.gradient, -MaxGradient, MaxGradient)
                                        : 0.0;
            const Fixed4 g = Fixed4::fromLD(std::round(gradient * 10) / 10.0L);
            if (b <= a) {
                continue;
            }
            if (!slopes.empty() && slopes.back().Gradient == g) {
                slopes.back().EndFrame = b;
                continue;
            }
            if (!slopes.empty()) {
                slopes.back().EndFrame = a;
            }
            slopes.push_back({a, b, g});
        }
        if (static_cast<int>(slopes.size()) <= RouteListCapacity) {
            break;
        }
    }
    if (!slopes.empty()) {
        slopes.front().StartFrame = first;
        slopes.back().EndFrame = last;
    }
    return slopes;
}

std::vector<Speed_UnitData> speedUnitsOf(const RouteDocument& doc) {
    std::vector<Speed_UnitData> out;
    for (const RouteEntry& e : doc.entries(RouteList::SpeedUnit)) {
        out.push_back(std::get<Speed_UnitData>(e));
    }
    return out;
}

// Keeps the document's order, so that a position in the result is also the station's index in the
// document.
std::vector<StationData> stationsOf(const RouteDocument& doc) {
    std::vector<StationData> out;
    for (const RouteEntry& e : doc.entries(RouteList::Station)) {
        out.push_back(std::get<StationData>(e));
    }
    return out;
}

std::string slopesSignature(const RouteDocument& doc) {
    std::string text;
    for (const RouteEntry& e : doc.entries(RouteList::Slope)) {
        const auto& s = std::get<SlopeData>(e);
        text += std::to_string(s.StartFrame) + ' ' + std::to_string(s.EndFrame) + ' ' +
                std::to_string(s.Gradient.raw) + ';';
    }
    return text;
}

std::unique_ptr<RouteEdit> trackImportEdit(const RouteDocument& doc, const TrackFit& fit,
                                           std::string label, bool slopes) {
    auto group = std::make_unique<EditGroup>(std::move(label));
    std::vector<RouteEntry> units(fit.speedUnits.begin(), fit.speedUnits.end());
    group->add(std::make_unique<ReplaceList>(RouteList::SpeedUnit, std::move(units), "Film speed"));
    if (fit.hasElevation && slopes) {
        // The route's slopes where the track has no points stay.
        std::vector<RouteEntry> kept, after;
        for (const RouteEntry& e : doc.entries(RouteList::Slope)) {
            const auto& s = std::get<SlopeData>(e);
            if (s.EndFrame <= fit.coveredFirst && fit.coveredFirst > 0) {
                kept.push_back(e);
            } else if (s.StartFrame >= fit.coveredLast &&
                       fit.coveredLast + 1 < static_cast<int>(fit.frameMetres.size())) {
                after.push_back(e);
            }
        }
        kept.insert(kept.end(), fit.slopes.begin(), fit.slopes.end());
        kept.insert(kept.end(), after.begin(), after.end());
        group->add(std::make_unique<ReplaceList>(RouteList::Slope, std::move(kept), "Slopes"));
    }
    // The route as it will be, for the distances the new film speeds run between the stops.
    RouteDocument after = doc;
    after.replaceList(RouteList::SpeedUnit,
                      std::vector<RouteEntry>(fit.speedUnits.begin(), fit.speedUnits.end()));
    const int count = doc.count(RouteList::Station);
    if (fit.finalStop && count > 0) {
        StationData last = std::get<StationData>(doc.entry(RouteList::Station, count - 1));
        last.StartFrame = fit.finalStop->startFrame;
        last.EndFrame = fit.finalStop->endFrame;
        after.replaceEntry(RouteList::Station, count - 1, last);
        group->add(std::make_unique<ChangeEntry>(RouteList::Station, count - 1, last));
    }
    for (auto [index, fitted] : fit.nextStopDistances) {
        if (index >= count) {
            continue;
        }
        StationData st = std::get<StationData>(after.entry(RouteList::Station, index));
        // The film distance to the next stop: with film speeds rounded to whole km/h (halves of
        // the camera's speed at 60 frames a second) the track's own metres would put the stop
        // mark frames away from the middle of the next window.
        int next = index + 1;
        while (next < count &&
               std::get<StationData>(after.entry(RouteList::Station, next)).StopType == 1) {
            ++next;
        }
        long long cm = fitted;
        if (next < count) {
            const long long film = filmDistance(
                after, platformMiddle(st),
                platformMiddle(std::get<StationData>(after.entry(RouteList::Station, next))));
            if (film > 0) {
                cm = std::min<long long>(film, std::numeric_limits<int>::max());
            }
        }
        if (st.NextStopDistance != cm) {
            st.NextStopDistance = static_cast<int>(cm);
            group->add(std::make_unique<ChangeEntry>(RouteList::Station, index, st));
        }
    }
    return group;
}

} // namespace evo
