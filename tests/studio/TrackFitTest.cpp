#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "studio/StopDistances.h"
#include "studio/TrackFit.h"
#include "track/GeographicGeodesy.h"

namespace evo {
namespace {

const GeographicGeodesy Geo;
constexpr double T0 = 1777593600; // 2026-05-01T00:00:00Z
constexpr double Lat0 = 35.0;
constexpr double Lon0 = 137.0;

// Speed (m/s) of the filming train at time t: 10 m/s, a stop of 30 s, 10 m/s again.
double speedAt(double t) {
    // Braking at 1 m/s² from 60 s to 70 s, standing until 100 s, then gaining 0.5 m/s² until 120
    // s.
    if (t < 60)
        return 10;
    if (t < 70)
        return 10 - (t - 60);
    if (t < 100)
        return 0;
    if (t < 120)
        return 0.5 * (t - 100);
    return 10;
}

// Sums speed over 1 ms steps, taken at the middle of each step, which is exact on straight pieces
// but for rounding. For example, 90 s gives 600 + 50 = 650 m.
double distanceAt(double t) {
    double s = 0;
    for (double u = 0; u < t; u += 0.001) {
        s += speedAt(u + 0.0005) * 0.001;
    }
    return s;
}

// A noise-free track heading north, climbing 10 per mille, one point a second for 180 s.
Track straightTrack() {
    // Metres per degree of latitude, measured with the same geodesy that the fit receives, so that
    // the fitted lengths agree with distanceAt.
    const double perDegree = Geo.distance(Lat0, Lon0, Lat0 + 0.01, Lon0) / 0.01;
    Track t;
    t.fileName = "straight.gpx";
    for (int k = 0; k <= 180; ++k) {
        const double s = distanceAt(k);
        t.points.push_back({T0 + k, Lat0 + s / perDegree, Lon0, 50 + s * 0.010, k + 3});
    }
    return t;
}

StationData station(int start, int end) {
    StationData s;
    s.StartFrame = start;
    s.EndFrame = end;
    return s;
}

// 180 s at 30 frames a second, as long as the track: frames 0 to 5399.
const VideoTiming Video{30, 180 * 30};

TEST(TrackFit, FilmSpeedFollowsTheTrackInFewStretches) {
    const TrackFit fit = fitTrack(straightTrack(), Geo, {0, T0}, Video, {});
    ASSERT_FALSE(fit.speedUnits.empty());
    // The true speed has five straight pieces; the limit leaves room for rounded corners but not
    // for a stretch per second.
    EXPECT_LT(fit.speedUnits.size(), 25u);
    EXPECT_EQ(fit.speedUnits.front().StartFrame, 0);
    EXPECT_EQ(fit.speedUnits.back().EndFrame, Video.frameCount - 1);
    double sum = 0;
    double worst = 0;
    for (int f = 0; f < Video.frameCount; ++f) {
        // A frame that no stretch covers keeps speed 0 and so shows up as a large error wherever
        // the train moves.
        double film = 0;
        for (const Speed_UnitData& u : fit.speedUnits) {
            if (u.StartFrame <= f && f <= u.EndFrame) {
                film = u.StartSpeed + static_cast<double>(u.EndSpeed - u.StartSpeed) /
                                          (u.EndFrame - u.StartFrame) * (f - u.StartFrame);
            }
        }
        // The track's speed is in m/s and the film's in km/h, hence the factor 3.6.
        const double err = film - speedAt(f / 30.0) * 3.6;
        sum += err * err;
        worst = std::max(worst, std::fabs(err));
    }
    // The smoothing rounds the corners of the speed; elsewhere the stretches hold it.
    EXPECT_LT(std::sqrt(sum / Video.frameCount), 1.5);
    EXPECT_LT(worst, 6.0);
}

TEST(TrackFit, AStopOfMoreThanTenSecondsIsACandidateStation) {
    const TrackFit fit = fitTrack(straightTrack(), Geo, {0, T0}, Video, {station(0, 60)});
    ASSERT_EQ(fit.candidates.size(), 1u);
    const CandidateStation& c = fit.candidates[0];
    // The train comes to rest at 70 s, frame 2100; 90 frames allow 3 s of smoothing.
    EXPECT_NEAR(c.stopFrame, 70 * 30, 90);
    EXPECT_NEAR(c.seconds, 30, 4);
    EXPECT_LT(c.startFrame, c.stopFrame);
    EXPECT_GE(c.endFrame, 97 * 30);
    // A stop inside a known station's platform window is no candidate.
    EXPECT_TRUE(
        fitTrack(straightTrack(), Geo, {0, T0}, Video, {station(0, 60), station(2000, 3200)})
            .candidates.empty());
}

TEST(TrackFit, GradientsAndDistancesBetweenStops) {
    // The sync moves the video 20 s into the track: frame 0 is track time 20 s.
    const VideoTiming video{30, 150 * 30};
    const std::vector<StationData> stations{station(0, 60), station(2000, 2200),
                                            station(4000, 4400)};
    const TrackFit fit = fitTrack(straightTrack(), Geo, {300, T0 + 30}, video, stations);
    ASSERT_TRUE(fit.hasElevation);
    ASSERT_FALSE(fit.slopes.empty());
    for (const SlopeData& s : fit.slopes) {
        EXPECT_NEAR(static_cast<double>(s.Gradient.toLD()), 10.0, 0.3);
    }
    ASSERT_EQ(fit.nextStopDistances.size(), 2u);
    // The middles of the windows: frames 30, 2100 and 4200 are track times 21 s, 90 s, 160 s.
    EXPECT_EQ(fit.nextStopDistances[0].first, 0);
    // Metres times 100 give cm. The first gap is 650 - 210 = 440 m, so about 44000, and the second
    // 1150 - 650 = 500 m; each may be off by 1.5 m.
    EXPECT_NEAR(fit.nextStopDistances[0].second, (distanceAt(90) - distanceAt(21)) * 100, 150);
    EXPECT_NEAR(fit.nextStopDistances[1].second, (distanceAt(160) - distanceAt(90)) * 100, 150);
}

TEST(TrackFit, BadSyncsAndShortTracksAreRefused) {
    struct Case {
        const char* what;
        TrackSync sync;
        VideoTiming video;
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"frame past the video", {5400, T0}, Video, "outside the video", 0},
        {"time before the track", {0, T0 - 600}, Video, "outside the track", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            fitTrack(straightTrack(), Geo, c.sync, c.video, {});
            ADD_FAILURE() << "fitted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "straight.gpx");
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(e.text().find(c.text), std::string::npos) << e.text();
        }
    }
}

// Film speed (km/h) the route's stretches give at frame f.
double filmAt(const std::vector<Speed_UnitData>& units, int f) {
    double v = -1;
    for (const Speed_UnitData& u : units) {
        if (u.StartFrame <= f && f <= u.EndFrame) {
            v = u.StartSpeed + static_cast<double>(u.EndSpeed - u.StartSpeed) /
                                   (u.EndFrame - u.StartFrame) * (f - u.StartFrame);
        }
    }
    return v;
}

// A track that starts after the video and ends before it: the covered frames are fitted and
// named, the route's stretches outside them kept, and where the route has none the nearest
// fitted film speed is carried.
TEST(TrackFit, APartialTrackFitsTheFramesItCovers) {
    // The video starts 90 s before the track and runs 130 s past its end.
    const VideoTiming video{30, 400 * 30};
    const TrackSync sync{2700 + 300, T0 + 10};
    const std::vector<Speed_UnitData> route{{0, 11999, 60, 60}};
    const TrackFit fresh = fitTrack(straightTrack(), Geo, sync, video, {}, route);
    EXPECT_EQ(fresh.coveredFirst, 2700);
    EXPECT_EQ(fresh.coveredLast, 2700 + 5400);
    ASSERT_FALSE(fresh.notes.empty());
    EXPECT_NE(fresh.notes.front().find("covers frames 2700 to 8100"), std::string::npos)
        << fresh.notes.front();
    EXPECT_NEAR(filmAt(fresh.speedUnits, 100), 36, 1.01); // the first fitted speed carried
    EXPECT_NEAR(filmAt(fresh.speedUnits, 11000), 36, 1.01);
    EXPECT_NEAR(filmAt(fresh.speedUnits, 2700 + 2400), 0, 1.01); // the stop, from the track
    // The same clock from the video's first frame, 90 s before the track's first point (the
    // time a phone's clip starts): the same frames covered.
    const TrackFit fromStart = fitTrack(straightTrack(), Geo, {0, T0 - 90}, video, {}, route);
    EXPECT_EQ(fromStart.coveredFirst, 2700);
    EXPECT_EQ(fromStart.coveredLast, 2700 + 5400);

    // The route's own stretches wholly outside the track stay as they were; a linear stretch
    // joins the last of them to the first fitted speed, and the distances there are those the
    // drive runs.
    const std::vector<Speed_UnitData> own{
        {0, 1000, 20, 40}, {1000, 3000, 40, 40}, {9000, 11999, 55, 50}};
    const TrackFit kept = fitTrack(straightTrack(), Geo, sync, video, {}, own);
    ASSERT_GE(kept.speedUnits.size(), 4u);
    EXPECT_EQ(kept.speedUnits[0].EndSpeed, 40);
    const Speed_UnitData& join = kept.speedUnits[1];
    EXPECT_EQ(join.StartFrame, 1000);
    EXPECT_EQ(join.EndFrame, 2700);
    EXPECT_EQ(join.StartSpeed, 40);
    EXPECT_NEAR(join.EndSpeed, 36, 1);
    EXPECT_EQ(kept.speedUnits.back().StartFrame, 9000);
    EXPECT_DOUBLE_EQ(filmAt(kept.speedUnits, 500), 30);
    EXPECT_NEAR(kept.frameMetres[2700] - kept.frameMetres[1000],
                1700 * (40 + join.EndSpeed) / 2 / 108.0, 2);
}

// A 60 frames-a-second video: the drive advances one frame a tick at the film speed, so the
// camera's 36 km/h is a film speed of 18 and the video plays at its own pace.
TEST(TrackFit, FilmSpeedsOfA60FpsVideoAreScaled) {
    const TrackFit fit = fitTrack(straightTrack(), Geo, {0, T0}, {60, 180 * 60}, {});
    EXPECT_NEAR(filmAt(fit.speedUnits, 30 * 60), 18, 1.01);
    EXPECT_NEAR(filmAt(fit.speedUnits, 150 * 60), 18, 1.01);
    EXPECT_NEAR(fit.frameMetres[150 * 60] - fit.frameMetres[130 * 60], 200, 2);
}

// A tunnel: the track has no points for 40 s. The film speed there runs between the speeds
// either side and the distance between the ends is kept.
TEST(TrackFit, AGapInTheTrackIsBridged) {
    Track t = straightTrack();
    t.points.erase(t.points.begin() + 130, t.points.begin() + 170);
    const TrackFit fit = fitTrack(t, Geo, {0, T0}, Video, {});
    ASSERT_EQ(fit.gaps.size(), 1u);
    EXPECT_NEAR(fit.gaps[0].first, 129 * 30, 31);
    EXPECT_NEAR(fit.gaps[0].second, 170 * 30, 31);
    for (int f = 130 * 30; f < 170 * 30; f += 300) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(filmAt(fit.speedUnits, f), 36, 1.5);
        EXPECT_NEAR(fit.frameMetres[f] - fit.frameMetres[120 * 30], (f / 30.0 - 120) * 10, 3);
    }
}

