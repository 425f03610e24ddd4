#pragma once

// The rest of a route from open data: gradients from an elevation model, stations and their
// times from a GTFS feed, speed limits, tunnels, station names, level crossings and signals
// from an OpenStreetMap extract. A fitted track (TrackFit) ties the data's places to the video's
// frames. The readers of the formats (src/opendata/) fill the plain structs below, keeping only
// what lies near the track (TrackArea); proposeOpenData() turns them into proposed lists, one per
// route list, that the command line and the studio show and put in with openDataEdit().
//
// Use:
//   TrackArea area = trackArea(track, 300);
//   OpenDataSources src;  src.dem = raster.get();  src.gtfs = &feed;  src.osm = &extract;
//   OpenDataProposal p = proposeOpenData(doc, fit, src);
//   editor.push(openDataEdit(doc, p));       // one undoable edit
//   for (auto& note : p.notes) ...           // what the author should know, a line each
//
// The command line and the studio import a track with its open data through one function:
//   TrackArea area = openDataArea(track, sync, video);   // read the files over this
//   OpenDataImport in = importOpenData(doc, track, geodesy, sync, video, src, zoneOffset);
//   editor.push(openDataImportEdit(doc, in));  // the fit and the proposal, one undoable edit

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/RouteFile.h"
#include "studio/GeoPoint.h"
#include "studio/RouteEdits.h"
#include "studio/Track.h"
#include "studio/TrackFit.h"

