#pragma once

// The parts of proposeOpenData(), one file each.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "studio/OpenData.h"
#include "studio/TrackPath.h"

namespace evo {

// A stretch of frames along which the track runs on one OSM way.
struct OsmStretch {
    int fromFrame = 0, toFrame = 0;
    const OsmWay* way = nullptr;
    bool forward = true; // the track runs in the order of the way's nodes
};

// The frames from `first` to `last` whose positions lie on the track or along the extract's
// railway ways (beyond them a walk went straight on past the end of the ways).
struct RailFrames {
    int first = 0, last = -1;
};

constexpr double PlatformReach = 100;     // metres: a stop farther from the track is not placed
constexpr double PlatformHalfMetres = 15; // metres of platform window either side of a stop

// The OSM railway ways that the track runs along, frame by frame.
std::vector<OsmStretch> matchOsmWays(const OsmExtract& osm, const TrackFit& fit,
                                     const TrackPath& path);
// Speed limits, tunnels, level crossings and signals.
void proposeFromOsm(OpenDataProposal& p, const OsmExtract& osm, const TrackFit& fit,
                    const TrackPath& path, const std::vector<OsmStretch>& stretches);
// Gradients from the elevation model, bridged through tunnels and over bridges.
// Beyond `rail` (past the ends of the extract's railway) the raster is not read: the gradient of
// the nearest stretch on the line is held there, and a note says so.
void proposeSlopes(OpenDataProposal& p, const ElevationModel& dem, const TrackFit& fit,
                   const TrackPath& path, const std::vector<OsmStretch>& stretches,
                   RailFrames rail);
// A stretch where the line leaves the ground (a bridge, a tunnel), as the ground either side
// shows its ends: metres along the track, heights in metres, gradients in metres a metre.
struct SpanEnds {
    double from = 0, to = 0;
    double fromHeight = 0, toHeight = 0;
    double fromGradient = 0, toGradient = 0;
};
// The line's profile over a span, as corners (metres, height) from its start to its end: the
// shape between taken from the track's own heights (`trackMetres` ascending) where it has
// enough of them there, their drift tied to `ground` (the raster's height on the ground at a
// distance, or nothing off it) beside the span; without them a cubic through the ends'
// heights and gradients in pieces of `pieceMetres`.
std::vector<std::pair<double, double>>
spanProfile(const SpanEnds& ends, const std::vector<double>& trackMetres,
            const std::vector<double>& trackHeights,
            const std::function<std::optional<double>(double)>& ground, double pieceMetres);
// Where the track has no points before and after, positions along the extract's railway ways
// by the distance the film speeds run, straight on past the ways' ends; returns the frames whose
// positions lie on the track or the ways.
RailFrames extendAlongWays(TrackPath& path, const OsmExtract& osm, const TrackFit& fit);
// How far along the extract's railway ways each of `places` lies from the track's end at frame
// `edge`, walking away from the track (before its first frame or after its last): the walked
// metres where the walk passes nearest, or nothing where it passes no nearer than `reach`.
std::vector<std::optional<double>> metresBeyondTrack(const OsmExtract& osm, const TrackPath& path,
                                                     int edge, bool before,
                                                     const std::vector<GeoPoint>& places,
                                                     double reach, double maxMetres);
// Anchors for the frames beyond the track's ends, from the GTFS trip `tripId` and the extract:
// at each end asked for (the video's start, its end), the trip's stop nearest to it that lies
// beyond it along the railway and whose feed time falls in those frames, at the frame of the middle
// of its arrival and departure. A line each in `notes` says what anchors those frames, or that
// nothing does.
EdgeAnchors stopAnchors(const TrackFit& fit, const OpenDataSources& sources,
                        const std::string& tripId, bool atStart, bool atEnd,
                        std::vector<std::string>& notes);
// Stations from the GTFS trip and the OSM stations.
void proposeStations(OpenDataProposal& p, const RouteDocument& doc, const TrackFit& fit,
                     const TrackPath& path, const OpenDataSources& sources);

} // namespace evo
