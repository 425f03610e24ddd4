/*
 * Computes how far the train runs between two frames of film and fills in the stop distances when
 * a station is added. filmDistance works out a speed for each frame the stretches cover and adds
 * up the frames; addStationEdit measures with it from platform middle to platform middle. The
 * document is only read here: the result is an EditGroup that changes nothing until it is applied.
 */
#include "studio/StopDistances.h"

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

std::unique_ptr<RouteEdit> addStationEdit(const RouteDocument& doc, int index,
                                          StationData station) {
    auto group = std::make_unique<EditGroup>("Add station");
    if (station.StopType != 1) {
        const int middle = platformMiddle(station);
        // Before the insertion, the station now at `index` is the one that will follow. Without a
        // later stop, or with a distance of -1, NextStopDistance stays as the caller gave it.
        const int next = stopFrom(doc, index, 1);
        if (next >= 0) {
            const auto& after = std::get<StationData>(doc.entry(RouteList::Station, next));
            if (const long long cm = filmDistance(doc, middle, platformMiddle(after)); cm >= 0) {
                station.NextStopDistance = clampedCm(cm);
            }
        }
        const int previous = stopFrom(doc, index - 1, -1);
        if (previous >= 0) {
            StationData before = std::get<StationData>(doc.entry(RouteList::Station, previous));
            if (const long long cm = filmDistance(doc, platformMiddle(before), middle); cm >= 0) {
                before.NextStopDistance = clampedCm(cm);
                group->add(std::make_unique<ChangeEntry>(RouteList::Station, previous, before));
            }
        }
    }
    // `previous` is below `index`, so inserting does not shift the changed stop.
    group->add(std::make_unique<InsertEntry>(RouteList::Station, index, std::move(station)));
    return group;
}

} // namespace evo
