#pragma once

#include <vector>

namespace evo {

// A speed profile across a stretch where the track has no points (a tunnel): corners of a
// piecewise linear speed over time, from the measured speed at its start to the one at its
// end, whose distance is the distance between the stretch's ends.
struct GapProfile {
    struct Corner {
        double time;  // seconds from the start of the stretch
        double speed; // m/s
    };
    std::vector<Corner> corners;

    double speedAt(double t) const;
    double distanceAt(double t) const; // metres run from the start to t
};

// The train holds the speed it entered with, changes it as a train does (at 0.5 m/s², or
// faster when the stretch is too short for that) and holds the speed it leaves with; where the
// distance asks for more or less than that, it runs faster or slower in the middle. The speed
// is continuous at both ends and never negative. `seconds` > 0, speeds and `metres` >= 0.
GapProfile bridgeGap(double entrySpeed, double exitSpeed, double seconds, double metres);

} // namespace evo
