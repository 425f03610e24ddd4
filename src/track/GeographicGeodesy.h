#pragma once

#include "studio/Track.h"

namespace evo {

// Geodesic distances on the WGS 84 ellipsoid (GeographicLib, accurate to nanometres).
class GeographicGeodesy : public Geodesy {
public:
    double distance(double lat1, double lon1, double lat2, double lon2) const override;
};

} // namespace evo