// Gaps where the train changes speed out of sight: the film speed joins the measured speeds
// at both edges (no jump), and the distance, hence the place of a tunnel's ends, follows the
// train through the gap.
TEST(TrackFit, AGapBridgesTheSpeedChangeInsideIt) {
    struct Case {
        const char* name;
        double (*speed)(double t); // m/s at time t
        double noise = 0;          // metres of GPS noise, each axis
    };
    const Case cases[] = {
        {"braking to 8 m/s", [](double t) { return std::clamp(20 - 0.5 * (t - 100), 8.0, 20.0); }},
        {"speeding up to 20 m/s",
         [](double t) { return std::clamp(8 + 0.5 * (t - 105), 8.0, 20.0); }},
        {"steady 15 m/s", [](double) { return 15.0; }},
        // A phone's fix: the speeds at the edges are measured over as long a run as is straight,
        // also where the train speeds up again a few seconds after the gap.
        {"braking to 8 m/s with 3 m of noise",
         [](double t) { return std::clamp(20 - 0.5 * (t - 100), 8.0, 20.0); }, 3},
        {"braking to 8 m/s, speeding up 6 s after the gap, with 3 m of noise",
         [](double t) {
             return t < 140 ? std::clamp(20 - 0.5 * (t - 100), 8.0, 20.0)
                            : std::clamp(8 + 0.4 * (t - 151), 8.0, 20.0);
         },
         3},
    };
    std::mt19937 random(11);
    const double perDegree = Geo.distance(Lat0, Lon0, Lat0 + 0.01, Lon0) / 0.01;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> run{0};
        for (int k = 1; k <= 1800; ++k) {
            run.push_back(run.back() + c.speed((k - 0.5) / 10) / 10);
        }
        Track t;
        t.fileName = "tunnel.gpx";
        for (int k = 0; k <= 180; ++k) {
            if (k > 80 && k < 145) { // no fix for 65 s
                continue;
            }
            std::normal_distribution<double> noise(0, c.noise > 0 ? c.noise : 1);
            const double north = c.noise > 0 ? noise(random) : 0;
            const double east = c.noise > 0 ? noise(random) : 0;
            t.points.push_back({T0 + k, Lat0 + (run[10 * k] + north) / perDegree,
                                Lon0 + east / perDegree / std::cos(Lat0 * M_PI / 180), 50, k + 3});
        }
        const TrackFit fit = fitTrack(t, Geo, {0, T0}, Video, {});
        ASSERT_EQ(fit.gaps.size(), 1u);
        const int from = fit.gaps[0].first, to = fit.gaps[0].second;
        EXPECT_NEAR(filmAt(fit.speedUnits, from - 1), filmAt(fit.speedUnits, from + 1), 0.5);
        EXPECT_NEAR(filmAt(fit.speedUnits, to - 1), filmAt(fit.speedUnits, to + 1), 0.5);
        // Inside the gap, from its start (where the last fix places the train): how far the
        // train has run, and where the map puts it.
        const auto start = positionAtFrame(fit, from);
        ASSERT_TRUE(start);
        const double truthFrom = run[static_cast<std::size_t>(from / 3)];
        double worst = 0, worstPlace = 0;
        for (int f = from; f <= to; f += 15) {
            const double truth = run[static_cast<std::size_t>(f / 3)] - truthFrom;
            worst = std::max(worst, std::fabs(fit.frameMetres[f] - fit.frameMetres[from] - truth));
            const auto place = positionAtFrame(fit, f);
            ASSERT_TRUE(place);
            worstPlace =
                std::max(worstPlace, std::fabs((place->first - start->first) * perDegree - truth));
        }
        // 10 m is half a second at 20 m/s: a tunnel's ends within 30 frames.
        EXPECT_LT(worst, 10);
        EXPECT_LT(worstPlace, 10);
    }
}

