#pragma once

#include <string>

#include "Route.h"

namespace demogen {

// Renders the cab view of a route, one frame per route frame, into its [Path] video.
void renderRouteVideo(const std::string& root, const Route& r);

} // namespace demogen