namespace evo {

// ----- What the readers give

// An elevation raster (a DEM tile): the height in metres at a WGS 84 position, bilinear between
// the cells, or nothing outside the raster and on its no-data cells.
class ElevationModel {
public:
    virtual ~ElevationModel() = default;
    virtual std::optional<double> height(double latitude, double longitude) const = 0;
};

// The surroundings of a track: the readers keep only stops, nodes and ways inside it, so a big
// extract or feed costs memory only for what lies near the line.
struct TrackArea {
    double minLatitude = 0, maxLatitude = 0, minLongitude = 0, maxLongitude = 0; // with margin
    double cellDegrees = 0.005;   // the grid of cells the track passes near
    std::vector<long long> cells; // sorted keys of those cells
    bool contains(double latitude, double longitude) const;
};
// The cells within `marginMetres` of the track's points (and of the lines between them), and
// within `endMetres` of its first and last points (where the line runs on beyond the track).
TrackArea trackArea(const Track& track, double marginMetres, double endMetres = 0);

// GTFS: stops.txt, trips.txt, stop_times.txt (and routes.txt for the names of routes).
struct GtfsStop {
    std::string id;
    std::string name; // UTF-8
    double latitude = 0, longitude = 0;
};
struct GtfsStopTime {
    std::string stopId;
    int sequence = 0;
    std::optional<int> arrival, departure; // seconds after midnight of the service day (>24 h)
    bool noStop = false;                   // pickup_type and drop_off_type both 1: the train passes
    int line = 0;                          // line of stop_times.txt
};
struct GtfsTrip {
    std::string id, routeId, headsign, shortName, routeName; // UTF-8
    std::vector<GtfsStopTime> stops;                         // in stop_sequence order
};
struct GtfsFeed {
    std::string fileName;
    std::string timeZone;        // agency_timezone of agency.txt, e.g. "Asia/Tokyo"; may be empty
    std::vector<GtfsStop> stops; // only those inside the track's area
    std::vector<GtfsTrip> trips; // only those calling at two or more of them
};

// OpenStreetMap: railway ways and the tagged nodes on or beside them.
struct OsmWay {
    long long id = 0;
    std::vector<GeoPoint> points; // the way's nodes near the track, in way order
    std::string railway;          // rail, light_rail, subway, tram, narrow_gauge...
    std::string maxspeed, maxspeedForward, maxspeedBackward; // the tags as written
    bool tunnel = false, bridge = false;
};
enum class OsmPointKind { Station, Halt, LevelCrossing, Signal };
struct OsmPoint {
    long long id = 0;
    OsmPointKind kind = OsmPointKind::Station;
    GeoPoint at;
    std::string name; // UTF-8 (name, or ref for a signal)
};
struct OsmExtract {
    std::string fileName;
    std::vector<OsmWay> ways;
    std::vector<OsmPoint> points;
};
// The length of the railway between two positions along the extract's ways (the way nearest to
// the first, parallel to the line between them, followed to where it passes nearest to the
// second), for fitTrack's gaps.
LineLength lengthAlongWays(const OsmExtract& osm);

// Where the video was at each of `frames`: on the fitted track where it has points, and before
// or after them along the extract's railway ways (when one is given) by the distance the film
// speeds run; nothing where neither reaches.
std::vector<std::optional<GeoPoint>> framePositions(const TrackFit& fit, const OsmExtract* osm,
                                                    const std::vector<double>& frames);

// A maxspeed value in km/h ("80", "50 mph", "RU:urban" gives nothing), or nothing.
std::optional<int> osmSpeed(std::string_view tag);

// ----- What is proposed

struct OpenDataSources {
    const ElevationModel* dem = nullptr;
    const GtfsFeed* gtfs = nullptr;
    std::string tripId; // the GTFS trip; empty: the trip that fits the track best
    const OsmExtract* osm = nullptr;
    // UTF-8 to the route file's text (Shift-JIS); the entry points pass the program's codec.
    std::function<std::string(std::string_view)> routeText = [](std::string_view s) {
        return std::string(s);
    };
    // Seconds the feed's clock (agency_timezone) is ahead of UTC on the track's day; without
    // it the feed's times are taken as UTC.
    std::optional<int> utcOffset;
};

// A trip of the feed with how well it fits the track (for the studio's list to choose from).
struct TripChoice {
    std::string id, label; // label: route name, headsign and first departure
    int stopsNear = 0;     // its stops that the track passes within the platform window
    double timeError = 0;  // seconds RMS between its times and the track's at those stops
};

// A station as proposed, with what the author is told about it.
struct ProposedStation {
    StationData station;  // Name already in the route's text
    std::string nameUtf8; // for showing
    std::string source;   // "GTFS stop 123", "OSM node 456", "route"
    bool passed = false;  // the train did not stand there: a passing station
    // How a stop the track does not reach (before its first point or after its last) was
    // placed, for the author to check; empty where the track passes it.
    std::string estimate;
    // A stop of the trip: its arrival and departure in the feed, seconds of the day.
    std::optional<int> feedArrival, feedDeparture;
};

// A level crossing or a signal found along the line: listed, never made into entries.
struct LineFeature {
    OsmPointKind kind = OsmPointKind::LevelCrossing;
    int frame = 0;
    std::string name; // UTF-8, may be empty
    long long osmId = 0;
};

struct OpenDataProposal {
    // The frames the proposal places things on: those the track covers, and where an OSM
    // extract is given, those before and after that the railway's ways lead to.
    int firstFrame = 0, lastFrame = -1;
    // Each list is proposed whole (replacing the route's) when its flag is set.
    bool hasSlopes = false;
    std::vector<SlopeData> slopes;
    double slopeSmoothMetres = 0; // the distance the heights were smoothed over
    bool hasStations = false;
    std::vector<ProposedStation> stations;
    bool hasLimits = false;
    std::vector<SpeedLimitData> limits;
    bool hasTunnels = false;
    std::vector<TunnelData> tunnels;
    std::vector<TripChoice> trips; // every trip that calls near the track, best first
    std::string chosenTrip;
    std::string timeFields;            // which station times were filled, and how (one line)
    std::vector<LineFeature> features; // level crossings and signals in frame order
    std::vector<std::string> notes;    // a line each: stops far from the track, pass-throughs...
};

// Proposes the lists that the sources give for the route `doc` whose video `fit` was fitted
// to. Bad data in the sources raises DataError naming the file.
OpenDataProposal proposeOpenData(const RouteDocument& doc, const TrackFit& fit,
                                 const OpenDataSources& sources);

// The edit that puts a proposal into the route: every proposed list replaced, the stations'
// NextStopDistance recomputed from the fit. One undo step named `label`.
std::unique_ptr<RouteEdit> openDataEdit(const RouteDocument& doc, const TrackFit& fit,
                                        const OpenDataProposal& proposal,
                                        std::string label = "Open data");

// ----- The whole import of a track with its open data

// The area the open data are read over: within 300 m of the track, and beyond its ends as far as
// the video runs on there (at up to 40 m/s), where stops and ways the track misses still lie on
// the line.
TrackArea openDataArea(const Track& track, TrackSync sync, VideoTiming video);

// Seconds a time zone (an IANA name such as "Asia/Tokyo") is ahead of UTC at a time (seconds
// since 1970), or nothing for an unknown zone; the entry points pass the platform's.
using ZoneOffset = std::function<std::optional<int>(const std::string& zone, double when)>;

// A track fitted to the route's video and what the open data propose on top of it.
struct OpenDataImport {
    TrackFit fit; // its gaps bridged along the extract's railway where one is given
    OpenDataProposal proposal;
    bool hasOpenData = false; // any source was given: the proposal is made
};

// Fits `track` to the video of `doc` (keeping the route's stations and film speeds where the
// track has no points) and proposes the sources' lists for the route as it is once the fit is
// in. The feed's times are read in its agency_timezone at the sync's time (unless
// `sources.utcOffset` is set). Bad input raises DataError naming the file.
OpenDataImport importOpenData(const RouteDocument& doc, const Track& track, const Geodesy& geodesy,
                              TrackSync sync, VideoTiming video, OpenDataSources sources,
                              const ZoneOffset& zoneOffset = {});

// The one undoable edit that puts the import into `doc`: the fit's lists (trackImportEdit),
// then the proposal's (openDataEdit).
std::unique_ptr<RouteEdit> openDataImportEdit(const RouteDocument& doc, const OpenDataImport& in,
                                              std::string label = "Import track");

} // namespace evo
