/*
 * Checks fitTrack against an artificial track whose motion is known exactly. speedAt defines the
 * train's speed, distanceAt sums it to metres, and straightTrack turns those metres into timed
 * points. Each test then pairs a video frame with a track time and compares the fitted speeds,
 * stops, gradients or distances with the same two functions. The last test carries a fit on into a
 * RouteEditor as one edit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/DataError.h"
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
        {"time before the track", {0, T0 - 60}, Video, "outside the track", 0},
        {"video longer than the track", {0, T0}, {30, 400 * 30}, "does not cover", 183},
        {"video starts long before", {3000, T0 + 10}, Video, "does not cover", 3},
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

TEST(TrackFit, TheImportIsOneUndoStep) {
    // The 5 in station A and the single film speed must be replaced, and the slope list is absent
    // and must be created, so the undo has all three to restore.
    const std::string route = "[Station]\r\nA\r\n0\r\n0\r\n60\r\n0\r\n0\r\n0\r\n5\r\n"
                              "B\r\n0\r\n2000\r\n2200\r\n0\r\n0\r\n0\r\n0\r\n#\r\n"
                              "[SpeedUnit]\r\n0\r\n5399\r\n36\r\n36\r\n#\r\n";
    RouteEditor ed(RouteDocument::fromBytes(route, "r_line.txt"));
    const TrackFit fit = fitTrack(straightTrack(), Geo, {0, T0}, Video, stationsOf(ed.document()));
    ASSERT_TRUE(ed.push(trackImportEdit(ed.document(), fit)));
    EXPECT_EQ(ed.document().count(RouteList::SpeedUnit), static_cast<int>(fit.speedUnits.size()));
    EXPECT_EQ(ed.document().count(RouteList::Slope), static_cast<int>(fit.slopes.size()));
    EXPECT_EQ(std::get<StationData>(ed.document().entry(RouteList::Station, 0)).NextStopDistance,
              fit.nextStopDistances.at(0).second);
    EXPECT_EQ(ed.undoLabel(), "Import track");
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), route);
}

} // namespace
} // namespace evo
