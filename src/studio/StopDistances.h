#pragma once

#include <memory>

#include "studio/RouteDocument.h"
#include "studio/RouteEdits.h"

namespace evo {

// The distance in cm the train runs from frame `from` to frame `to` (exclusive) on the route's
// film speeds, as the program advances the frames: each frame runs its film speed for one tick,
// 1/1.08 cm per km/h; the last stretch holding a frame sets its speed, between stretches the
// speed stays, and a speed of 0 or less counts as 1. 0 when `to` is not after `from`; -1 for frame
// numbers far beyond any video.
long long filmDistance(const RouteDocument& doc, int from, int to);

// The frame where a jump to the station stands the train: the middle of its platform window.
int platformMiddle(const StationData& station);

// Adding `station` at `index` of the station list as one undoable edit: when it stops between
// two stops, the stop before it gets the film distance to it as its NextStopDistance and it
// gets the film distance on to the next stop, so the stop marks stay inside their windows.
std::unique_ptr<RouteEdit> addStationEdit(const RouteDocument& doc, int index, StationData station);

} // namespace evo
