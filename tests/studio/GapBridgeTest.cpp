#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "studio/GapBridge.h"

namespace evo {
namespace {

// Every bridge starts and ends at the measured speeds, runs the gap's distance, never goes
// backwards and changes speed without jumps.
TEST(GapBridge, JoinsBothSpeedsAndRunsTheDistance) {
    struct Case {
        const char* name;
        double entry, exit, seconds, metres;
        double middle; // the speed half way through (m/s), or -1 where any will do
    };
    const Case cases[] = {
        {"steady", 20, 20, 60, 1200, 20},
        {"braking late", 20, 8, 65, 1100, 20},
        {"braking early", 20, 8, 65, 700, 8},
        {"speeding up", 8, 20, 65, 900, -1},
        {"faster in the middle", 15, 15, 60, 1500, -1},
        {"far faster than a train speeds up", 10, 10, 20, 2000, -1},
        {"slower in the middle", 15, 15, 60, 500, -1},
        {"standing in the gap", 15, 15, 60, 100, 0},
        {"standing at both ends", 0, 0, 30, 0, 0},
        {"too short to change at the usual rate", 25, 5, 10, 150, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GapProfile g = bridgeGap(c.entry, c.exit, c.seconds, c.metres);
        EXPECT_NEAR(g.speedAt(0), c.entry, 1e-6);
        EXPECT_NEAR(g.speedAt(c.seconds), c.exit, 1e-6);
        EXPECT_NEAR(g.distanceAt(c.seconds), c.metres, 0.01);
        if (c.middle >= 0) {
            EXPECT_NEAR(g.speedAt(c.seconds / 2), c.middle, 0.01);
        }
        double before = g.speedAt(0), worstStep = 0;
        for (double t = 0.01; t <= c.seconds; t += 0.01) {
            const double v = g.speedAt(t);
            EXPECT_GE(v, 0);
            worstStep = std::max(worstStep, std::fabs(v - before));
            before = v;
        }
        EXPECT_LT(worstStep, 2.0); // m/s in 10 ms: even the hardest rate here is a ramp
    }
}

} // namespace
} // namespace evo
