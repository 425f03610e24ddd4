// Tying the video to a track by hand: the standstills a click snaps to, the time typed for a
// frame, the film speed under the playhead, and the clock a drive from a frame starts at.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "studio/RouteDocument.h"
#include "studio/TimetableTime.h"
#include "studio/TrackSyncAids.h"
#include "track/GeographicGeodesy.h"

namespace evo {
namespace {

// A track north along a meridian, a point a second: 60 s at 15 m/s, `stand` s standing with
// the fix wandering a few metres, then 60 s at 15 m/s again.
Track runStandRun(double stand, unsigned seed) {
    Track t;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 2.5); // metres
    constexpr double MetresPerDegree = 111'200;
    double metres = 0;
    const int seconds = 120 + static_cast<int>(stand);
    for (int s = 0; s <= seconds; ++s) {
        const bool standing = s > 60 && s <= 60 + stand;
        metres += standing ? 0 : 15;
        TrackPoint p;
        p.time = 1'700'000'000 + s;
        p.latitude = 45 + (metres + noise(random)) / MetresPerDegree;
        p.longitude = 7 + noise(random) / MetresPerDegree / 0.707;
        t.points.push_back(p);
    }
    return t;
}

TEST(TrackSyncAids, AStandstillIsFoundWithItsMiddleWhateverTheNoise) {
    const GeographicGeodesy geo;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<TrackStand> stands = trackStands(runStandRun(40, seed), geo);
        ASSERT_EQ(stands.size(), 1u);
        // It stood from second 60 to second 100: the middle at second 80.
        EXPECT_NEAR(stands[0].middleTime() - 1'700'000'000, 80, 1.5);
        EXPECT_NEAR(stands[0].lastTime - stands[0].firstTime, 40, 8);
    }
    // A train that never stops has no stand.
    EXPECT_TRUE(trackStands(runStandRun(0, 9), geo).empty());
}

TEST(TrackSyncAids, ATypedTimeTakesTheDayNearestTheTrack) {
    // 2023-11-14 22:13:20 UTC.
    const double track = 1'700'000'000;
    const struct {
        const char* text;
        double expected; // seconds from `track`; NaN: not a time
    } cases[] = {
        {"22:13:20", 0},
        {"22:13:21.5", 1.5},
        {" 22:13:19.9 ", -0.1},
        {"00:00:10", 6410},                 // just after midnight: the next day
        {"23:59:59", 6399 - 86400 + 86400}, // the same day
        {"2023-11-14 22:13:20 UTC", 0},
        {"2023-11-15T00:00:00Z", 6400},
        {"2023-11-13 22:13:20", -86400},
        // With an offset, as --sync takes it: 07:13:20 in Tokyo is 22:13:20 UTC the day before.
        {"2023-11-15T07:13:20+09:00", 0},
        {"2023-11-15 07:13:20.5+0900", 0.5},
        {"2023-11-14T17:13:20-05", 0},
        {"07:13:20+09:00", 0},
        {"16:43:20-05:30", 0},
        {"07:13:20+15:00", NAN},
        {"07:13:20+09:7", NAN},
        {"22:13", NAN},
        {"25:00:00", NAN},
        {"22:61:00", NAN},
        {"ten", NAN},
        {"2023-13-01 00:00:00", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> t = parseSyncTime(c.text, track);
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(t.has_value());
        } else {
            ASSERT_TRUE(t.has_value());
            EXPECT_NEAR(*t - track, c.expected, 1e-6);
        }
    }
    EXPECT_EQ(syncTimeText(track + 1.46), "22:13:21.5");
    EXPECT_EQ(syncTimeText(track - 22 * 3600 - 13 * 60 - 20), "00:00:00.0");
    // What is shown reads back as the same tenth, in the offset typed.
    EXPECT_NEAR(*parseSyncTime(syncTimeText(track + 12.3), track), track + 12.3, 1e-6);
    int offset = 0;
    ASSERT_TRUE(parseSyncTime("2023-11-15T07:13:20+09:00", track, &offset));
    EXPECT_EQ(offset, 9 * 3600);
    EXPECT_EQ(syncTimeText(track + 12.3, offset), "07:13:32.3+09:00");
    EXPECT_EQ(syncTimeText(track, -19800), "16:43:20.0-05:30");
    EXPECT_NEAR(*parseSyncTime(syncTimeText(track + 12.3, offset), track), track + 12.3, 1e-6);
}

// The first guess before any tie: the time the clip says it was recorded whenever the clip then
// overlaps the track, also when the log starts 100 s after the clip; the track's start when the
// clip has no time or lies wholly beside the track.
TEST(TrackSyncAids, TheFirstGuessIsTheClipsRecordingTimeWhenTheClipMeetsTheTrack) {
    const Track t = runStandRun(20, 1); // 1'700'000'000 to 1'700'000'140
    const double start = 1'700'000'000;
    struct Case {
        const char* what;
        double recorded, seconds, want;
    };
    const Case cases[] = {
        {"inside the track", start + 30, 600, start + 30},
        {"the log starts 100 s late", start - 100, 600, start - 100},
        {"the log ends early", start + 130, 600, start + 130},
        {"no recording time", 0, 600, start},
        {"the clip ends before the log", start - 700, 600, start},
        {"the clip starts after the log", start + 141, 600, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(firstSyncTime(t, c.recorded, c.seconds), c.want);
    }
}

// A log that starts 20 s into a 60 s clip and has no points for 15 s in a tunnel: the frames
// before it are outside the track (its film speeds there only carried), those of the tunnel a gap.
TEST(TrackSyncAids, AFrameIsCoveredByTheTrackInAGapOrOutsideIt) {
    const GeographicGeodesy geo;
    Track t;
    t.fileName = "late.gpx";
    for (int s = 20; s <= 60; ++s) {
        if (s < 35 || s > 50) {
            t.points.push_back({1e9 + s, 35.0 + s * 10 / 111000.0, 137.0, 0, s});
        }
    }
    const TrackFit fit = fitTrack(t, geo, {0, 1e9}, {30, 1800}, {});
    const struct {
        int frame;
        FrameCover want;
    } cases[] = {{0, FrameCover::Outside},   {500, FrameCover::Outside},
                 {700, FrameCover::Covered}, {1000, FrameCover::Covered},
                 {1300, FrameCover::Gap},    {1799, FrameCover::Covered}};
    for (const auto& c : cases) {
        EXPECT_EQ(frameCover(fit, c.frame), c.want) << "frame " << c.frame;
    }
}

TEST(TrackSyncAids, TheFilmSpeedAtAFrameFollowsItsStretch) {
    const std::vector<Speed_UnitData> units{{0, 100, 0, 50}, {101, 200, 50, 50}, {150, 150, 7, 7}};
    EXPECT_DOUBLE_EQ(*filmSpeedAt(units, 50), 25);
    EXPECT_DOUBLE_EQ(*filmSpeedAt(units, 120), 50);
    EXPECT_DOUBLE_EQ(*filmSpeedAt(units, 150), 7); // the last stretch holding it
    EXPECT_FALSE(filmSpeedAt(units, 201).has_value());
}

// The clock of a drive from a frame: at a stop its announcement, between two stops the time
// shared out by frames, outside them the video's time; passing stations and stops without
// times do not count.
TEST(TrackSyncAids, ADriveFromAFrameStartsAtTheTimeTheTimetableGivesThere) {
    const std::string route = "[Station]\r\n"
                              "A\r\n0\r\n100\r\n200\r\n0\r\n30000\r\n31800\r\n0\r\n"
                              "Pass\r\n1\r\n400\r\n420\r\n0\r\n0\r\n0\r\n0\r\n"
                              "B\r\n0\r\n1200\r\n1300\r\n0\r\n36000\r\n37800\r\n0\r\n"
                              "#\r\n";
    const RouteDocument doc = RouteDocument::fromBytes(route, "t_line.txt");
    const struct {
        int frame;
        int ticks;
    } cases[] = {
        {40, 30000 - 60},    // 60 frames before A's platform at 30 fps: 2 s earlier
        {150, 30000},        // at A
        {700, 33900},        // half way from A's departure to B's announcement
        {1250, 36000},       // at B
        {1600, 37800 + 300}, // 10 s after B
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timetableTimeAt(doc, c.frame, 30), c.ticks) << "frame " << c.frame;
    }
    EXPECT_EQ(timetableTimeAt(doc, 40, 60), 30000 - 30); // a 60 fps video: 1 s earlier
    const RouteDocument none = RouteDocument::fromBytes(
        "[Station]\r\nA\r\n0\r\n1\r\n2\r\n0\r\n0\r\n0\r\n0\r\n#\r\n", "t_line.txt");
    EXPECT_FALSE(timetableTimeAt(none, 10, 30).has_value());
}

} // namespace
} // namespace evo