// A point 10 000 km off for one second is left out and named; the rest fits as without it.
TEST(TrackFit, PointsThatJumpFartherThanATrainRunsAreLeftOut) {
    Track t = straightTrack();
    t.points[50].latitude -= 90;
    const TrackFit fit = fitTrack(t, Geo, {0, T0}, Video, {});
    EXPECT_EQ(fit.droppedPoints, 1);
    ASSERT_FALSE(fit.notes.empty());
    EXPECT_NE(fit.notes.front().find("line 53 ("), std::string::npos) << fit.notes.front();
    for (const Speed_UnitData& u : fit.speedUnits) {
        EXPECT_LE(std::max(u.StartSpeed, u.EndSpeed), 37);
    }
}

// The train stands from 150 s to the end of the track: the last station goes there.
TEST(TrackFit, TheLastStationGoesToTheFinalStandstill) {
    Track t = straightTrack();
    for (TrackPoint& p : t.points) {
        if (p.time > T0 + 150) {
            p.latitude = t.points[150].latitude;
        }
    }
    const std::vector<StationData> stations{station(0, 60), station(5160, 5399)};
    const TrackFit fit = fitTrack(t, Geo, {0, T0}, Video, stations);
    ASSERT_TRUE(fit.finalStop.has_value());
    EXPECT_NEAR(fit.finalStop->stopFrame, 150 * 30, 120);
    EXPECT_LE(fit.finalStop->startFrame, fit.finalStop->stopFrame);
    EXPECT_EQ(fit.candidates.size(), 1u); // the stop on the way, not the last one
    ASSERT_EQ(fit.nextStopDistances.size(), 1u);
    EXPECT_NEAR(fit.nextStopDistances[0].second, (distanceAt(150) - distanceAt(1)) * 100, 500);
}

