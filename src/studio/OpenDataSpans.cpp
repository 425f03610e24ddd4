#include <algorithm>
#include <cmath>
#include <limits>

#include "studio/OpenDataParts.h"

namespace evo {

namespace {

constexpr double AnchorMetres = 200;     // track heights this far beside a span tie its drift down
constexpr int MinInside = 5;             // track heights a span needs to show its shape
constexpr int MaxCorners = 40;           // places a corner may take along a span
constexpr double MinPiece = 30;          // metres: the shortest gradient inside a span
constexpr double MaxSpanGradient = 0.04; // no railway's gradient changes by more inside a span

// A line through corners: heights `base` + g * `dir` at `metres`.
struct Shape {
    std::vector<double> metres, base, dir;
    int params = 0; // corners placed and gradients chosen to fit the track's heights
};

double along(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    if (x <= xs.front()) {
        return ys.front();
    }
    if (x >= xs.back()) {
        return ys.back();
    }
    const auto k = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    const double u = (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
    return ys[k - 1] + u * (ys[k] - ys[k - 1]);
}

// Least squares of the heights against a shape, with the track's drift (an offset and a trend
// over the span) and, where the shape has one, the free gradient: returns the squared error and
// sets that gradient.
double misfit(const Shape& sh, const std::vector<double>& m, const std::vector<double>& h,
              const std::vector<bool>& anchor, double from, double length, double* g) {
    // Unknowns: offset, trend, gradient (only where the shape has a free one).
    const bool free =
        sh.params > 0 && std::any_of(sh.dir.begin(), sh.dir.end(), [](double d) { return d != 0; });
    const int u = free ? 3 : 2;
    double a[3][3] = {}, b[3] = {}, rr = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double base = anchor[i] ? 0.0 : along(sh.metres, sh.base, m[i]);
        const double dir = anchor[i] || !free ? 0.0 : along(sh.metres, sh.dir, m[i]);
        const double r = h[i] - base;
        const double x[3] = {1.0, (m[i] - from) / length, dir};
        for (int p = 0; p < u; ++p) {
            for (int q = 0; q < u; ++q) {
                a[p][q] += x[p] * x[q];
            }
            b[p] += x[p] * r;
        }
        rr += r * r;
    }
    // Gauss-Jordan on the small normal equations; a singular one fits nothing.
    double s[3] = {b[0], b[1], b[2]};
    for (int p = 0; p < u; ++p) {
        int pivot = p;
        for (int q = p + 1; q < u; ++q) {
            if (std::fabs(a[q][p]) > std::fabs(a[pivot][p])) {
                pivot = q;
            }
        }
        if (std::fabs(a[pivot][p]) < 1e-12) {
            return std::numeric_limits<double>::infinity();
        }
        std::swap(a[p], a[pivot]);
        std::swap(s[p], s[pivot]);
        for (int q = 0; q < u; ++q) {
            if (q != p) {
                const double f = a[q][p] / a[p][p];
                for (int c = 0; c < u; ++c) {
                    a[q][c] -= f * a[p][c];
                }
                s[q] -= f * s[p];
            }
        }
    }
    double x[3] = {};
    double fitted = 0;
    for (int p = 0; p < u; ++p) {
        x[p] = s[p] / a[p][p];
        fitted += x[p] * b[p];
    }
    if (g != nullptr) {
        *g = free ? x[2] : 0.0;
    }
    return std::max(0.0, rr - fitted);
}

// A cubic through both ends' heights with their gradients, as corners `pieces` apart.
Shape cubic(const SpanEnds& e, int pieces) {
    const double len = e.to - e.from;
    Shape sh;
    for (int k = 0; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces;
        const double t2 = t * t, t3 = t2 * t;
        sh.metres.push_back(e.from + t * len);
        sh.base.push_back((2 * t3 - 3 * t2 + 1) * e.fromHeight +
                          (t3 - 2 * t2 + t) * len * e.fromGradient +
                          (3 * t2 - 2 * t3) * e.toHeight + (t3 - t2) * len * e.toGradient);
        sh.dir.push_back(0);
    }
    return sh;
}

} // namespace

std::vector<std::pair<double, double>>
spanProfile(const SpanEnds& e, const std::vector<double>& trackMetres,
            const std::vector<double>& trackHeights,
            const std::function<std::optional<double>(double)>& ground, double pieceMetres) {
    const double len = e.to - e.from;
    const double ga = e.fromGradient, gb = e.toGradient;
    const double ha = e.fromHeight, hb = e.toHeight;
    // The track's heights inside, and beside it on the ground (as residuals to the raster).
    std::vector<double> m, h;
    std::vector<bool> anchor;
    int inside = 0;
    const auto lo = std::lower_bound(trackMetres.begin(), trackMetres.end(), e.from - AnchorMetres);
    for (auto it = lo; it != trackMetres.end() && *it <= e.to + AnchorMetres; ++it) {
        const double at = *it;
        const double height = trackHeights[static_cast<std::size_t>(it - trackMetres.begin())];
        if (at > e.from && at < e.to) {
            m.push_back(at), h.push_back(height), anchor.push_back(false);
            ++inside;
        } else if (const std::optional<double> g = ground(at)) {
            m.push_back(at), h.push_back(height - *g), anchor.push_back(true);
        }
    }
    // Without the track's heights: a cubic through both ends' heights with the gradients
    // measured outside, cut into pieces.
    const int pieces =
        len > 0 ? std::max(1, static_cast<int>(std::ceil(len / std::max(1.0, pieceMetres)))) : 1;
    if (inside < MinInside || !(len > 0)) {
        const Shape sh = cubic(e, pieces);
        std::vector<std::pair<double, double>> out;
        for (std::size_t k = 0; k < sh.metres.size(); ++k) {
            out.push_back({sh.metres[k], sh.base[k]});
        }
        return out;
    }
    // The shapes a railway's profile takes between the ends: the gradients outside run on into
    // the span and meet through one or two gradients between them (corners placed where the
    // track's heights fit best), or a straight chord. The shape that fits the track's heights
    // best for the corners it places (Schwarz's criterion) wins.
    std::vector<Shape> shapes;
    shapes.push_back({{e.from, e.to}, {ha, hb}, {0, 0}, 0});
    shapes.push_back(cubic(e, std::max(1, static_cast<int>(std::ceil(len / 10)))));
    const int steps = std::clamp(static_cast<int>(len / 10), 2, MaxCorners);
    std::vector<double> at;
    for (int k = 1; k < steps; ++k) {
        at.push_back(e.from + len * k / steps);
    }
    const double chord = (hb - ha) / len;
    auto sane = [&](double g) {
        return std::fabs(g - chord) <=
               MaxSpanGradient + std::fabs(ga - chord) + std::fabs(gb - chord);
    };
    for (std::size_t i = 0; i < at.size(); ++i) {
        for (std::size_t j = i + 1; j < at.size(); ++j) {
            const double k1 = at[i], k2 = at[j];
            if (k1 - e.from < MinPiece || e.to - k2 < MinPiece || k2 - k1 < MinPiece) {
                continue;
            }
            const double h1 = ha + ga * (k1 - e.from), h2 = hb - gb * (e.to - k2);
            if (sane((h2 - h1) / (k2 - k1))) {
                shapes.push_back({{e.from, k1, k2, e.to}, {ha, h1, h2, hb}, {0, 0, 0, 0}, 2});
            }
            // Three corners: a free gradient from k1 to k2, then on to k3 and the exit's.
            for (std::size_t q = j + 1; q < at.size(); ++q) {
                const double k3 = at[q];
                const double h3 = hb - gb * (e.to - k3);
                if (k3 - k2 < MinPiece || e.to - k3 < MinPiece) {
                    continue;
                }
                shapes.push_back(
                    {{e.from, k1, k2, k3, e.to}, {ha, h1, h1, h3, hb}, {0, 0, k2 - k1, 0, 0}, 4});
            }
        }
    }
    if (ga != gb) {
        const double k = (hb - ha + ga * e.from - gb * e.to) / (ga - gb);
        if (k > e.from + MinPiece && k < e.to - MinPiece) {
            shapes.push_back({{e.from, k, e.to}, {ha, ha + ga * (k - e.from), hb}, {0, 0, 0}, 0});
        }
    }
    const double n = static_cast<double>(m.size());
    double best = std::numeric_limits<double>::infinity();
    std::size_t chosen = 0;
    double chosenG = 0;
    for (std::size_t c = 0; c < shapes.size(); ++c) {
        const Shape& sh = shapes[c];
        double g = 0;
        const double sse = misfit(sh, m, h, anchor, e.from, len, &g);
        if (sh.params == 4 && !sane(g)) {
            continue;
        }
        const double score = n * std::log(std::max(sse, 1e-9) / n) + sh.params * std::log(n);
        if (score < best) {
            best = score;
            chosen = c;
            chosenG = g;
        }
    }
    // The cubic is given in pieces of the length asked for.
    const Shape& sh = chosen == 1 ? cubic(e, pieces) : shapes[chosen];
    std::vector<std::pair<double, double>> out;
    for (std::size_t k = 0; k < sh.metres.size(); ++k) {
        out.push_back({sh.metres[k], sh.base[k] + chosenG * sh.dir[k]});
    }
    return out;
}

} // namespace evo
