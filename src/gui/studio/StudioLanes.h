#pragma once

#include <vector>

#include "gui/studio/StudioTimeline.h"
#include "studio/RouteEntry.h"

namespace evo {

class RouteDocument;

// The lists that the timeline shows, one lane each, top to bottom.
const std::vector<RouteList>& timelineLists();
// The lane of a list (-1 when the timeline does not show it).
int laneOfList(RouteList list);

// The lanes of a route: every entry of each shown list as a span of frames.
std::vector<TimelineLane> routeLanes(const RouteDocument& doc);
// One entry as the timeline draws it.
TimelineSpan entrySpan(RouteList list, const RouteEntry& entry);
// The entry after a finished drag of part of it by frames.
RouteEntry movedEntry(RouteList list, const RouteEntry& entry, TimelineGrip grip, int delta);
// The first frame an entry stands on (where "go to" takes the video).
int entryFrame(RouteList list, const RouteEntry& entry);
// What the studio calls a list's lane and its entries ("Speed limits").
const char* laneName(RouteList list);

} // namespace evo
