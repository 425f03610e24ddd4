#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "opendata/OpenDataFiles.h"
#include "studio/OpenData.h"
#include "studio/StopDistances.h"
#include "track/GeographicGeodesy.h"
#include "track/TimeZones.h"

namespace evo {
namespace {

const GeographicGeodesy Geo;
constexpr double T0 = 1777593600 + 8 * 3600; // 2026-05-01T08:00:00Z
constexpr double Speed = 10;                 // m/s, north: 36 km/h
const double PerDegree = Geo.distance(35.0, 137.0, 35.01, 137.0) / 0.01;

double latAt(double metres) {
    return 35.0 + metres / PerDegree;
}

// A noise-free track north along longitude 137 at 10 m/s for 200 s; the video 6000 frames.
// It never stands: a film cut at its stops, whose stations are those it runs slowly through.
struct Straight {
    Track track;
    TrackFit fit;
    RouteDocument doc = RouteDocument::fromBytes("[Station]\r\n#\r\n", "r_line.txt");
    Straight() {
        track.fileName = "t.gpx";
        for (int s = 0; s <= 200; ++s) {
            track.points.push_back({T0 + s, latAt(s * Speed), 137.0, 0, s + 1});
        }
        fit = fitTrack(track, Geo, {0, T0}, {30, 6000}, {});
    }
    // The frame at which the train is `metres` along.
    static int frameAt(double metres) { return static_cast<int>(std::lround(metres / Speed * 30)); }
};

OsmWay way(double from, double to, const std::string& maxspeed, bool reversed = false) {
    OsmWay w;
    w.railway = "rail";
    w.maxspeed = maxspeed;
    for (double m = from; m <= to + 1e-9; m += 50) {
        w.points.push_back({latAt(m), 137.0});
    }
    if (reversed) {
        std::reverse(w.points.begin(), w.points.end());
    }
    return w;
}

TEST(OsmSpeedTest, MaxspeedTags) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"80", 80},       {"80 km/h", 80}, {" 45", 45},   {"50 mph", 80}, {"0", {}},
        {"RU:urban", {}}, {"none", {}},    {"80;60", {}}, {"", {}},       {"99999999999", {}},
    };
    for (const auto& [tag, want] : cases) {
        EXPECT_EQ(osmSpeed(tag), want) << tag;
    }
}

// The ways the track runs along give limits that begin where the way begins, a warning
// stretch before each lower one, and the limit of the track's direction on a way that has
// one per direction; a parallel line 40 m away is not followed; tunnels become entries.
TEST(OpenDataProposalTest, LimitsAndTunnelsFollowTheWaysOfTheTrack) {
    const Straight s;
    OsmExtract osm;
    osm.ways.push_back(way(0, 500, "100"));
    osm.ways.push_back(way(500, 1000, "60"));
    OsmWay both = way(1000, 1500, "", true); // drawn the other way: the track runs "backward"
    both.maxspeedForward = "90";
    both.maxspeedBackward = "70";
    both.tunnel = true;
    osm.ways.push_back(both);
    osm.ways.push_back(way(1500, 2000, "110"));
    OsmWay other = way(0, 2000, "25");
    for (GeoPoint& p : other.points) {
        p.longitude += 40 / (PerDegree * std::cos(35 * M_PI / 180));
    }
    osm.ways.push_back(other);
    OpenDataSources src;
    src.osm = &osm;
    const OpenDataProposal p = proposeOpenData(s.doc, s.fit, src);
    ASSERT_TRUE(p.hasLimits);
    ASSERT_EQ(p.limits.size(), 4u);
    const int want[] = {100, 60, 70, 110};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.limits[i].Limit, want[i]);
        EXPECT_NEAR(p.limits[i].StartFrame, Straight::frameAt(500.0 * static_cast<double>(i)), 12);
    }
    // A warning stretch of 400 m before the lower limit; none before the higher ones.
    EXPECT_NEAR(p.limits[1].WarnFrame, Straight::frameAt(100), 12);
    EXPECT_EQ(p.limits[3].WarnFrame, p.limits[3].StartFrame);
    ASSERT_EQ(p.tunnels.size(), 1u);
    EXPECT_NEAR(p.tunnels[0].StartFrame, Straight::frameAt(1000), 12);
    EXPECT_NEAR(p.tunnels[0].EndFrame, Straight::frameAt(1500), 12);
}

