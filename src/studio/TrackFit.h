#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/RouteFile.h"
#include "studio/RouteEdits.h"
#include "studio/Track.h"

namespace evo {

// "Frame `frame` of the video is track time `time`": ties the video to the track.
struct TrackSync {
    int frame = 0;
    double time = 0; // seconds since 1970-01-01 00:00 UTC
};

// What the fitting needs of the route's video.
struct VideoTiming {
    double frameRate = 30; // frames per second of the video file
    int frameCount = 0;
};

// A place where the filming train stood still for more than 10 s: a station to offer.
struct CandidateStation {
    int stopFrame = 0;  // the first frame at which it stood
    int startFrame = 0; // a platform window around the stop: from a little before it...
    int endFrame = 0;   // ...to the last frame at which it stood
    double seconds = 0; // how long it stood
};

// Everything a track gives a route, in the route file's units.
struct TrackFit {
    // Film speed: few linear stretches from the first frame to the last, each within
    // `speedTolerance` km/h of the smoothed track speed. The program advances one frame per
    // tick (1/30 s) at the film speed, so a video of another frame rate has its speeds scaled
    // by 30 / frame rate.
    std::vector<Speed_UnitData> speedUnits;
    double speedTolerance = 1.0; // km/h, raised only when 501 stretches are not enough
    // Gradients (per mille, one decimal) over stretches of at least `minSlopeMetres`; empty
    // when the track has no elevations.
    std::vector<SlopeData> slopes;
    bool hasElevation = false;
    double minSlopeMetres = 100;
    // The track's own heights (metres) at their distances along it (the metres of
    // frameMetres), for where no elevation model shows the line: bridges and tunnels.
    std::vector<double> elevationMetres, elevations;
    // NextStopDistance (cm) of each stopping station that has a next stop, by station index:
    // the track's distance between the middles of the two platform windows.
    std::vector<std::pair<int, int>> nextStopDistances;
    std::vector<CandidateStation> candidates;

    // The smoothed track per frame, for the map and the timeline.
    std::vector<double> frameMetres;   // distance along the track at each frame
    std::vector<double> frameLatitude; // sampled every `frameStep` frames
    std::vector<double> frameLongitude;
    int frameStep = 1;

    // The frames the track covers (the rest is carried: film speeds of the route's own entries
    // there, or the nearest fitted one; distances from those film speeds).
    int coveredFirst = 0, coveredLast = 0;
    // Stretches where the track has no points for more than a few seconds (a tunnel): frames
    // from, to; film speed and distance are bridged from the speeds either side.
    std::vector<std::pair<int, int>> gaps;
    // Where the track ends standing: the last station goes there.
    std::optional<CandidateStation> finalStop;
    int droppedPoints = 0; // points left out for an impossible jump
    // The clock of the video: frame f was filmed at frameZeroTime + f / frameRate (track time).
    double frameZeroTime = 0;
    double frameRate = 30;
    // Whether the track shows the train standing anywhere (a film cut at its stops does not).
    bool hasStandstills = false;

    double positionNoise = 0;       // estimated GPS noise, metres (one axis)
    double elevationNoise = 0;      // metres
    std::vector<std::string> notes; // what the user should know (stations outside the track...)
};

// The length in metres of the railway between two positions (degrees), or nothing where it
// is not known: gaps of the track are bridged along it.
using LineLength =
    std::function<std::optional<double>(double lat1, double lon1, double lat2, double lon2)>;

// What is known of the frames beyond the track's ends from elsewhere (a stop of a timetable
// passed there, its distance along the railway): at frame `frame` the video was `metres` before
// the track's first point (or after its last point).
struct EdgeAnchor {
    int frame = 0;
    double metres = 0;
};
struct EdgeAnchors {
    std::optional<EdgeAnchor> before, after;
};

// Fits a track to the route's video. `stations` are the route's stations (for the distances
// between stops), `units` its film speeds (kept where the track has no points). Bad input
// raises DataError naming the track file and the point's line: a track with fewer than two
// points, a sync outside the video or outside the track, a track that covers none of the video.
// A point that jumps farther than a train runs is left out and named in the notes. A gap in the
// track runs the straight line between its ends, or `lineLength` when it knows the line there.
// Where the route has no film speeds of its own beyond an end of the track, an anchor there
// sets one even film speed over those frames that runs its distance between its frame and the
// track's end; without one the nearest fitted film speed is carried.
TrackFit fitTrack(const Track& track, const Geodesy& geodesy, TrackSync sync, VideoTiming video,
                  const std::vector<StationData>& stations,
                  const std::vector<Speed_UnitData>& units = {}, const LineLength& lineLength = {},
                  const EdgeAnchors& anchors = {});

// The line that names the frames the track covers and the gaps bridged in them ("" when it
// covers the whole video without a gap), its texts through `shown` (a translation, or the
// English text itself).
std::string coverageNote(const TrackFit& fit, const std::function<std::string(const char*)>& shown);

// Position (degrees) of the track at a frame, between the sampled frames; nothing outside
// the frames the track gives positions for.
std::optional<std::pair<double, double>> positionAtFrame(const TrackFit& fit, double frame);

// The edits that put a fit into a route: [SpeedUnit] replaced, [Slope] replaced when the track
// has elevations and `slopes` is set (false keeps the route's own, such as an elevation model's
// better ones), the stations' NextStopDistance. One undo step named `label`.
std::unique_ptr<RouteEdit> trackImportEdit(const RouteDocument& doc, const TrackFit& fit,
                                           std::string label = "Import track", bool slopes = true);

// The route's [Slope] list as one text: equal while the slopes are those once put in, so a later
// step can tell where they came from (an edit or an undo since then changes it).
std::string slopesSignature(const RouteDocument& doc);

// The stations and film speeds of a document as records (for fitTrack).
std::vector<StationData> stationsOf(const RouteDocument& doc);
std::vector<Speed_UnitData> speedUnitsOf(const RouteDocument& doc);

// Gradient stretches (per mille, one decimal) from heights `e` at distances `s` along the
// track: least-squares corners at least `minLength` apart, `noise` the heights' noise (metres).
// Frames from `frameMetres`; the stretches lie inside frames first..last.
std::vector<SlopeData> slopesFromHeights(const std::vector<double>& s, const std::vector<double>& e,
                                         const std::vector<double>& frameMetres, double minLength,
                                         double noise, int first, int last);

} // namespace evo
