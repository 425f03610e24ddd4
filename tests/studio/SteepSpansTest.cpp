#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "studio/SteepSpans.h"

namespace evo {
namespace {

// Heights every 10 m over 3 km: a valley under a bridge and a hill over a tunnel are taken off
// the ground; a mountain line's own climb, a step that stays and the model's noise are not.
TEST(SteepSpans, ValleysAndHillsSteeperThanARailwayBetweenJoinableEnds) {
    struct Case {
        const char* name;
        std::function<double(double)> ground; // height at metres along
        double from, to;                      // the span expected, or from > to for none
    };
    const Case cases[] = {
        {"valley 15 m deep under a bridge",
         [](double m) { return 40 + 0.005 * m - (m > 1400 && m < 1600 ? 15 : 0); }, 1400, 1600},
        {"hill 40 m over a tunnel",
         [](double m) {
             return 40 + (m > 700 && m < 1200 ? 40 * std::sin((m - 700) / 500 * M_PI) : 0);
         },
         700, 1200},
        {"a mountain line climbing 60 per mille", [](double m) { return 0.06 * m; }, 1, 0},
        {"a step up that stays (the line climbs on beside a cliff)",
         [](double m) { return m > 1500 ? 30 : 0; }, 1, 0},
        {"a dip of 3 m, within a cutting's depth",
         [](double m) { return m > 1400 && m < 1500 ? -3 : 0; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> s, h;
        for (double m = 0; m <= 3000; m += 10) {
            s.push_back(m);
            h.push_back(c.ground(m));
        }
        const auto spans = steepSpans(s, h);
        if (c.from > c.to) {
            EXPECT_TRUE(spans.empty());
            continue;
        }
        ASSERT_EQ(spans.size(), 1u);
        // The span holds the whole valley or hill and reaches no more than 100 m beyond it.
        EXPECT_LE(s[spans[0].first], c.from);
        EXPECT_GE(s[spans[0].first], c.from - 100);
        EXPECT_GE(s[spans[0].second], c.to);
        EXPECT_LE(s[spans[0].second], c.to + 100);
    }
    // A noisy flat model (a few metres, as SRTM tiles) has no valley or hill of its own.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 3);
    std::vector<double> s, h;
    for (double m = 0; m <= 3000; m += 10) {
        s.push_back(m);
        h.push_back(50 + noise(random));
    }
    EXPECT_TRUE(steepSpans(s, h).empty());
}

} // namespace
} // namespace evo