// A raster with a hill over the tunnel and a valley under the bridge: the gradient runs
// straight through both, never over the hill.
class Terrain : public ElevationModel {
public:
    std::optional<double> height(double lat, double) const override {
        const double m = (lat - 35.0) * PerDegree;
        double h = 100 + 0.005 * m; // 5 per mille everywhere
        if (m > 700 && m < 1200) {
            h += 60 * std::sin((m - 700) / 500 * M_PI);
        }
        if (m > 1400 && m < 1600) {
            h -= 20;
        }
        return h;
    }
};

TEST(OpenDataProposalTest, GradientsRunThroughTunnelsAndOverBridges) {
    const Straight s;
    OsmExtract osm;
    osm.ways.push_back(way(0, 700, ""));
    OsmWay tunnel = way(700, 1200, "");
    tunnel.tunnel = true;
    osm.ways.push_back(tunnel);
    osm.ways.push_back(way(1200, 1400, ""));
    OsmWay bridge = way(1400, 1600, "");
    bridge.bridge = true;
    osm.ways.push_back(bridge);
    osm.ways.push_back(way(1600, 2000, ""));
    const Terrain dem;
    OpenDataSources src;
    src.osm = &osm;
    src.dem = &dem;
    const OpenDataProposal p = proposeOpenData(s.doc, s.fit, src);
    ASSERT_TRUE(p.hasSlopes);
    ASSERT_FALSE(p.slopes.empty());
    for (const SlopeData& sl : p.slopes) {
        SCOPED_TRACE(sl.StartFrame);
        EXPECT_NEAR(static_cast<double>(sl.Gradient.toLD()), 5.0, 0.25);
    }
    EXPECT_EQ(p.slopes.front().StartFrame, 0);
    EXPECT_EQ(p.slopes.back().EndFrame, 5999);
}

// The log covers 500 m to 1500 m of a level line; the video runs on 500 m at 5 m/s either way,
// past the ends of the extract's railway (200 m to 1800 m). Off the railway the raster falls
// away to the south and climbs to the north: the line's level gradient is held there.
class OffTheLineTerrain : public ElevationModel {
public:
    std::optional<double> height(double lat, double) const override {
        const double m = (lat - 35.0) * PerDegree;
        return 100 - 0.03 * std::max(0.0, 200 - m) + 0.02 * std::max(0.0, m - 1800);
    }
};

TEST(OpenDataProposalTest, BeyondTheRailwaysEndsTheLinesGradientIsHeld) {
    Track t;
    t.fileName = "late.gpx";
    for (int s = 100; s <= 200; ++s) {
        t.points.push_back({T0 + s, latAt(500 + (s - 100) * Speed), 137.0, 0, s});
    }
    const TrackFit fit =
        fitTrack(t, Geo, {0, T0}, {30, 9000}, {},
                 {Speed_UnitData{0, 3000, 18, 18}, Speed_UnitData{6000, 8999, 18, 18}});
    OsmExtract osm;
    osm.ways.push_back(way(200, 1800, ""));
    const OffTheLineTerrain dem;
    OpenDataSources src;
    src.osm = &osm;
    src.dem = &dem;
    const OpenDataProposal p = proposeOpenData(Straight{}.doc, fit, src);
    ASSERT_TRUE(p.hasSlopes);
    ASSERT_FALSE(p.slopes.empty());
    for (const SlopeData& sl : p.slopes) {
        SCOPED_TRACE(sl.StartFrame);
        EXPECT_NEAR(static_cast<double>(sl.Gradient.toLD()), 0.0, 0.25);
    }
    EXPECT_EQ(p.slopes.front().StartFrame, 0);
    EXPECT_EQ(p.slopes.back().EndFrame, 8999);
    // 200 m in at 5 m/s is frame 1200; 300 m on from the log's end at frame 6000, frame 7800
    // (the film speeds join the track's within a metre or two).
    const std::string notes = ::testing::PrintToString(p.notes);
    // sscanf rather than std::regex: GCC 12's regex trips its own uninitialised-use warning
    // in the sanitizer build.
    const std::string tail = " lie beyond the end of the railway in the OSM extract: the "
                             "gradient of the line next to them is held there";
    std::vector<std::pair<int, int>> spans;
    for (const std::string& n : p.notes) {
        int from = 0, to = 0, used = 0;
        if (std::sscanf(n.c_str(), "Frames %d to %d%n", &from, &to, &used) == 2 &&
            n.compare(static_cast<std::size_t>(used), std::string::npos, tail) == 0) {
            spans.push_back({from, to});
        }
    }
    ASSERT_EQ(spans.size(), 2u) << notes;
    EXPECT_EQ(spans[0].first, 0);
    EXPECT_NEAR(spans[0].second, 1200, 10);
    EXPECT_NEAR(spans[1].first, 7800, 10);
    EXPECT_EQ(spans[1].second, 8999);
    EXPECT_EQ(notes.find("no heights"), std::string::npos) << notes;
}

