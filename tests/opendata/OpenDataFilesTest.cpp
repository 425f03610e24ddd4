/*
 * Checks the readers of open data against small inputs made in the tests themselves: GTFS
 * timetables, OpenStreetMap extracts and elevation rasters. The timetable and map readers are
 * given the same short track area, so each expected result depends on which stops, ways and nodes
 * lie near that line. Inputs are written to a scratch folder or passed as text, then read back,
 * and bad ones must end in a DataError with a telling text. The zip and PBF inputs are made by
 * running python3 and osmium, so both must be installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/DataError.h"
#include "opendata/OpenDataFiles.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

// Empties and recreates a folder under the build directory, so files of an earlier run can't
// influence this one. Each test needs a name of its own, since a second call with the same name
// deletes what the first one held.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(EVO_BINARY_DIR) / "opendata-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps CRLF and the other bytes as given. The temporary stream closes at the end of
// the statement, so the file is complete before a reader or an outside command opens it.
void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The track's surroundings: a line north from 35.0, 137.0 for about 2 km.
TrackArea area() {
    // 101 points 20 m apart, at 111195 m to a degree of latitude: the last lies at 35 + 2000 /
    // 111195 = 35.01799. Test places up to 35.015 are therefore beside the line, not past its end.
    Track t;
    for (int s = 0; s <= 100; ++s) {
        t.points.push_back({1e9 + s, 35.0 + s * 20 / 111195.0, 137.0, 0, s + 1});
    }
    // The margin of 300 has to stay between the 180 m and 900 m of the cases below, or their
    // expected answers change.
    return trackArea(t, 300);
}

TEST(TrackAreaTest, KeepsOnlyWhatLiesNearTheLine) {
    const TrackArea a = area();
    struct Case {
        double lat, lon;
        bool inside;
    };
    // The last two cases mirror the line's first point in latitude and in longitude, so a check
    // that lost a sign would let them in.
    const Case cases[] = {
        {35.0, 137.0, true},    {35.01, 137.002, true}, // on the line, 180 m beside it
        {35.01, 137.01, false}, {35.05, 137.0, false},  // 900 m beside, 3.6 km past the end
        {-35.0, 137.0, false},  {35.0, -137.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.contains(c.lat, c.lon), c.inside) << c.lat << " " << c.lon;
    }
}

// stops.txt with what feeds really hold: a byte order mark, CRLF, quoted names with commas,
// doubled quotes and a line end, stops far from the line; the same tables from a folder and a
// zip.
TEST(Gtfs, TablesReadWithQuotesBomAndCrlfFromAFolderAndAZip) {
    // The hex escape of the byte order mark ends only because "s" is no hex digit; a header
    // beginning with a to f or a digit would be swallowed by it. The spaces around stop_name must
    // be trimmed for the column to be found.
    const std::string stops = "\xEF\xBB\xBFstop_id, stop_name ,stop_lat,stop_lon\r\n"
                              "A,\"North, \"\"one\"\"\",35.001,137.0001\r\n"
                              "B,\"South\r\nside\",35.015,137.0\r\n"
                              "C,Far,36.0,138.0\r\n"
                              "D,Node without place,,\r\n";
    // T1's rows are out of order on purpose, 20 before 10, and one time has spaces around it. T3
    // starts at the far stop C, which leaves it a single call.
    const std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,"
                              "pickup_type,drop_off_type\n"
                              "T1,25:00:00,25:00:30,B,20,0,0\n"
                              "T1, 24:58:00 ,24:58:30,A,10,,\n"
                              "T1,25:10:00,25:10:00,C,30,,\n"
                              "T2,8:00:00,8:00:00,A,1,1,1\n"
                              "T3,9:00:00,9:00:00,C,1,,\n"
                              "T3,9:10:00,9:10:00,A,2,,\n";
    const std::string trips = "route_id,service_id,trip_id,trip_headsign\r\nR,x,T1,South\r\n"
                              "R,x,T2,North\r\nR,x,T3,Far\r\n";
    const std::string routes = "route_id,route_short_name,route_long_name\r\nR,1,Green Line\r\n";
    const fs::path dir = scratch("gtfs");
    write(dir / "stops.txt", stops);
    write(dir / "stop_times.txt", times);
    write(dir / "trips.txt", trips);
    write(dir / "routes.txt", routes);
    write(dir / "agency.txt", "agency_name,agency_url,agency_timezone\nX,u,Asia/Tokyo\n");
    // The zip lies beside the folder, not in it, so that listing the folder doesn't pack the
    // archive into itself. scratch() doesn't clear the parent, hence the removal of an old zip.
    const std::string zip = (dir.parent_path() / "gtfs.zip").string();
    fs::remove(zip);
    // The tables are stored under feed/ in the archive, so the reader must also find them below a
    // subfolder.
    ASSERT_EQ(std::system(("cd '" + dir.string() +
                           "' && python3 -c \"import zipfile,os;"
                           "z=zipfile.ZipFile('" +
                           zip +
                           "','w',zipfile.ZIP_DEFLATED);"
                           "[z.write(f,'feed/'+f) for f in os.listdir('.')]\"")
                              .c_str()),
              0);
    for (const std::string& source : {dir.string(), zip}) {
        SCOPED_TRACE(source);
        const GtfsFeed feed = readGtfs(source, area());
        ASSERT_EQ(feed.stops.size(), 2u); // C is far, D has no place
        EXPECT_EQ(feed.stops[0].name, "North, \"one\"");
        EXPECT_EQ(feed.stops[1].name, "South\r\nside");
        EXPECT_DOUBLE_EQ(feed.stops[0].longitude, 137.0001);
        EXPECT_EQ(feed.timeZone, "Asia/Tokyo");
        // T1 calls at A and B (C is far), in stop_sequence order; T2 at one stop only; T3 at A.
        ASSERT_EQ(feed.trips.size(), 1u);
        const GtfsTrip& t = feed.trips[0];
        EXPECT_EQ(t.id, "T1");
        EXPECT_EQ(t.routeName, "Green Line");
        EXPECT_EQ(t.headsign, "South");
        ASSERT_EQ(t.stops.size(), 2u);
        EXPECT_EQ(t.stops[0].stopId, "A");
        // Hours past 24 are not wrapped to the next day: 24:58:00 stays 89880 seconds, and so
        // sorts before 25:00:30 at B, which is 90030.
        EXPECT_EQ(t.stops[0].arrival, 24 * 3600 + 58 * 60);
        EXPECT_EQ(t.stops[1].departure, 25 * 3600 + 30);
        // A's row leaves pickup_type and drop_off_type empty, which counts as an ordinary call.
        EXPECT_FALSE(t.stops[0].noStop);
    }
}

TEST(Gtfs, BadTablesAreNamedWithTheirLine) {
    const std::string stops = "stop_id,stop_name,stop_lat,stop_lon\nA,a,35.001,137.0\n";
    const std::string trips = "route_id,trip_id\nR,T\n";
    struct Case {
        const char* what;
        std::string stops, times;
        const char* file;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {"latitude", "stop_id,stop_lat,stop_lon\nA,35,137\nB,north,137\n", "", "stops.txt", 3,
         "degrees"},
        {"nan", "stop_id,stop_lat,stop_lon\nA,nan,137\n", "", "stops.txt", 2, "degrees"},
        {"no position column", "stop_id,stop_name\nA,a\n", "", "stops.txt", 1, "stop_lat"},
        {"unclosed quote", "stop_id,stop_lat,stop_lon\nA,\"35,137\n", "", "stops.txt", 2,
         "does not read"},
        {"time", stops, "trip_id,arrival_time,stop_id,stop_sequence\nT,8h00,A,1\n",
         "stop_times.txt", 2, "H:MM:SS"},
        {"minutes", stops, "trip_id,arrival_time,stop_id,stop_sequence\nT,8:75:00,A,1\n",
         "stop_times.txt", 2, "H:MM:SS"},
        {"sequence", stops, "trip_id,stop_id,stop_sequence\nT,A,first\n", "stop_times.txt", 2,
         "stop_sequence"},
        {"no stop_times", stops, "", "fuzz", 0, "no stop_times.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readGtfsTables(c.stops, trips, c.times, "", "fuzz", area());
            // Reached only if nothing was thrown. Another exception type isn't caught here and
            // fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const DataError& e) {
            EXPECT_NE(e.file().find(c.file), std::string::npos) << e.file();
            EXPECT_EQ(e.line(), c.line) << e.text();
            EXPECT_NE(e.text().find(c.text), std::string::npos) << e.text();
        }
    }
    EXPECT_THROW(readGtfs(fs::path(EVO_BINARY_DIR) / "no-such-feed.zip", area()), DataError);
    const fs::path notZip = scratch("notzip") / "feed.zip";
    write(notZip, "stop_id\n");
    EXPECT_THROW(readGtfs(notZip, area()), DataError);
}

// Way 11 and node 8 lie near the line, node 8 about 90 m beside it, so only their tags can keep
// them out. Way 12 has a bridge value other than "yes" and a tunnel value of "no", so the flags
// can't come from the mere presence of the tag.
const char* const Extract = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
 <node id="1" lat="35.0" lon="137.0"/>
 <node id="2" lat="35.005" lon="137.0"><tag k="railway" v="level_crossing"/></node>
 <node id="3" lat="35.01" lon="137.0"/>
 <node id="4" lat="36.0" lon="137.0"/>
 <node id="5" lat="35.015" lon="137.0"/>
 <node id="6" lat="35.012" lon="137.0001"><tag k="railway" v="station"/><tag k="name" v="駅 &amp; 前"/></node>
 <node id="7" lat="35.013" lon="137.0"><tag k="railway" v="signal"/><tag k="ref" v="S12"/></node>
 <node id="8" lat="35.001" lon="137.001"><tag k="highway" v="bus_stop"/></node>
 <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><nd ref="4"/><nd ref="5"/>
  <tag k="railway" v="rail"/><tag k="maxspeed" v="90"/><tag k="maxspeed:backward" v="60"/>
  <tag k="tunnel" v="yes"/></way>
 <way id="11"><nd ref="1"/><nd ref="3"/><tag k="highway" v="primary"/></way>
 <way id="12"><nd ref="3"/><nd ref="5"/><tag k="railway" v="light_rail"/>
  <tag k="bridge" v="viaduct"/><tag k="tunnel" v="no"/></way>
</osm>
)";

// The railway ways near the line, cut where they leave it (way 10 runs out to node 4, far away,
// and back to node 5 alone: no line); the tagged nodes; nothing else.
void checkExtract(const OsmExtract& x) {
    // A failed ASSERT leaves only this helper, not the calling test; the caller's SCOPED_TRACE
    // tells which of the three readings went wrong.
    ASSERT_EQ(x.ways.size(), 2u);
    EXPECT_EQ(x.ways[0].id, 10);
    EXPECT_EQ(x.ways[0].points.size(), 3u);
    EXPECT_EQ(x.ways[0].railway, "rail");
    EXPECT_EQ(x.ways[0].maxspeed, "90");
    EXPECT_EQ(x.ways[0].maxspeedBackward, "60");
    EXPECT_TRUE(x.ways[0].tunnel);
    EXPECT_EQ(x.ways[1].id, 12);
    EXPECT_EQ(x.ways[1].railway, "light_rail");
    EXPECT_TRUE(x.ways[1].bridge);
    EXPECT_FALSE(x.ways[1].tunnel);
    EXPECT_DOUBLE_EQ(x.ways[1].points[1].latitude, 35.015);
    ASSERT_EQ(x.points.size(), 3u);
    EXPECT_EQ(x.points[0].kind, OsmPointKind::LevelCrossing);
    EXPECT_EQ(x.points[0].id, 2);
    EXPECT_EQ(x.points[1].kind, OsmPointKind::Station);
    // The entity &amp; must arrive decoded. A station takes its name from the name tag, the signal
    // below from ref.
    EXPECT_EQ(x.points[1].name, "駅 & 前");
    EXPECT_EQ(x.points[2].kind, OsmPointKind::Signal);
    EXPECT_EQ(x.points[2].name, "S12");
}

TEST(Osm, XmlAndPbfExtractsKeepTheRailwayNearTheLine) {
    {
        SCOPED_TRACE("bytes");
        checkExtract(readOsmXml(Extract, "x.osm", area()));
        // Single quotes, spaces around the equals sign and a capital E are all legal spellings, so
        // the refusal of such a coordinate must not depend on the plain form used in the exponent
        // case below.
        EXPECT_THROW(readOsmXml("<osm>\n<node id='1' lat = '1E9' lon='0'/></osm>", "x.osm", area()),
                     DataError);
    }
    const fs::path dir = scratch("osm");
    write(dir / "x.osm", Extract);
    {
        SCOPED_TRACE("file");
        checkExtract(readOsm(dir / "x.osm", area()));
    }
    // The PBF is converted from the same XML, so one set of expectations serves both formats.
    // ASSERT stops here if the conversion fails, as there would be no file to read.
    ASSERT_EQ(std::system(("osmium cat -o '" + (dir / "x.osm.pbf").string() + "' '" +
                           (dir / "x.osm").string() + "'")
                              .c_str()),
              0);
    {
        SCOPED_TRACE("pbf");
        checkExtract(readOsm(dir / "x.osm.pbf", area()));
    }
    struct Case {
        const char* what;
        std::string name, bytes;
        const char* text;
    };
    // The suffix decides how a file is read, not its content: <osm/> is refused both without a
    // suffix and under .osm.pbf. Names may repeat, because each file is read before the next one
    // is written.
    const Case bad[] = {
        {"broken XML", "b.osm", "<osm version=\"0.6\"><node id=\"1\"", "does not read"},
        {"not OSM", "b.osm", "<kml/>", "does not read"},
        {"another format", "b.opl", "n1 v1\n", "Only OSM XML"},
        {"no suffix", "b", "<osm/>", "Not an OSM extract"},
        {"PBF that is not", "b.osm.pbf", "<osm/>", "does not read"},
        // An exponent that the XML reader would multiply past 64 bits (found by fuzzing).
        {"exponent", "e.osm",
         "<osm version=\"0.6\">\n<node id=\"1\" lat=\"0.5e77\" lon=\"137\"/>\n</osm>\n",
         "lat=\"0.5e77\" is not a coordinate"},
        {"compressed XML", "b.osm.bz2", "BZh", "uncompressed"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        write(dir / c.name, c.bytes);
        try {
            readOsm(dir / c.name, area());
            ADD_FAILURE() << "read";
        } catch (const DataError& e) {
            EXPECT_NE(e.text().find(c.text), std::string::npos) << e.text();
        }
    }
}

// An ESRI ASCII grid (a raster GDAL reads like a GeoTIFF): heights bilinear between the cell
// centres, nothing outside the raster or on a no-data cell; files that are no raster refused.
TEST(Elevation, HeightsAreBilinearBetweenTheCells) {
    const fs::path dir = scratch("dem");
    // The first data row is the northern one. Cell centres lie half a cell in from the corner:
    // longitudes 137.005, 137.015 and 137.025, latitudes 35.015 and 35.005.
    write(dir / "dem.asc", "ncols 3\nnrows 2\nxllcorner 137.0\nyllcorner 35.0\ncellsize 0.01\n"
                           "NODATA_value -9999\n"
                           "10 20 -9999\n"
                           "30 40 50\n");
    const auto dem = openElevationModel(dir / "dem.asc");
    struct Case {
        double lat, lon;
        double height; // NaN: none
    };
    // At 35.0125, 137.0075 the point is a quarter of a cell east and south of the first centre:
    // 12.5 in the upper row, 32.5 in the lower, 0.75 * 12.5 + 0.25 * 32.5 = 17.5. At 137.02 the
    // lower row gives 45 although a no-data cell lies above, while halfway towards that cell in
    // the upper row there is no height.
    const Case cases[] = {
        {35.015, 137.005, 10},     {35.005, 137.005, 30}, {35.01, 137.01, 25},
        {35.0125, 137.0075, 17.5}, {35.005, 137.02, 45},  {35.015, 137.02, NAN},
        {35.03, 137.005, NAN},     {34.9, 137.005, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
        const std::optional<double> h = dem->height(c.lat, c.lon);
        // NaN equals nothing, itself included, so the marker for "no height" needs isnan.
        if (std::isnan(c.height)) {
            EXPECT_FALSE(h.has_value());
        } else {
            ASSERT_TRUE(h.has_value());
            EXPECT_NEAR(*h, c.height, 1e-6);
        }
    }
    write(dir / "notes.txt", "heights of the line\n");
    EXPECT_THROW(openElevationModel(dir / "notes.txt"), DataError);
    // A VRT would make GDAL read other files on its word: refused.
    write(dir / "other.vrt", "<VRTDataset rasterXSize=\"1\" rasterYSize=\"1\"></VRTDataset>");
    EXPECT_THROW(openElevationModel(dir / "other.vrt"), DataError);
    // The scratch folder was emptied at the start, so this file surely doesn't exist.
    EXPECT_THROW(openElevationModel(dir / "none.tif"), DataError);
}

} // namespace
} // namespace evo
