#pragma once

namespace evo {

// A WGS 84 position in degrees.
struct GeoPoint {
    double latitude = 0, longitude = 0;
};

} // namespace evo
