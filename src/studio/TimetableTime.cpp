/*
 * Turns a film frame into a timetable time in ticks, 30 to the second, by interpolating between
 * timed stops and running at video speed outside them.
 */
#include "studio/TimetableTime.h"

#include <cmath>
#include <vector>

namespace evo {

std::optional<int> timetableTimeAt(const RouteDocument& doc, int frame, double frameRate) {
    const double fps = frameRate > 0 ? frameRate : 30;
    std::vector<StationData> stops;
    for (const RouteEntry& e : doc.entries(RouteList::Station)) {
        const auto& s = std::get<StationData>(e);
        // Passing stations and stops with neither time set are no anchors, so the interpolation
        // runs straight across them.
        if (s.StopType != 1 && (s.AnnounceTime > 0 || s.DepartTime > 0)) {
            stops.push_back(s);
        }
    }
    if (stops.empty()) {
        return std::nullopt;
    }
    // Ticks of the video's own time over `frames` frames.
    auto videoTicks = [fps](double frames) { return frames / fps * 30; };
    auto ticks = [](double t) { return static_cast<int>(std::lround(t)); };
    if (frame < stops.front().StartFrame) {
        return ticks(stops.front().AnnounceTime - videoTicks(stops.front().StartFrame - frame));
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const StationData& s = stops[i];
        // With stops in film order, earlier frames have already returned, so this means inside the
        // window.
        if (frame <= s.EndFrame) {
            return s.AnnounceTime;
        }
        if (i + 1 < stops.size() && frame < stops[i + 1].StartFrame) {
            const StationData& next = stops[i + 1];
            // Window end 100, next start 300 and frame 150 give 0.25; departing at 600 and due at
            // 1000, that is 700.
            const double share =
                static_cast<double>(frame - s.EndFrame) / std::max(next.StartFrame - s.EndFrame, 1);
            return ticks(s.DepartTime + (next.AnnounceTime - s.DepartTime) * share);
        }
    }
    return ticks(stops.back().DepartTime + videoTicks(frame - stops.back().EndFrame));
}

} // namespace evo