// The fix lost from 500 m to 1500 m, wider than the tunnel (800 to 1200 m) of the extract: in
// the open air of the gap the line climbs 20 per mille and falls 10 per mille as the raster
// does; only the tunnel runs straight, under the hill.
class GapTerrain : public ElevationModel {
public:
    std::optional<double> height(double lat, double) const override {
        const double m = (lat - 35.0) * PerDegree;
        double h = 100 + 0.02 * std::clamp(m - 300, 0.0, 500.0); // +10 m by 800 m
        h -= 0.01 * std::clamp(m - 1200, 0.0, 400.0);            // -4 m by 1600 m
        if (m > 800 && m < 1200) {
            h += 50 * std::sin((m - 800) / 400 * M_PI) - 0.015 * (m - 800); // hill, line -6 m
        } else if (m >= 1200) {
            h -= 6;
        }
        return h;
    }
};

TEST(OpenDataProposalTest, OnlyTheTunnelOfAWiderGapRunsStraight) {
    Track t;
    t.fileName = "gap.gpx";
    for (int sec = 0; sec <= 200; ++sec) {
        if (sec <= 50 || sec >= 150) {
            t.points.push_back({T0 + sec, latAt(sec * Speed), 137.0, 0, sec + 1});
        }
    }
    const TrackFit fit = fitTrack(t, Geo, {0, T0}, {30, 6000}, {});
    ASSERT_FALSE(fit.gaps.empty());
    OsmExtract osm;
    osm.ways.push_back(way(0, 800, ""));
    OsmWay tunnel = way(800, 1200, "");
    tunnel.tunnel = true;
    osm.ways.push_back(tunnel);
    osm.ways.push_back(way(1200, 2000, ""));
    const GapTerrain dem;
    OpenDataSources src;
    src.osm = &osm;
    src.dem = &dem;
    const RouteDocument doc = RouteDocument::fromBytes("[Station]\r\n#\r\n", "r_line.txt");
    const OpenDataProposal p = proposeOpenData(doc, fit, src);
    ASSERT_TRUE(p.hasSlopes);
    auto gradientAt = [&](double metres) {
        const int f = Straight::frameAt(metres);
        for (const SlopeData& sl : p.slopes) {
            if (f >= sl.StartFrame && f < sl.EndFrame) {
                return static_cast<double>(sl.Gradient.toLD());
            }
        }
        return std::nan("");
    };
    // Metres along, per mille: before the gap, the open air in it either side of the tunnel,
    // after it.
    const std::pair<double, double> cases[] = {
        {400, 20}, {650, 20}, {1300, -10}, {1450, -10}, {1800, 0},
    };
    for (const auto& [metres, want] : cases) {
        EXPECT_NEAR(gradientAt(metres), want, 2.0) << metres << " m";
    }
    // The line's height from the tunnel's mouth to its middle stays near the mouth's, far
    // under the hill's 47 m above it.
    double rise = 0;
    for (int f = Straight::frameAt(800); f < Straight::frameAt(1000); ++f) {
        rise += gradientAt(fit.frameMetres[static_cast<std::size_t>(f)]) / 1000 *
                (fit.frameMetres[static_cast<std::size_t>(f) + 1] -
                 fit.frameMetres[static_cast<std::size_t>(f)]);
    }
    EXPECT_NEAR(rise, 0, 6);
}

// Without an extract the hill and the valley are found in the raster itself: they rise and
// fall more steeply than any railway between ends a railway joins.
TEST(OpenDataProposalTest, WithoutAnExtractSteepHillsAndValleysAreBridged) {
    const Straight s;
    const Terrain dem;
    OpenDataSources src;
    src.dem = &dem;
    const OpenDataProposal p = proposeOpenData(s.doc, s.fit, src);
    ASSERT_TRUE(p.hasSlopes);
    for (const SlopeData& sl : p.slopes) {
        SCOPED_TRACE(sl.StartFrame);
        EXPECT_NEAR(static_cast<double>(sl.Gradient.toLD()), 5.0, 1.0);
    }
    // Each is named for the author, the hill (700 to 1200 m) as a tunnel and the valley (1400
    // to 1600 m) as a bridge.
    std::string notes;
    for (const std::string& n : p.notes) {
        notes += n + "\n";
    }
    EXPECT_NE(notes.find("hill at frames 19"), std::string::npos) << notes; // 650 m
    EXPECT_NE(notes.find("is taken for a tunnel"), std::string::npos) << notes;
    EXPECT_NE(notes.find("valley at frames 40"), std::string::npos) << notes; // 1340 m
    EXPECT_NE(notes.find("is taken for a bridge"), std::string::npos) << notes;
}

