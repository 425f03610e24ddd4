// The timetable: each stop's announcement before its departure, the stops in time order, and
// the drive starting before the first departure.
#include <cstdio>
#include <string>

#include "checker/CheckContext.h"
#include "common/ProgramState.h"

namespace evo {

namespace {

constexpr int TicksPerSecond = 30;

// Ticks since midnight as "h:mm:ss" (with the ticks themselves, which the file holds).
std::string clock(int ticks) {
    const long long s = ticks / TicksPerSecond;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld (%d)", s / 3600, s / 60 % 60, s % 60, ticks);
    return buf;
}

} // namespace

void checkTimes(CheckContext& c) {
    if (!c.route.found) {
        return;
    }
    const RouteFile& r = c.ps.route;
    const ReadLog& log = c.route.log;
    int previous = -1; // the stop before, by index
    bool first = true;
    for (int i = 0; i < r.Stations.count; ++i) {
        const StationData& s = r.Stations[i];
        if (s.StopType == 1 || !entryOk(log, "[Station]", i)) {
            continue;
        }
        const std::string name = c.shown(s.Name);
        if (s.AnnounceTime >= s.DepartTime) {
            c.add("station-time", c.route.name, entryLine(log, "[Station]", i, 6),
                  name + ": the departure at " + clock(s.DepartTime) +
                      " is not after the announcement at " + clock(s.AnnounceTime) +
                      " (the doors close first and the announcement never plays)");
        }
        if (previous >= 0 && s.AnnounceTime <= r.Stations[previous].DepartTime) {
            c.add("timetable", c.route.name, entryLine(log, "[Station]", i, 5),
                  name + ": the announcement at " + clock(s.AnnounceTime) +
                      " is not after the departure from " + c.shown(r.Stations[previous].Name) +
                      " at " + clock(r.Stations[previous].DepartTime));
        }
        const int startLine = keyLine(log, "[StartTime]");
        if (first && startLine > 0 && r.StartTime >= s.DepartTime) {
            c.add("start-time", c.route.name, startLine + 1,
                  "[StartTime] " + clock(r.StartTime) + " is not before the first departure, " +
                      name + " at " + clock(s.DepartTime));
        }
        first = false;
        previous = i;
    }
}

} // namespace evo