TEST(TrackFit, TheImportIsOneUndoStep) {
    const std::string route = "[Station]\r\nA\r\n0\r\n0\r\n60\r\n0\r\n0\r\n0\r\n5\r\n"
                              "B\r\n0\r\n2000\r\n2200\r\n0\r\n0\r\n0\r\n0\r\n#\r\n"
                              "[SpeedUnit]\r\n0\r\n5399\r\n36\r\n36\r\n#\r\n";
    RouteEditor ed(RouteDocument::fromBytes(route, "r_line.txt"));
    const TrackFit fit = fitTrack(straightTrack(), Geo, {0, T0}, Video, stationsOf(ed.document()));
    ASSERT_TRUE(ed.push(trackImportEdit(ed.document(), fit)));
    EXPECT_EQ(ed.document().count(RouteList::SpeedUnit), static_cast<int>(fit.speedUnits.size()));
    EXPECT_EQ(ed.document().count(RouteList::Slope), static_cast<int>(fit.slopes.size()));
    // The distance to the next stop is the one the new film speeds run between the middles of
    // the windows (where the drive puts the stop mark), close to the track's own metres.
    const auto a = std::get<StationData>(ed.document().entry(RouteList::Station, 0));
    const auto b = std::get<StationData>(ed.document().entry(RouteList::Station, 1));
    EXPECT_EQ(a.NextStopDistance,
              filmDistance(ed.document(), platformMiddle(a), platformMiddle(b)));
    EXPECT_NEAR(a.NextStopDistance, fit.nextStopDistances.at(0).second,
                0.02 * fit.nextStopDistances.at(0).second);
    EXPECT_EQ(ed.undoLabel(), "Import track");
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), route);
}

} // namespace
} // namespace evo
