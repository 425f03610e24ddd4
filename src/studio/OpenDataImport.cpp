#include <algorithm>

#include "studio/OpenData.h"
#include "studio/OpenDataParts.h"

namespace evo {

namespace {

// Stops, nodes and ways farther than this from the track are not read into memory.
constexpr double AreaMetres = 300;
// The fastest the line is taken to run on beyond the track's ends (m/s).
constexpr double ReachSpeed = 40;

// The route as it is once the fit is in (as it was when the fit does not go in: the edit that
// puts the import in then fails as a whole and says so).
RouteDocument withFit(const RouteDocument& doc, const TrackFit& fit) {
    RouteEditor editor(doc);
    editor.push(trackImportEdit(doc, fit));
    return editor.document();
}

} // namespace

TrackArea openDataArea(const Track& track, TrackSync sync, VideoTiming video) {
    if (track.points.empty() || !(video.frameRate > 0)) {
        return trackArea(track, AreaMetres);
    }
    const double firstFrameTime = sync.time - sync.frame / video.frameRate;
    const double before = track.points.front().time - firstFrameTime;
    const double after =
        firstFrameTime + (video.frameCount - 1) / video.frameRate - track.points.back().time;
    return trackArea(track, AreaMetres, ReachSpeed * std::max({0.0, before, after}));
}

OpenDataImport importOpenData(const RouteDocument& doc, const Track& track, const Geodesy& geodesy,
                              TrackSync sync, VideoTiming video, OpenDataSources sources,
                              const ZoneOffset& zoneOffset) {
    OpenDataImport in;
    // The extract's railway bridges the track's gaps; its length along the ways is walked once.
    const std::vector<Speed_UnitData> units = speedUnitsOf(doc);
    const LineLength along = sources.osm != nullptr ? lengthAlongWays(*sources.osm) : LineLength{};
    in.fit = fitTrack(track, geodesy, sync, video, stationsOf(doc), units, along);
    in.hasOpenData = sources.dem != nullptr || sources.gtfs != nullptr || sources.osm != nullptr;
    if (!in.hasOpenData) {
        return in;
    }
    if (sources.gtfs != nullptr && !sources.utcOffset && zoneOffset &&
        !sources.gtfs->timeZone.empty()) {
        sources.utcOffset = zoneOffset(sources.gtfs->timeZone, sync.time);
    }
    in.proposal = proposeOpenData(withFit(doc, in.fit), in.fit, sources);
    // Where the track misses the video's start or end and the route has no film speeds of its
    // own there, a stop of the trip passed there anchors those frames: fitted again with it.
    const bool ownBefore = std::any_of(units.begin(), units.end(), [&](const Speed_UnitData& u) {
        return u.EndFrame <= in.fit.coveredFirst;
    });
    const bool ownAfter = std::any_of(units.begin(), units.end(), [&](const Speed_UnitData& u) {
        return u.StartFrame >= in.fit.coveredLast;
    });
    if (sources.gtfs != nullptr && sources.osm != nullptr && !in.proposal.chosenTrip.empty()) {
        std::vector<std::string> said;
        const EdgeAnchors anchors =
            stopAnchors(in.fit, sources, in.proposal.chosenTrip, !ownBefore, !ownAfter, said);
        if (anchors.before || anchors.after) {
            in.fit = fitTrack(track, geodesy, sync, video, stationsOf(doc), units, along, anchors);
            in.proposal = proposeOpenData(withFit(doc, in.fit), in.fit, sources);
        }
        in.proposal.notes.insert(in.proposal.notes.begin(), said.begin(), said.end());
    }
    return in;
}

std::unique_ptr<RouteEdit> openDataImportEdit(const RouteDocument& doc, const OpenDataImport& in,
                                              std::string label) {
    auto group = std::make_unique<EditGroup>(std::move(label));
    group->add(trackImportEdit(doc, in.fit));
    if (in.hasOpenData) {
        // Made for the route as the fit leaves it: its stop distances run the new film speeds.
        group->add(openDataEdit(withFit(doc, in.fit), in.fit, in.proposal));
    }
    return group;
}

} // namespace evo
