#include "studio/StopDistances.h"

#include "studio/EntryFields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace evo {

namespace {

// The nearest stopping station from `i` on in the direction `step`, or -1.
int stopFrom(const RouteDocument& doc, int i, int step) {
    // A start outside the list gives -1 at once, as when looking back from index 0.
    for (; i >= 0 && i < doc.count(RouteList::Station); i += step) {
        if (std::get<StationData>(doc.entry(RouteList::Station, i)).StopType != 1) {
            return i;
        }
    }
    return -1;
}

// Longer than any route video (weeks of film): such frame numbers are left alone.
constexpr int MaxSteppedFrames = 1 << 27;

// Limits only the upper end; callers have already sorted out the negative result of filmDistance.
int clampedCm(long long cm) {
    return static_cast<int>(std::min<long long>(cm, std::numeric_limits<int>::max()));
}

} // namespace

long long filmDistance(const RouteDocument& doc, int from, int to) {
    from = std::max(from, 0);
    if (to <= from) {
        return 0;
    }
    // Frame by frame up to the last frame a stretch holds; after it the speed stays.
    int covered = 0;
    for (const RouteEntry& e : doc.entries(RouteList::SpeedUnit)) {
        covered = std::max(covered, std::get<Speed_UnitData>(e).EndFrame);
    }
    // EndFrame belongs to its stretch, hence the + 1. With the last stretch ending at 99 and `to`
    // at 500, 100 frames are stepped and the other 400 are added in one go, so a large `to` alone
    // is not refused.
    const int stepped = std::min(to, covered + 1);
    if (stepped > MaxSteppedFrames) {
        return -1;
    }
    std::vector<long double> speed(static_cast<std::size_t>(stepped), 0);
    std::vector<bool> set(static_cast<std::size_t>(stepped), false);
    for (const RouteEntry& e : doc.entries(RouteList::SpeedUnit)) {
        const auto& u = std::get<Speed_UnitData>(e);
        // A stretch that ends before it starts holds no frame.
        if (u.EndFrame < u.StartFrame) {
            continue;
        }
        // A stretch of one frame gives its start speed.
        const long double start = u.StartFrame;
        const long double slope = u.EndFrame == u.StartFrame
                                      ? 0
                                      : (static_cast<long double>(u.EndSpeed) - u.StartSpeed) /
                                            (static_cast<long double>(u.EndFrame) - start);
        // Clipped to the array, while the slope still counts from the true StartFrame.
        for (int f = std::max(u.StartFrame, 0); f <= u.EndFrame && f < stepped; ++f) {
            // Rounded to whole speeds, halves to even by default: 10 to 20 over frames 0 to 4
            // gives 10, 12, 15, 18, 20.
            speed[static_cast<std::size_t>(f)] = std::nearbyint(u.StartSpeed + slope * (f - start));
            set[static_cast<std::size_t>(f)] = true;
        }
    }
    long double last = 0, run = 0;
    // A speed of 54 gives 50 cm per frame.
    auto perFrame = [&last] { return (last <= 0 ? 1 : last) / 1.08L; };
    // Starts at 0 even for a later `from`, because the speed there may come from a stretch that
    // ended earlier.
    for (int f = 0; f < stepped; ++f) {
        // `set` tells a frame no stretch holds, which keeps the last speed, from one whose speed
        // is 0.
        last = set[static_cast<std::size_t>(f)] ? speed[static_cast<std::size_t>(f)] : last;
        if (f >= from) {
            run += perFrame();
        }
    }
    // With 100 frames stepped and `to` at 500, this adds 400 frames for `from` 20 but 350 for
    // `from` 150.
    run += perFrame() * static_cast<long double>(to - std::max(stepped, from));
    return std::llround(run);
}

int platformMiddle(const StationData& station) {
    // Added as long double, so large frame numbers cannot overflow an int; 100 and 105 give 102.
    return static_cast<int>(
        std::nearbyint((static_cast<long double>(station.StartFrame) + station.EndFrame) / 2));
}

