#include "studio/SteepSpans.h"

#include <algorithm>
#include <cmath>

#include "studio/Median.h"

namespace evo {

namespace {

constexpr double WindowMetres = 60;    // the gradient is judged over this length
constexpr double MarginMetres = 40;    // a span reaches this far beyond its steep parts
constexpr double JoinGradient = 40;    // per mille: the line between a span's ends
constexpr double MaxSpanMetres = 5000; // the longest valley or hill taken for a bridge or tunnel
constexpr double DepartMetres = 5;     // the ground leaves the line between the ends by this much

struct Run {
    std::size_t first, last;
    int sign;
};

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> steepSpans(const std::vector<double>& s,
                                                            const std::vector<double>& h) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    const std::size_t n = std::min(s.size(), h.size());
    if (n < 5) {
        return out;
    }
    // The model's noise from the second differences of its heights (robust to the few steep
    // places themselves).
    std::vector<double> curve;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        curve.push_back(std::fabs(h[i + 1] - 2 * h[i] + h[i - 1]));
    }
    const double noise = 1.4826 * median(std::move(curve)) / std::sqrt(6.0);
    // Steep samples: the height changes across the window by more than a railway climbs there
    // and by more than the noise makes.
    std::vector<int> steep(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t a = i, b = i;
        while (a > 0 && s[i] - s[a - 1] <= WindowMetres / 2) {
            --a;
        }
        while (b + 1 < n && s[b + 1] - s[i] <= WindowMetres / 2) {
            ++b;
        }
        const double run = s[b] - s[a];
        const double rise = h[b] - h[a];
        if (run > 0 && std::fabs(rise) > SteepestRailway / 1000 * run &&
            std::fabs(rise) > 4 * noise) {
            steep[i] = rise > 0 ? 1 : -1;
        }
    }
    std::vector<Run> runs;
    for (std::size_t i = 0; i < n; ++i) {
        if (steep[i] == 0) {
            continue;
        }
        if (!runs.empty() && runs.back().sign == steep[i] && runs.back().last + 1 == i) {
            runs.back().last = i;
        } else {
            runs.push_back({i, i, steep[i]});
        }
    }
    auto before = [&](std::size_t i) {
        std::size_t k = i;
        while (k > 0 && s[i] - s[k - 1] <= MarginMetres) {
            --k;
        }
        return k;
    };
    auto after = [&](std::size_t i) {
        std::size_t k = i;
        while (k + 1 < n && s[k + 1] - s[i] <= MarginMetres) {
            ++k;
        }
        return k;
    };
    // From each steep run, the first later run that brings the ground back to where a railway
    // could join the two ends, the ground between leaving that line: one span.
    for (std::size_t i = 0; i < runs.size();) {
        const std::size_t a = before(runs[i].first);
        bool found = false;
        for (std::size_t j = i + 1; j < runs.size() && s[runs[j].last] - s[a] <= MaxSpanMetres;
             ++j) {
            if (runs[j].sign == runs[i].sign) {
                continue;
            }
            const std::size_t b = after(runs[j].last);
            const double length = s[b] - s[a];
            if (length <= 0 || std::fabs(h[b] - h[a]) > JoinGradient / 1000 * length) {
                continue;
            }
            double depart = 0;
            for (std::size_t k = a; k <= b; ++k) {
                const double line = h[a] + (h[b] - h[a]) * (s[k] - s[a]) / length;
                depart = std::max(depart, std::fabs(h[k] - line));
            }
            if (depart < DepartMetres + 2 * noise) {
                continue;
            }
            out.push_back({a, b});
            i = j + 1;
            found = true;
            break;
        }
        if (!found) {
            ++i;
        }
    }
    return out;
}

} // namespace evo
