#pragma once

#include <optional>

#include "studio/RouteDocument.h"

namespace evo {

// The time of day (ticks) the route's timetable gives for `frame`: at a stop's platform its
// AnnounceTime (when the studio's stations stand there); between two stops the departure of the
// one before and the announcement of the next, shared out by frames; before the first and after
// the last stop the video's own time from there. Nothing when the route has no stop with a
// time. `frameRate` is the video's.
std::optional<int> timetableTimeAt(const RouteDocument& doc, int frame, double frameRate);

} // namespace evo
