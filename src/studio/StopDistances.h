#pragma once

#include <memory>
#include <string>
#include <vector>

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

// Adding several stations (each at the index that keeps the list in frame order), with the
// distances of the stops around each computed as addStationEdit does; one undoable edit.
std::unique_ptr<RouteEdit> addStationsEdit(const RouteDocument& doc,
                                           const std::vector<StationData>& stations,
                                           std::string label);

// Deleting station `index`: the stop before it takes the film distance on to the stop that
// now follows it. One undoable edit.
std::unique_ptr<RouteEdit> removeStationEdit(const RouteDocument& doc, int index);

// Changing station `index` to `station` (moved in the timeline, typed in the inspector): when
// its platform or its stop type changed, its own distance to the next stop and that of the stop
// before it follow, unless the change is the distance itself. One undoable edit.
std::unique_ptr<RouteEdit> changeStationEdit(const RouteDocument& doc, int index,
                                             StationData station, std::string label = {});

} // namespace evo
