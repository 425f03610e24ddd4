#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "studio/OpenDataParts.h"

namespace evo {
namespace {

// A profile as corners (metres, height); its gradient (per mille) at a distance.
using Corners = std::vector<std::pair<double, double>>;

double gradientAt(const Corners& c, double m) {
    for (std::size_t k = 0; k + 1 < c.size(); ++k) {
        if (m >= c[k].first && m <= c[k + 1].first && c[k + 1].first > c[k].first) {
            return (c[k + 1].second - c[k].second) / (c[k + 1].first - c[k].first) * 1000;
        }
    }
    return NAN;
}

double heightAt(const Corners& c, double m) {
    for (std::size_t k = 0; k + 1 < c.size(); ++k) {
        if (m >= c[k].first && m <= c[k + 1].first) {
            const double u = (m - c[k].first) / (c[k + 1].first - c[k].first);
            return c[k].second + u * (c[k + 1].second - c[k].second);
        }
    }
    return NAN;
}

// A span from 1000 m to 1500 m with level ground either side of its ends' heights, the
// profile inside given by `truth`: the track's heights every 20 m from 800 m to 1700 m with
// `noise` metres of noise and a drift of a few metres; the ground beside the span is known.
TEST(SpanProfileTest, TheTrackShowsTheShapeInsideOnlyWhereItsHeightsCan) {
    struct Case {
        std::string name;
        Corners truth; // from 1000 to 1500 m
        double noise;  // metres; below 0: no track heights inside
        double within; // per mille RMS over the span
    };
    const std::vector<Case> cases{
        // A summit inside (drainage both ways), heights of a barometric logger.
        {"summit", {{1000, 50}, {1150, 53}, {1250, 53}, {1450, 51}, {1500, 51}}, 0.05, 1.0},
        // The gradient after the span begins inside it: the two gradients meet.
        {"meeting", {{1000, 50}, {1100, 50}, {1500, 44}}, 0.05, 1.0},
        // A phone's noisy heights along a steady gradient add no corners to it.
        {"steady", {{1000, 50}, {1500, 55}}, 3.0, 0.3},
        // No fix in the tunnel: a cubic joins the gradients either side smoothly, here 10 per
        // mille falling steadily to level.
        {"no fix", {}, -1, 0.5},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        for (double x = 0; c.name == "no fix" && x <= 500; x += 5) {
            c.truth.push_back({1000 + x, 50 + 0.01 * x - 0.00001 * x * x});
        }
        const Corners& t = c.truth;
        const double before = gradientAt(t, 1000) / 1000;
        const double after = gradientAt(t, 1500) / 1000;
        auto ground = [&](double m) -> std::optional<double> {
            if (m <= 1000) {
                return t.front().second + before * (m - 1000);
            }
            if (m >= 1500) {
                return t.back().second + after * (m - 1500);
            }
            return std::nullopt;
        };
        std::vector<double> ms, hs;
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 1);
        for (double m = 800; m <= 1700; m += 20) {
            if (c.noise < 0 && m > 1000 && m < 1500) {
                continue;
            }
            const double h = m <= 1000 || m >= 1500 ? *ground(m) : heightAt(t, m);
            ms.push_back(m);
            hs.push_back(h + 3 + 0.002 * (m - 800) + std::max(0.0, c.noise) * noise(random));
        }
        const SpanEnds ends{1000, 1500, t.front().second, t.back().second, before, after};
        const Corners got = spanProfile(ends, ms, hs, ground, 40);
        ASSERT_GE(got.size(), 2u);
        EXPECT_DOUBLE_EQ(got.front().first, 1000);
        EXPECT_DOUBLE_EQ(got.back().first, 1500);
        EXPECT_NEAR(got.front().second, t.front().second, 1e-9);
        EXPECT_NEAR(got.back().second, t.back().second, 1e-9);
        double sum = 0;
        int n = 0;
        for (double m = 1001; m < 1500; m += 2, ++n) {
            const double d = gradientAt(got, m) - gradientAt(t, m);
            sum += d * d;
        }
        EXPECT_LT(std::sqrt(sum / n), c.within);
    }
}

} // namespace
} // namespace evo