// Of two trips over the same stops the one whose times fit the track's clock is taken (in the
// feed's time zone); --trip takes another; a stop far from the line is named, not placed; an
// OSM station the trip does not call at is a passing station.
TEST(OpenDataProposalTest, TheTripThatFitsTheTrackGivesTheStations) {
    const Straight s;
    GtfsFeed feed;
    feed.fileName = "feed.zip";
    feed.stops = {{"A", "Alpha", latAt(400), 137.0001},
                  {"B", "Beta", latAt(1400), 137.0},
                  {"C", "Gamma", latAt(1800), 137.01}}; // 900 m beside the line
    // The track passes A at 08:00:40 UTC, B at 08:02:20: 17:00:40 and 17:02:20 in Tokyo.
    auto trip = [](const std::string& id, int shift) {
        GtfsTrip t;
        t.id = id;
        t.routeName = "Line";
        t.stops = {{"A", 1, 17 * 3600 + 30 + shift, 17 * 3600 + 50 + shift},
                   {"B", 2, 17 * 3600 + 130 + shift, 17 * 3600 + 160 + shift},
                   {"C", 3, 17 * 3600 + 200 + shift, 17 * 3600 + 220 + shift}};
        return t;
    };
    // The line the other way, its times rising along its own order from Beta to Alpha: never
    // among the choices.
    GtfsTrip back = trip("back", 0);
    back.stops = {{"B", 1, 17 * 3600 + 30, 17 * 3600 + 50}, {"A", 2, 17 * 3600 + 130, {}}};
    feed.trips = {trip("early", -3600), trip("right", 0), back, trip("late", 1800)};
    OsmExtract osm;
    osm.ways.push_back(way(0, 2000, ""));
    osm.points.push_back({77, OsmPointKind::Halt, {latAt(900), 137.0001}, "Halfway"});
    osm.points.push_back({78, OsmPointKind::LevelCrossing, {latAt(1100), 137.0}, ""});
    OpenDataSources src;
    src.gtfs = &feed;
    src.osm = &osm;
    src.utcOffset = 9 * 3600;
    src.routeText = [](std::string_view t) { return "<" + std::string(t) + ">"; };
    const OpenDataProposal p = proposeOpenData(s.doc, s.fit, src);
    EXPECT_EQ(p.chosenTrip, "right");
    ASSERT_EQ(p.trips.size(), 3u);
    EXPECT_EQ(p.trips[0].id, "right");
    ASSERT_EQ(p.stations.size(), 3u);
    EXPECT_EQ(p.stations[0].station.Name, "<Alpha>");
    EXPECT_NEAR((p.stations[0].station.StartFrame + p.stations[0].station.EndFrame) / 2.0,
                Straight::frameAt(400), 4);
    EXPECT_EQ(p.stations[0].station.DepartTime, (17 * 3600 + 50) * 30);
    EXPECT_EQ(p.stations[0].station.AnnounceTime, (17 * 3600 + 40) * 30); // half the stop
    EXPECT_EQ(p.stations[1].station.Name, "<Halfway>");
    EXPECT_EQ(p.stations[1].station.StopType, 1);
    // Passed at the time the track passes it, 08:01:30 UTC, in the feed's clock.
    EXPECT_EQ(p.stations[1].station.AnnounceTime, (17 * 3600 + 90) * 30);
    EXPECT_EQ(p.stations[1].station.DepartTime, (17 * 3600 + 90) * 30);
    EXPECT_EQ(p.stations[2].station.Name, "<Beta>");
    EXPECT_EQ(p.stations[2].station.AnnounceTime, (17 * 3600 + 142) * 30); // 12 s after arrival
    EXPECT_NEAR(p.stations[0].station.NextStopDistance, 1000 * 100, 300);
    bool named = false;
    for (const std::string& n : p.notes) {
        named = named || n.find("Gamma (C) lies 9") != std::string::npos;
    }
    EXPECT_TRUE(named);
    ASSERT_EQ(p.features.size(), 1u);
    EXPECT_NEAR(p.features[0].frame, Straight::frameAt(1100), 4);

    // The station the trip does not call at is passed at the feed's times shared out by
    // frames between Alpha's departure and Beta's arrival, whichever trip is taken and at
    // whatever pace it runs (not at the track's clock).
    struct Passing {
        const char* trip;
        int shift, betaLater; // seconds: the trip's times, and Beta's on top
        int passed;           // seconds of the day
    };
    for (const Passing c :
         {Passing{"right", 0, 0, 17 * 3600 + 90}, Passing{"late", 1800, 0, 17 * 3600 + 1800 + 90},
          Passing{"slow", 0, 40, 17 * 3600 + 110}}) {
        SCOPED_TRACE(c.trip);
        GtfsFeed f = feed;
        f.trips = {trip(c.trip, c.shift)};
        for (GtfsStopTime& t : f.trips[0].stops) {
            if (t.stopId == "B") {
                *t.arrival += c.betaLater, *t.departure += c.betaLater;
            }
        }
        OpenDataSources one = src;
        one.gtfs = &f;
        one.tripId = c.trip;
        const OpenDataProposal q = proposeOpenData(s.doc, s.fit, one);
        ASSERT_EQ(q.stations.size(), 3u);
        EXPECT_EQ(q.stations[1].station.Name, "<Halfway>");
        EXPECT_EQ(q.stations[1].station.AnnounceTime, c.passed * 30);
        EXPECT_EQ(q.stations[1].station.DepartTime, c.passed * 30);
    }

    src.tripId = "late";
    EXPECT_EQ(proposeOpenData(s.doc, s.fit, src).chosenTrip, "late");
    // A trip that is not there, or that runs the other way, is refused by name.
    for (const char* id : {"none", "back"}) {
        src.tripId = id;
        try {
            proposeOpenData(s.doc, s.fit, src);
            ADD_FAILURE() << id;
        } catch (const DataError& e) {
            EXPECT_NE(e.text().find(id), std::string::npos) << e.text();
            EXPECT_EQ(e.text().find("the other way") != std::string::npos,
                      std::string(id) == "back")
                << e.text();
        }
    }

    // One undoable edit, and back.
    RouteEditor editor(s.doc);
    ASSERT_TRUE(editor.push(openDataEdit(editor.document(), s.fit, p)));
    EXPECT_EQ(editor.document().count(RouteList::Station), 3);
    editor.undo();
    EXPECT_EQ(editor.document().toBytes(), s.doc.toBytes());
}

