/*
 * Gives the shortest distance in metres between two points in degrees on the WGS84 ellipsoid.
 */
#include "track/GeographicGeodesy.h"

#include <GeographicLib/Geodesic.hpp>

namespace evo {

double GeographicGeodesy::distance(double lat1, double lon1, double lat2, double lon2) const {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12);
    return s12;
}

} // namespace evo
