#pragma once

#include <string>

#include "Route.h"

namespace demogen {

// Writes the GPS track that the route video's camera would have logged: one point a second
// (GPX 1.1), its position following the film speed and the curves of the route, its elevation
// the gradients, each with a few metres of noise. Frame f was filmed at the route's start time
// plus (f - StartPos) / 30 s on 1 May 2026 (UTC). Written to track/PREFIX.gpx.
void writeTrack(const std::string& root, const Route& r);

// The track time (ISO 8601) at which frame `frame` was filmed: a sync pair for the import.
std::string trackTimeOfFrame(const Route& r, int frame);

} // namespace demogen
