/*
 * Checks the reading of GPS tracks, GPX and NMEA alike, from bytes in memory and from disk,
 * together with ISO time parsing and ellipsoid distances. Most tests build a small log as text,
 * hand it to readTrack and compare points, times and source lines with values worked out by hand.
 * Bad input must end in a DataError carrying file, line and text, so the newlines inside the
 * literals matter: adding or removing one shifts the expected line numbers. Times are compared as
 * UTC seconds relative to May1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/DataError.h"
#include "track/GeographicGeodesy.h"
#include "track/TrackFile.h"

namespace evo {
namespace {

// An NMEA sentence with its checksum.
std::string nmea(const std::string& body) {
    // The checksum is the XOR of the characters between "$" and "*", so both marks are added only
    // after the loop.
    unsigned sum = 0;
    for (char c : body) {
        // Without the cast a negative char would sign-extend and could give more than two hex
        // digits.
        sum ^= static_cast<unsigned char>(c);
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "*%02X", sum);
    return "$" + body + buf + "\r\n";
}

// Must stay a UTC midnight: expected times are written as an offset into the day, such as 36000
// for 10:00:00.
const double May1 = 1777593600; // 2026-05-01T00:00:00Z

// The metadata time of 2020 and the speed in the extensions are there as bait: neither may end up
// in a point.
TEST(TrackFile, GpxPointsOfEverySegmentWithTheirTimesAndElevations) {
    const std::string gpx =
        "<?xml version=\"1.0\"?>\n"
        "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<metadata><time>2020-01-01T00:00:00Z</time></metadata>\n"
        "<trk><trkseg>\n"
        "<trkpt lat=\"35.5\" lon=\"139.25\"><ele>12.5</ele><time>2026-05-01T10:00:00Z</time>"
        "<extensions><speed>3</speed></extensions></trkpt>\n"
        "<trkpt lat=\"35.5001\" lon=\"139.25\"><time>2026-05-01T19:00:01.5+09:00</time></trkpt>\n"
        "</trkseg><trkseg>\n"
        "<trkpt lat=\"-35.5002\" lon=\"-139.25\"><ele> 13 </ele><time>2026-05-01T10:00:03"
        "</time></trkpt>\n"
        "</trkseg></trk></gpx>\n";
    const Track t = readTrack(gpx, "a.gpx");
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_DOUBLE_EQ(t.points[0].time, May1 + 36000);
    // 19:00:01.5 at +09:00 is 10:00:01.5 UTC, hence 36000 + 1.5.
    EXPECT_DOUBLE_EQ(t.points[1].time, May1 + 36001.5); // the offset and the fraction
    EXPECT_DOUBLE_EQ(t.points[2].time, May1 + 36003);   // no offset: UTC
    EXPECT_DOUBLE_EQ(t.points[0].elevation, 12.5);
    // A point without an elevation stays valid and holds NaN, which differs from a measured height
    // of 0.
    EXPECT_TRUE(std::isnan(t.points[1].elevation));
    EXPECT_DOUBLE_EQ(t.points[2].latitude, -35.5002);
    EXPECT_DOUBLE_EQ(t.points[2].longitude, -139.25);
    EXPECT_EQ(t.points[0].line, 5);
    // The third point opens on the eighth line of the literal, since the segment change takes the
    // seventh.
    EXPECT_EQ(t.points[2].line, 8);
}

// A GGA carries a time of day but no date, so its height has to be joined to the RMC of the same
// second, whichever of the two comes first.
TEST(TrackFile, NmeaTakesPositionsFromRmcAndElevationsFromGga) {
    const std::string log =
        "garbage before the log\r\n" +
        nmea("GPGGA,235959.00,3530.000,N,13915.000,E,1,08,0.9,41.5,M,39.0,M,,") +
        nmea("GPRMC,235959.00,A,3530.000,N,13915.000,E,20.0,90.0,300426,,") +
        nmea("GPRMC,000000.00,V,3530.000,N,13915.000,E,20.0,90.0,010526,,") + // no fix
        nmea("GNRMC,000001.00,A,3530.010,S,13915.010,W,20.0,90.0,010526,,") +
        nmea("GPGGA,000001.00,3530.010,S,13915.010,W,1,08,0.9,42.0,M,39.0,M,,") +
        "$GPRMC,000002.00,A,3530.020,N,13915.020,E,20.0,90.0,010526,,*00\r\n" + // checksum
        nmea("GPGGA,000003.00,3530.030,N,13915.030,E,0,00,,,M,,M,,");           // no fix
    const Track t = readTrack(log, "cam.nmea");
    ASSERT_EQ(t.points.size(), 2u);
    // Four lines give no fix, the opening garbage among them, yet the count is 3: not every such
    // line is counted.
    EXPECT_EQ(t.skipped, 3);
    EXPECT_DOUBLE_EQ(t.points[0].time, May1 - 1); // the GGA before its RMC, across midnight
    EXPECT_DOUBLE_EQ(t.points[0].elevation, 41.5);
    // NMEA packs degrees and minutes together: 3530.000 is 35 degrees and 30 minutes, so 35 + 30 /
    // 60 = 35.5.
    EXPECT_NEAR(t.points[0].latitude, 35.5, 1e-12);
    EXPECT_NEAR(t.points[0].longitude, 139.25, 1e-12);
    EXPECT_DOUBLE_EQ(t.points[1].time, May1 + 1);
    EXPECT_DOUBLE_EQ(t.points[1].elevation, 42.0);
    // The S hemisphere turns the sign after the minutes are added: 3530.010 becomes -(35 + 30.01 /
    // 60).
    EXPECT_NEAR(t.points[1].latitude, -(35 + 30.01 / 60), 1e-12);
    EXPECT_EQ(t.points[0].line, 2);
}

TEST(TrackFile, BadTracksAreNamedWithTheirLine) {
    const std::string head = "<gpx version=\"1.0\">\n<trk><trkseg>\n";
    const std::string ok1 =
        "<trkpt lat=\"1\" lon=\"2\"><time>2026-05-01T10:00:00Z</time></trkpt>\n";
    struct Case {
        const char* what;
        std::string bytes;
        int line;
        const char* text;
    };
    // Several points have a second fault, a missing time, and still expect the complaint about
    // position or height, so those checks must come first. NaN needs its own cases because it
    // compares false with both ends of a range. A short height is quoted as typed, 1e308, while
    // thirty nines come back as 1e+30.
    const Case cases[] = {
        {"no time", head + ok1 + "<trkpt lat=\"1\" lon=\"2\"><ele>3</ele></trkpt>\n", 4,
         "no <time>"},
        {"time goes back",
         head + ok1 + "<trkpt lat=\"1\" lon=\"2\"><time>2026-05-01T09:59:59Z</time></trkpt>\n", 4,
         "goes back"},
        {"latitude", head + "<trkpt lat=\"91\" lon=\"2\"></trkpt>\n", 3, "lat and lon"},
        {"bad time", head + "<trkpt lat=\"1\" lon=\"2\">\n<time>noon</time></trkpt>\n", 4,
         "ISO 8601"},
        {"broken XML", head + ok1 + "</trk>\n", 4, "does not read"},
        {"one point", head + ok1 + "</trkseg></trk></gpx>\n", 3, "fewer than two"},
        {"another XML", "<kml>\n</kml>\n", 1, "Not a GPX"},
        {"neither", "lat,lon\n1,2\n", 1, "Not a GPX file or an NMEA log"},
        {"empty", " \n", 0, "empty"},
        {"NMEA without dates",
         nmea("GPGGA,000001.00,3530.010,N,13915.010,E,1,08,0.9,42.0,M,39.0,M,,") +
             nmea("GPGGA,000002.00,3530.010,N,13915.010,E,1,08,0.9,42.0,M,39.0,M,,"),
         1, "no $GPRMC"},
        {"NMEA value", nmea("GPRMC,1200,A,3530.000,N,13915.000,E,20.0,90.0,010526,,"), 1,
         "does not read"},
        {"nan latitude", head + ok1 + "<trkpt lat=\"nan\" lon=\"2\"></trkpt>\n", 4, "lat and lon"},
        {"nan everywhere", head + "<trkpt lat=\"NaN\" lon=\"nan\"></trkpt>\n", 3, "lat and lon"},
        {"infinite longitude", head + "<trkpt lat=\"1\" lon=\"-inf\"></trkpt>\n", 3, "lat and lon"},
        {"elevation beyond the Earth",
         head + ok1 +
             "<trkpt lat=\"1\" lon=\"2\">\n<ele>1e308</ele><time>2026-05-01T10:00:01Z</time>"
             "</trkpt>\n",
         5, "<ele> 1e308 is no height"},
        {"negative elevation beyond the Earth",
         head + "<trkpt lat=\"1\" lon=\"2\"><ele>-1e308</ele></trkpt>\n", 3,
         "<ele> -1e308 is no height"},
        {"elevation of 30 digits beyond the Earth",
         head + "<trkpt lat=\"1\" lon=\"2\"><ele>" + std::string(30, '9') + "</ele></trkpt>\n", 3,
         "<ele> 1e+30 is no height"},
        {"NMEA latitude over 90",
         nmea("GPRMC,120000.00,A,9530.000,N,13915.000,E,20.0,90.0,010526,,") +
             nmea("GPRMC,120001.00,A,9530.000,N,13915.000,E,20.0,90.0,010526,,"),
         1, "does not read"},
        {"NMEA GGA latitude over 90",
         nmea("GPRMC,120000.00,A,3530.000,N,13915.000,E,20.0,90.0,010526,,") +
             nmea("GPGGA,120001.00,9959.000,N,13915.010,E,1,08,0.9,42.0,M,39.0,M,,"),
         2, "does not read"},
        // Nothing longer than an element is held: a stretch beyond any logger's is refused.
        {"an attribute of 1 MiB",
         head + "<trkpt lat=\"1\" lon=\"2\" note=\"" + std::string((1 << 20) + 1, 'x') + "\">", 3,
         "More than 1 MiB without a tag's bracket"},
        {"a text of 1 MiB",
         head + ok1 + "<trkpt lat=\"1\" lon=\"2\">\n<desc>" + std::string(1 << 20, 'x') +
             "x</desc>",
         5, "More than 1 MiB"},
        {"NMEA sentence too long",
         nmea("GPRMC,120000.00,A,3530.000,N,13915.000,E,20.0,90.0,010526,,") + "$GPTXT," +
             std::string(70000, 'x') + "\r\n",
         2, "longer than 4096 bytes"},
        {"NMEA elevation beyond the Earth",
         nmea("GPRMC,120000.00,A,3530.000,N,13915.000,E,20.0,90.0,010526,,") +
             nmea("GPGGA,120000.00,3530.000,N,13915.000,E,1,08,0.9,1e308,M,39.0,M,,"),
         2, "elevation 1e308 is no height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readTrack(c.bytes, "t.gpx");
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "read";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "t.gpx");
            EXPECT_EQ(e.line(), c.line) << e.text();
            // Only a part of the message is compared, so the wording around it may change, while
            // file and line must match exactly.
            EXPECT_NE(e.text().find(c.text), std::string::npos) << e.text();
        }
    }
}

TEST(TrackFile, TracksAreBoundedInBytesAndPoints) {
    std::string log;
    for (int s = 0; s < 10; ++s) {
        char body[128];
        std::snprintf(body, sizeof body, "GPRMC,1000%02d.00,A,3530.000,N,13915.000,E,0,0,010526,,",
                      s);
        log += nmea(body);
    }
    // The limits are bytes, then points, and the point limit is inclusive: ten points pass at 10
    // and fail at 9.
    EXPECT_EQ(readTrack(log, "t.nmea", {1 << 20, 10}).points.size(), 10u);
    EXPECT_THROW(readTrack(log, "t.nmea", {1 << 20, 9}), DataError);
    // One byte less than the log's size, with ample points allowed, so only the byte limit can
    // refuse it.
    EXPECT_THROW(readTrack(log, "t.nmea", {static_cast<long long>(log.size()) - 1, 100}),
                 DataError);
    EXPECT_THROW(readTrackFile("/no/such/track.gpx"), DataError);
}

// A long line with no sentence in it is a camera's own and skipped, however long; a track
// file that is no regular file is named for what it is, and a FIFO is never waited on.
TEST(TrackFile, FilesAreReadInBlocksAndOnlyRegularOnes) {
    // Far longer than the 4096 bytes allowed for a sentence, but it holds no "$" and so must not
    // be refused.
    std::string log = "camera notes " + std::string(50000, '-') + "\n";
    for (int s = 0; s < 3; ++s) {
        char body[128];
        std::snprintf(body, sizeof body, "GPRMC,1000%02d.00,A,3530.000,N,13915.000,E,0,0,010526,,",
                      s);
        log += nmea(body) + (s == 0 ? "more notes " + std::string(200000, '-') + "\n" : "");
    }
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::string dir = ::testing::TempDir() + "trackfile-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/folder.gpx");
    // The unnamed stream closes at the end of the statement, so the log is fully written before it
    // is read.
    std::ofstream(dir + "/log.nmea", std::ios::binary) << log;
    const Track t = readTrackFile(dir + "/log.nmea");
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_EQ(t.points[0].line, 2);
    EXPECT_EQ(t.points[1].line, 4);
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo((dir + "/fifo.gpx").c_str(), 0600), 0);
    const struct {
        std::string name;
        std::string says;
    } cases[] = {
        {"fifo.gpx", "Cannot open the track file: it is a FIFO (named pipe), not a regular file"},
        {"folder.gpx", "Cannot open the track file: it is a folder, not a regular file"},
        {"missing.gpx", "Cannot open the track file: No such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            readTrackFile(dir + "/" + c.name);
            ADD_FAILURE() << c.name << " read";
        } catch (const DataError& e) {
            EXPECT_EQ(e.text(), c.says);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(TrackFile, IsoTimes) {
    struct Case {
        const char* text;
        double seconds; // NaN: not a time
    };
    // An offset is subtracted: 09:00 at +09:00 is midnight UTC, and 20:00 on 30 April at -04:00 is
    // the same instant. A date alone is no time.
    const Case cases[] = {
        {"2026-05-01T00:00:00Z", May1},
        {"2026-05-01T09:00:00+09:00", May1},
        {"2026-04-30T20:00:00-04:00", May1},
        {"2026-05-01T00:00:00.250Z", May1 + 0.25},
        {"2026-05-01T00:00:00", May1},
        {" 2026-05-01T00:00:00Z ", May1},
        {"2026-05-01", NAN},
        {"yesterday", NAN},
        {"2026-13-01T00:00:00Z", NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> t = parseIsoTime(c.text);
        // NaN never equals itself, so the marker has to be tested with isnan.
        if (std::isnan(c.seconds)) {
            EXPECT_FALSE(t.has_value());
        } else {
            ASSERT_TRUE(t.has_value());
            EXPECT_DOUBLE_EQ(*t, c.seconds);
        }
    }
}

// The two one-degree steps differ by about 846 m; on a sphere they would be equal, so a spherical
// formula fails here.
TEST(TrackFile, GeodesicDistancesOnTheEllipsoid) {
    const GeographicGeodesy g;
    // One degree of latitude at the equator and along a meridian at 60 degrees north.
    EXPECT_NEAR(g.distance(0, 0, 1, 0), 110574.4, 0.5);
    EXPECT_NEAR(g.distance(60, 10, 61, 10), 111420.7, 0.5);
    // The points lie 0.001 degrees apart; plainly subtracting the longitudes would give 359.999.
    EXPECT_NEAR(g.distance(0, 179.9995, 0, -179.9995), 111.3, 0.1); // across the antimeridian
}

} // namespace
} // namespace evo