namespace {

// The NextStopDistance of stop `i` of `doc` recomputed from the film speeds (nothing changes
// for a passing station, a stop with no next stop or frames beyond any video): the change is
// applied to `doc` and added to `group`.
void recomputeStop(RouteDocument& doc, int i, EditGroup& group) {
    if (i < 0 || i >= doc.count(RouteList::Station)) {
        return;
    }
    StationData stop = std::get<StationData>(doc.entry(RouteList::Station, i));
    if (stop.StopType == 1) {
        return;
    }
    const int next = stopFrom(doc, i + 1, 1);
    if (next < 0) {
        return;
    }
    const auto& after = std::get<StationData>(doc.entry(RouteList::Station, next));
    const long long cm = filmDistance(doc, platformMiddle(stop), platformMiddle(after));
    if (cm < 0 || clampedCm(cm) == stop.NextStopDistance) {
        return;
    }
    stop.NextStopDistance = clampedCm(cm);
    auto change = std::make_unique<ChangeEntry>(RouteList::Station, i, stop);
    if (change->apply(doc)) {
        group.add(std::move(change));
    }
}

// `change` (applied to a copy of `doc`) followed by the distances of the stop before station
// `index` and, when `self`, of station `index` itself, as one group. A change that does not
// apply is returned as it is, to be refused by the editor.
std::unique_ptr<RouteEdit> withDistances(const RouteDocument& doc,
                                         std::unique_ptr<RouteEdit> change, int index, bool self,
                                         std::string label) {
    RouteDocument after = doc;
    if (!change->apply(after)) {
        return change;
    }
    auto group = std::make_unique<EditGroup>(label.empty() ? change->label() : std::move(label));
    group->add(std::move(change));
    if (self) {
        recomputeStop(after, index, *group);
    }
    recomputeStop(after, stopFrom(after, index - 1, -1), *group);
    return group;
}

} // namespace

std::unique_ptr<RouteEdit> addStationEdit(const RouteDocument& doc, int index,
                                          StationData station) {
    return withDistances(
        doc, std::make_unique<InsertEntry>(RouteList::Station, index, std::move(station)), index,
        true, "Add station");
}

std::unique_ptr<RouteEdit> addStationsEdit(const RouteDocument& doc,
                                           const std::vector<StationData>& stations,
                                           std::string label) {
    RouteDocument after = doc;
    auto group = std::make_unique<EditGroup>(std::move(label));
    for (const StationData& s : stations) {
        const int index = orderedIndex(RouteList::Station, after.entries(RouteList::Station), s);
        auto add = addStationEdit(after, index, s);
        if (!add->apply(after)) {
            group->add(std::move(add)); // refused as a whole when the editor applies it
            return group;
        }
        group->add(std::move(add));
    }
    return group;
}

std::unique_ptr<RouteEdit> removeStationEdit(const RouteDocument& doc, int index) {
    return withDistances(doc, std::make_unique<RemoveEntry>(RouteList::Station, index), index,
                         false, {});
}

std::unique_ptr<RouteEdit> changeStationEdit(const RouteDocument& doc, int index,
                                             StationData station, std::string label) {
    bool moved = false;
    if (index >= 0 && index < doc.count(RouteList::Station)) {
        const auto& before = std::get<StationData>(doc.entry(RouteList::Station, index));
        moved = (platformMiddle(before) != platformMiddle(station) ||
                 (before.StopType == 1) != (station.StopType == 1)) &&
                before.NextStopDistance == station.NextStopDistance;
    }
    auto change = std::make_unique<ChangeEntry>(RouteList::Station, index, std::move(station), 0,
                                                std::move(label));
    if (!moved) {
        return change;
    }
    return withDistances(doc, std::move(change), index, true, {});
}

} // namespace evo