// A phone's log that starts 100 s into the clip and stops 50 s before its end, at 30 and 60
// frames a second. The route's own film speeds say the train ran 5 m/s before the log (the log
// itself shows 10 m/s). A stop before the log is placed by its distance back from the log's
// first point (along the extract's way, or without one in a straight line) run at the route's
// film speeds, one after the log at the film speed carried on, both marked as estimates. A stop
// that those film speeds put before the video's start, but whose departure the feed gives
// within the video, goes there; the others beyond the video's ends are named as such, not as
// far from the track.
TEST(OpenDataProposalTest, StopsBeyondTheTracksEndsArePlacedByDistanceAndFilmSpeed) {
    struct Case {
        double fps;
        bool osm;
        const char* how;
    };
    for (const Case c :
         {Case{30, true, "along the OSM railway"}, Case{60, true, "along the OSM"},
          Case{30, false, "in a straight line"}, Case{60, false, "in a straight line"}}) {
        SCOPED_TRACE(std::to_string(c.fps) + (c.osm ? " fps with an extract" : " fps"));
        Track t;
        t.fileName = "late.gpx";
        for (int s = 100; s <= 200; ++s) {
            t.points.push_back({T0 + s, latAt(500 + (s - 100) * Speed), 137.0, 0, s});
        }
        const int frames = static_cast<int>(250 * c.fps);
        const int slowFilm = static_cast<int>(std::lround(18 * 30 / c.fps)); // 5 m/s
        const TrackFit fit =
            fitTrack(t, Geo, {0, T0}, {c.fps, frames}, {},
                     {Speed_UnitData{0, static_cast<int>(100 * c.fps), slowFilm, slowFilm}});
        ASSERT_EQ(fit.coveredFirst, 100 * c.fps);
        GtfsFeed feed;
        feed.fileName = "feed.zip";
        feed.stops = {{"A", "Alpha", latAt(250), 137.0},  {"B", "Beta", latAt(1000), 137.0},
                      {"C", "Gamma", latAt(1800), 137.0}, {"D", "Delta", latAt(2600), 137.0},
                      {"E", "Eps", latAt(-300), 137.0},   {"Z", "Zeta", latAt(-200), 137.0}};
        GtfsTrip trip;
        trip.id = "T";
        // Seconds after the video's first frame (08:00:00) the train leaves each stop.
        int seq = 0;
        for (auto [id, leaves] : std::vector<std::pair<const char*, int>>{
                 {"E", -60}, {"Z", 5}, {"A", 50}, {"B", 150}, {"C", 230}, {"D", 300}}) {
            trip.stops.push_back({id, ++seq, 8 * 3600 + leaves - 10, 8 * 3600 + leaves});
        }
        feed.trips = {trip};
        OsmExtract osm;
        osm.ways.push_back(way(-1000, 3000, ""));
        OpenDataSources src;
        src.gtfs = &feed;
        src.tripId = "T";
        src.osm = c.osm ? &osm : nullptr;
        const OpenDataProposal p = proposeOpenData(Straight{}.doc, fit, src);
        ASSERT_EQ(p.stations.size(), 4u) << ::testing::PrintToString(p.notes);
        const struct {
            const char* name;
            double seconds; // when the train passed it
            const char* estimate;
        } want[] = {{"Zeta", 5, "70"}, // metres
                    {"Alpha", 50, "25"},
                    {"Beta", 150, ""},
                    {"Gamma", 230, "30"}};
        for (std::size_t i = 0; i < 4; ++i) {
            const ProposedStation& ps = p.stations[i];
            SCOPED_TRACE(want[i].name);
            EXPECT_EQ(ps.station.Name, want[i].name);
            EXPECT_NEAR((ps.station.StartFrame + ps.station.EndFrame) / 2.0,
                        want[i].seconds * c.fps, 0.5 * c.fps);
            EXPECT_NE(ps.station.StopType, 1);
            if (*want[i].estimate == 0) {
                EXPECT_EQ(ps.estimate, "");
            } else {
                EXPECT_EQ(ps.estimate.find(std::string("estimated: ") + want[i].estimate), 0u)
                    << ps.estimate;
                EXPECT_NE(ps.estimate.find(c.how), std::string::npos) << ps.estimate;
                EXPECT_NE(ps.estimate.find(i < 2 ? "before the track's first point"
                                                 : "after the track's last point"),
                          std::string::npos)
                    << ps.estimate;
                EXPECT_EQ(ps.estimate.find("placed at the feed's departure time") !=
                              std::string::npos,
                          i == 0)
                    << ps.estimate;
            }
        }
        auto noted = [&p](const std::string& text) {
            for (const std::string& n : p.notes) {
                if (n.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        // 1100 m on from the log's end, 600 m beyond the video's; 800 m and 300 m before.
        EXPECT_TRUE(noted("GTFS stop Delta (D) lies 110")) << ::testing::PrintToString(p.notes);
        EXPECT_TRUE(noted(" 60"));
        EXPECT_TRUE(noted(" m beyond the video's end"));
        EXPECT_TRUE(noted("GTFS stop Eps (E) lies 80"));
        EXPECT_TRUE(noted(", 30"));
        EXPECT_TRUE(noted(" m before the video's start"));
        EXPECT_FALSE(noted("from the track"));
    }
}

// A tunnel on a curve of 500 m radius: the track has no points for 40 s (400 m of line, 389 m
// straight). Along the extract's way the gap is bridged by the line's length.
TEST(OpenDataProposalTest, AGapIsBridgedAlongTheWay) {
    const double radius = 500;
    const double east = PerDegree * std::cos(35 * M_PI / 180);
    auto at = [&](double metres) {
        const double a = metres / radius;
        return GeoPoint{35.0 + radius * std::sin(a) / PerDegree,
                        137.0 + radius * (1 - std::cos(a)) / east};
    };
    Track t;
    t.fileName = "curve.gpx";
    for (int s = 0; s <= 200; ++s) {
        if (s <= 80 || s >= 120) {
            const GeoPoint p = at(s * Speed);
            t.points.push_back({T0 + s, p.latitude, p.longitude, 0, s + 1});
        }
    }
    OsmExtract osm;
    OsmWay w;
    w.railway = "rail";
    for (double m = 0; m <= 2000; m += 20) {
        w.points.push_back(at(m));
    }
    osm.ways.push_back(w);
    const TrackFit straight = fitTrack(t, Geo, {0, T0}, {30, 6000}, {});
    const TrackFit along = fitTrack(t, Geo, {0, T0}, {30, 6000}, {}, {}, lengthAlongWays(osm));
    auto across = [](const TrackFit& f) {
        return f.frameMetres[120 * 30] - f.frameMetres[80 * 30];
    };
    EXPECT_NEAR(across(straight), 2 * radius * std::sin(0.4), 2);
    EXPECT_NEAR(across(along), 400, 3);
    EXPECT_NEAR(along.frameMetres[190 * 30] - along.frameMetres[10 * 30], 1800, 4);
}

// A new route whose clock starts at 11:00 and whose film still runs the new route's even speed
// (the track's film speeds not put in): the trip's times move the start before its first
// departure, a stop the feed gives no dwell announces before its doors close, and each stop's
// distance is the one the route's own film runs, so its stop mark lands inside the next window;
// the route's own last station follows the track's clock after the trip's stops.
TEST(OpenDataProposalTest, TheTripsTimesAndStopsAgreeWithTheRouteTheyGoInto) {
    const Straight s;
    const RouteDocument doc = RouteDocument::fromBytes(
        "[StartTime]\r\n1188000\r\n[Station]\r\nEnd\r\n0\r\n5700\r\n5900\r\n0\r\n756000\r\n"
        "756600\r\n0\r\n#\r\n[SpeedUnit]\r\n0\r\n5999\r\n60\r\n60\r\n#\r\n",
        "r_line.txt");
    GtfsFeed feed;
    feed.fileName = "feed.zip";
    feed.stops = {{"A", "Alpha", latAt(400), 137.0}, {"B", "Beta", latAt(1400), 137.0}};
    GtfsTrip trip;
    trip.id = "T";
    // The track passes A at 08:00:40 UTC: the first stop with one time, as feeds often give it.
    trip.stops = {{"A", 1, 8 * 3600 + 40, 8 * 3600 + 40}, {"B", 2, 8 * 3600 + 130, 8 * 3600 + 160}};
    feed.trips = {trip};
    OpenDataSources src;
    src.gtfs = &feed;
    src.utcOffset = 0;
    const OpenDataProposal p = proposeOpenData(doc, s.fit, src);
    ASSERT_EQ(p.chosenTrip, "T");
    RouteEditor editor(doc);
    ASSERT_TRUE(editor.push(openDataEdit(editor.document(), s.fit, p)));
    const RouteDocument& out = editor.document();
    ASSERT_EQ(out.count(RouteList::Station), 3);
    const auto a = std::get<StationData>(out.entry(RouteList::Station, 0));
    const auto b = std::get<StationData>(out.entry(RouteList::Station, 1));
    // The route's own last station, timed at 07:00 by another clock, runs on the track's: the
    // train reaches its platform's middle at 08:03:13.
    const auto end = std::get<StationData>(out.entry(RouteList::Station, 2));
    EXPECT_EQ(end.AnnounceTime, (8 * 3600 + 193) * 30 + 10);
    EXPECT_EQ(end.DepartTime, end.AnnounceTime + 600);
    EXPECT_GT(end.AnnounceTime, b.DepartTime);
    EXPECT_EQ(a.DepartTime, (8 * 3600 + 40) * 30);
    EXPECT_LT(a.AnnounceTime, a.DepartTime);
    EXPECT_EQ(out.settingInt(RouteSetting::StartTime), (8 * 3600 + 10) * 30);
    EXPECT_EQ(a.NextStopDistance, filmDistance(out, platformMiddle(a), platformMiddle(b)));
    EXPECT_GT(std::abs(a.NextStopDistance - 1000 * 100), 10000)
        << "the track's metres, not the film's";

    // A start already within the hour before the first departure stays; undo takes all back.
    const RouteDocument early = RouteDocument::fromBytes(
        "[StartTime]\r\n" + std::to_string((7 * 3600 + 30 * 60) * 30) + "\r\n[Station]\r\n#\r\n",
        "r_line.txt");
    RouteEditor second(early);
    ASSERT_TRUE(
        second.push(openDataEdit(second.document(), s.fit, proposeOpenData(early, s.fit, src))));
    EXPECT_EQ(second.document().settingInt(RouteSetting::StartTime), (7 * 3600 + 30 * 60) * 30);
    editor.undo();
    EXPECT_EQ(editor.document().toBytes(), doc.toBytes());
}

// The whole import as the command line and the studio make it: a phone's log that starts 100 s
// into the clip, 1200 m along the line (the route's film runs 10 m/s before it). The feed is read
// over the area the import reaches, so a stop 500 m before the log's first point is placed, not
// dropped; the feed's times are in its own zone; and importing onto the route with the track
// already put in (the studio's way) gives the very route the one-step import gives.
TEST(OpenDataProposalTest, TheWholeImportReadsBeyondTheTrackAndGivesOneRouteEitherWay) {
    Track t;
    t.fileName = "late.gpx";
    for (int s = 100; s <= 250; ++s) {
        t.points.push_back({T0 + s, latAt(1200 + (s - 100) * Speed), 137.0, 0, s});
    }
    const TrackSync sync{3000, T0 + 100};
    const VideoTiming video{30, 9000};
    const RouteDocument doc = RouteDocument::fromBytes(
        "[Station]\r\n#\r\n[SpeedUnit]\r\n0\r\n8999\r\n36\r\n36\r\n#\r\n", "r_line.txt");
    char stops[256];
    std::snprintf(stops, sizeof stops,
                  "stop_id,stop_name,stop_lat,stop_lon\nA,Alpha,%.7f,137\nB,Beta,%.7f,137\n",
                  latAt(700), latAt(1700));
    // The train passes Alpha at 08:00:50 UTC, Beta at 08:02:30: 17:00:50 and 17:02:30 in Tokyo.
    const std::string trips = "route_id,trip_id\nR,T\n";
    const std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
                              "T,17:00:40,17:01:00,A,1\nT,17:02:20,17:02:40,B,2\n";
    GtfsFeed near = readGtfsTables(stops, trips, times, "", "feed.zip", trackArea(t, 300));
    EXPECT_EQ(near.stops.size(), 1u) << "Alpha lies within 300 m of the track";
    GtfsFeed feed =
        readGtfsTables(stops, trips, times, "", "feed.zip", openDataArea(t, sync, video));
    ASSERT_EQ(feed.stops.size(), 2u);
    feed.timeZone = "Asia/Tokyo";
    OsmExtract osm;
    osm.ways.push_back(way(0, 4000, "80"));
    osm.points.push_back({91, OsmPointKind::Halt, {latAt(1450), 137.0001}, "Mid"});
    OpenDataSources src;
    src.gtfs = &feed;
    src.osm = &osm;

    const OpenDataImport in = importOpenData(doc, t, Geo, sync, video, src, zoneOffsetAt);
    ASSERT_TRUE(in.hasOpenData);
    EXPECT_EQ(in.fit.coveredFirst, 3000);
    const std::vector<ProposedStation>& st = in.proposal.stations;
    ASSERT_EQ(st.size(), 3u) << ::testing::PrintToString(in.proposal.notes);
    const struct {
        const char* name;
        double seconds; // when the train passes its middle
        int depart;     // feed's clock, seconds of the day
        bool estimated;
    } want[] = {{"Alpha", 50, 17 * 3600 + 60, true},
                // Passed three quarters of the frames from Alpha to Beta: three quarters of the
                // feed's 80 s from Alpha's departure to Beta's arrival.
                {"Mid", 125, 17 * 3600 + 120, false},
                {"Beta", 150, 17 * 3600 + 160, false}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(st[i].station.Name, want[i].name);
        EXPECT_NEAR((st[i].station.StartFrame + st[i].station.EndFrame) / 2.0, want[i].seconds * 30,
                    15);
        EXPECT_EQ(st[i].station.DepartTime, want[i].depart * 30);
        EXPECT_EQ(st[i].estimate.empty(), !want[i].estimated) << st[i].estimate;
    }

    RouteEditor once(doc);
    ASSERT_TRUE(once.push(openDataImportEdit(doc, in)));
    RouteEditor twice(doc);
    ASSERT_TRUE(twice.push(
        trackImportEdit(doc, fitTrack(t, Geo, sync, video, stationsOf(doc), speedUnitsOf(doc)))));
    const OpenDataImport again =
        importOpenData(twice.document(), t, Geo, sync, video, src, zoneOffsetAt);
    ASSERT_TRUE(twice.push(openDataImportEdit(twice.document(), again)));
    EXPECT_EQ(twice.document().toBytes(), once.document().toBytes());
    once.undo();
    EXPECT_EQ(once.document().toBytes(), doc.toBytes());
}

} // namespace
} // namespace evo
