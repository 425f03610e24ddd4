/*
 * Generates a set of synthetic geographic data for one route: an elevation raster, a GTFS
 * timetable as folder and zip, an OSM extract and a GPS track. writeOpenData computes the true
 * path once and hands it to the raster, timetable and OSM builders, so that their positions agree.
 * The frame number is the common index: the route's metres and the path's latitude, longitude and
 * height are all looked up by it, and times come from frames at 30 a second. The GTFS and OSM
 * builders return text, while the raster and zip writers go straight to disk and throw
 * std::runtime_error when they fail.
 */
#include "OpenData.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <zip.h>

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Text.h"
#include "Track.h"

namespace demogen {
namespace {

constexpr double Cell = 0.0002;        // degrees: about 22 m north, 18 m east at 35 degrees
// At the cell size above this is 30 cells on each side of the line's bounding box.
constexpr double Margin = 0.006;       // degrees of raster around the line
constexpr double SideSlope = 0.03;     // the ground rises gently away from the line
constexpr double HillHeight = 40;      // metres of hill over a tunnel
constexpr double ValleyDepth = 12;     // metres of valley under a bridge
constexpr double NodeMetres = 20;      // between the nodes of the OSM ways
constexpr double PlatformOffset = 8;   // metres of a station's position beside the line
constexpr double OtherLineOffset = 30; // metres of a parallel line of another railway

// Rises from 0 to 1 with no slope at either end, so hills and valleys begin without a kink. The
// clamp keeps values outside 0 to 1 flat. For example, 0.25 gives about 0.16 and 0.5 gives 0.5.
double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Both end frames belong to the span, and the first match wins where spans overlap. The pointer
// leads into the caller's vector and holds as long as that is unchanged; null means no span.
const Span* spanAt(const std::vector<Span>& spans, int f) {
    for (const Span& s : spans) {
        if (s.startFrame <= f && f <= s.endFrame) {
            return &s;
        }
    }
    return nullptr;
}

// Metres from the nearer end of a span, along the line.
double depthIn(const Route& r, const Span& s, int f) {
    // A span from metre 500 to 700 gives 30 at metre 530 and 30 again at metre 670. A frame
    // outside the span would give a negative number, which smoothstep turns into 0.
    const auto m = [&](int k) { return r.metre[static_cast<std::size_t>(k)]; };
    return std::min(m(f) - m(s.startFrame), m(s.endFrame) - m(f));
}

// A point `side` metres to the right of the line at frame f.
void beside(const TruePath& p, int f, double side, double& lat, double& lon) {
    // The heading is taken from frame f to f + 1, so the path must have a point after f. Azimuths
    // run clockwise from north, hence plus 90 is the right-hand side, and a negative side lands on
    // the left.
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    const auto i = static_cast<std::size_t>(f);
    double s12 = 0, azi1 = 0, azi2 = 0;
    g.Inverse(p.lat[i], p.lon[i], p.lat[i + 1], p.lon[i + 1], s12, azi1, azi2);
    g.Direct(p.lat[i], p.lon[i], azi1 + 90, side, lat, lon);
}

void writeDem(const std::string& file, const Route& r, const TruePath& p) {
    // Starts with the limits inside out, so that the first point sets all four.
    double lat0 = 90, lat1 = -90, lon0 = 180, lon1 = -180;
    for (std::size_t i = 0; i < p.lat.size(); ++i) {
        lat0 = std::min(lat0, p.lat[i]);
        lat1 = std::max(lat1, p.lat[i]);
        lon0 = std::min(lon0, p.lon[i]);
        lon1 = std::max(lon1, p.lon[i]);
    }
    lat0 -= Margin, lat1 += Margin, lon0 -= Margin, lon1 += Margin;
    const int w = static_cast<int>(std::ceil((lon1 - lon0) / Cell));
    const int h = static_cast<int>(std::ceil((lat1 - lat0) / Cell));
    // Metres per degree. A degree of longitude shrinks with the cosine of the middle latitude, to
    // about 91 km at 35 degrees. This flat approximation serves the distances to the line; cell
    // positions themselves stay in degrees.
    const double north = 111'194.9, east = north * std::cos((lat0 + lat1) / 2 * M_PI / 180);
    // The line every few frames in local metres, for the nearest-point search.
    std::vector<int> frames;
    std::vector<double> xs, ys;
    // The search below compares each cell with each of these points, so taking every third frame
    // cuts its cost to a third. Three frames are a tenth of a second, less than 3 m of travel at
    // 100 km/h.
    for (int f = 0; f < r.frameCount; f += 3) {
        frames.push_back(f);
        xs.push_back((p.lon[static_cast<std::size_t>(f)] - lon0) * east);
        ys.push_back((p.lat[static_cast<std::size_t>(f)] - lat0) * north);
    }
    std::vector<float> cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int row = 0; row < h; ++row) {
        // Row 0 is the northernmost. The half cell gives the centre of the cell, in keeping with
        // the geotransform below, whose origin is the outer corner.
        const double lat = lat1 - (row + 0.5) * Cell;
        for (int col = 0; col < w; ++col) {
            const double lon = lon0 + (col + 0.5) * Cell;
            const double x = (lon - lon0) * east, y = (lat - lat0) * north;
            double best = INFINITY;
            std::size_t at = 0;
            for (std::size_t k = 0; k < xs.size(); ++k) {
                // Squared distances are enough for comparing; the root is taken once, for the
                // winner. On a tie the earlier frame stays.
                const double d = (xs[k] - x) * (xs[k] - x) + (ys[k] - y) * (ys[k] - y);
                if (d < best) {
                    best = d;
                    at = k;
                }
            }
            const int f = frames[at];
            // Ground 100 m from the line lies 3 m above the height of its nearest point.
            double height = p.ele[static_cast<std::size_t>(f)] + SideSlope * std::sqrt(best);
            // The hill reaches its full 40 m when the nearest point is 80 m inside the tunnel; at
            // 40 m inside it is 20 m. Since the nearest point decides, the hill also extends
            // sideways from the line.
            if (const Span* t = spanAt(r.tunnels, f)) {
                height += HillHeight * smoothstep(depthIn(r, *t, f) / 80);
            }
            // The same for a valley, but full after 40 m: 20 m in from the end of a bridge the
            // ground is 6 m lower.
            if (const Span* b = spanAt(r.bridges, f)) {
                height -= ValleyDepth * smoothstep(depthIn(r, *b, f) / 40);
            }
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(col)] = static_cast<float>(height);
        }
    }
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH ds = GDALCreate(driver, file.c_str(), w, h, 1, GDT_Float32, nullptr);
    if (ds == nullptr) {
        throw std::runtime_error("cannot write " + file);
    }
    // Top left corner and cell size. The last number is negative because rows run south while
    // latitude grows north.
    double transform[6] = {lon0, Cell, 0, lat1, 0, -Cell};
    GDALSetGeoTransform(ds, transform);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(srs, "WGS84");
    char* wkt = nullptr;
    // The WKT text is allocated by GDAL and belongs to the caller, so it goes back through
    // CPLFree.
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(ds, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    // The buffer has the raster's own size and row order, so nothing is resampled, and the zero
    // spacings mean tightly packed floats. The handle has no owner object, which is why the
    // dataset is closed before throwing.
    if (GDALRasterIO(band, GF_Write, 0, 0, w, h, cells.data(), w, h, GDT_Float32, 0, 0) !=
        CE_None) {
        GDALClose(ds);
        throw std::runtime_error("cannot write " + file);
    }
    GDALClose(ds);
}

// Rounds to whole seconds first, so 3725.6 gives 01:02:06. Hours do not wrap at 24: GTFS writes a
// time after midnight as 25:10:00, within the same service day.
std::string hms(double seconds) {
    const long s = std::lround(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// Seven decimals of a degree are about a centimetre on the ground.
std::string coord(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7f", v);
    return buf;
}

// stops.txt, trips.txt, stop_times.txt: the stopping stations of the route with their times,
// the same trip an hour later, and the trip the other way. Quoted names, a byte order mark
// and CRLF line ends, as feeds have them.
std::vector<std::pair<std::string, std::string>> gtfsTables(const Route& r, const TruePath& p) {
    std::string stops = "\xEF\xBB\xBFstop_id,stop_name,stop_lat,stop_lon,location_type\r\n";
    std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n";
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < r.stations.size(); ++i) {
        const Station& st = r.stations[i];
        double lat = 0, lon = 0;
        // The stop stands beside the middle of the station's frame range, to the right of the
        // line. osmXml puts the same station on the left, so the two sources differ by about 16 m.
        beside(p, (st.startFrame + st.endFrame) / 2, PlatformOffset, lat, lon);
        // Numbers all stations, passed ones included, so that ids[i] belongs to stations[i]. The
        // trips rely on that, and their stop ids can therefore skip numbers.
        const std::string id = "S" + std::to_string(i + 1);
        stops += id + ",\"" + st.name + "\"," + coord(lat) + "," + coord(lon) + ",0\r\n";
        ids.push_back(id);
    }
    // A stop of another line, far from this one.
    stops += "X1,\"Elsewhere, far\",35.9,137.9,0\r\n";
    auto trip = [&](const std::string& id, double shift, bool reverse) {
        // Indices of the stations where the train stops; type 1 is left out. There must be at
        // least one, because the first and last entries are read below.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < r.stations.size(); ++i) {
            if (r.stations[i].stopType != 1) {
                order.push_back(i);
            }
        }
        // Frames to seconds: an announceTime of 900 gives 30 - 12 = 18 s.
        auto arrivalAt = [&](std::size_t i) { return r.stations[i].announceTime / 30.0 - 12; };
        auto departureAt = [&](std::size_t i) { return r.stations[i].departTime / 30.0; };
        // The other way runs the same times mirrored: from the forward trip's first arrival
        // on, each stop as long after the start as the forward trip was before its end.
        const double start = arrivalAt(order.front()), end = departureAt(order.back());
        if (reverse) {
            std::reverse(order.begin(), order.end());
        }
        int seq = 1;
        for (std::size_t i : order) {
            // Mirroring swaps the roles of arrival and departure, which keeps the dwell. With a
            // trip from 100 to 1000 s, a stop from 400 to 430 s becomes one from 670 to 700 s,
            // before the shift is added.
            const double arrival = shift + (reverse ? start + end - departureAt(i) : arrivalAt(i));
            const double departure =
                shift + (reverse ? start + end - arrivalAt(i) : departureAt(i));
            times += id + "," + hms(arrival) + "," + hms(departure) + "," + ids[i] + "," +
                     std::to_string(seq++ * 10) + "\r\n";
        }
    };
    trip("T1", 0, false);
    trip("T2", 3600, false);
    trip("T3", 1800, true);
    const std::string trips = "route_id,service_id,trip_id,trip_headsign\r\n"
                              "R1,daily,T1,\"" +
                              r.stations.back().name +
                              "\"\r\n"
                              "R1,daily,T2,\"" +
                              r.stations.back().name +
                              "\"\r\n"
                              "R1,daily,T3,\"" +
                              r.stations.front().name + "\"\r\n";
    const std::string routes = "route_id,route_short_name,route_long_name,route_type\r\n"
                               "R1,," +
                               r.lineName + ",2\r\n";
    const std::string agency = "agency_id,agency_name,agency_url,agency_timezone\r\n"
                               "A1,Demo,http://example.invalid/,Etc/UTC\r\n";
    return {{"agency.txt", agency},
            {"stops.txt", stops},
            {"routes.txt", routes},
            {"trips.txt", trips},
            {"stop_times.txt", times}};
}

void writeZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& t) {
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) {
        throw std::runtime_error("cannot write " + file);
    }
    for (const auto& [name, bytes] : t) {
        // The 0 leaves the bytes with the caller. libzip reads them no earlier than zip_close, so
        // the strings in t must stay alive and unchanged until then; the loop refers to them
        // without copying.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        if (s == nullptr || zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over a source only when adding it succeeds, so after a failure it
            // has to be freed here.
            zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error("cannot write " + file);
        }
    }
    // The archive is actually written at this point. If that fails the handle stays open and still
    // has to be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("cannot write " + file);
    }
}

// The end frame is excluded, unlike in spanAt, so where two limits meet the second one applies
// from its start frame. 0 means no limit, and the way then gets no maxspeed tag.
int limitAt(const Route& r, int f) {
    for (const SpeedLimit& l : r.limits) {
        if (l.startFrame <= f && f < l.endFrame) {
            return l.limit;
        }
    }
    return 0;
}

// The line as OSM ways: nodes every NodeMetres, a new way wherever the limit, a tunnel or a
// bridge begins or ends; stations and halts beside the line, crossings and signals on it, and
// a parallel line of another railway.
std::string osmXml(const Route& r, const TruePath& p) {
    std::string nodes, ways;
    long long nextNode = 1000, nextWay = 100;
    // Appends a node to the output and returns its id for use in a way.
    auto node = [&](double lat, double lon, const std::string& tags) {
        const long long id = nextNode++;
        nodes += " <node id=\"" + std::to_string(id) + "\" version=\"1\" lat=\"" + coord(lat) +
                 "\" lon=\"" + coord(lon) + "\"" +
                 (tags.empty() ? "/>\n" : ">\n" + tags + " </node>\n");
        return id;
    };
    auto tag = [](const std::string& k, const std::string& v) {
        return "  <tag k=\"" + k + "\" v=\"" + v + "\"/>\n";
    };
    // Where each way ends: every change of its tags.
    struct Key {
        int limit;
        bool tunnel, bridge;
        bool operator!=(const Key& o) const {
            return limit != o.limit || tunnel != o.tunnel || bridge != o.bridge;
        }
    };
    auto keyAt = [&](int f) {
        return Key{limitAt(r, f), spanAt(r.tunnels, f) != nullptr, spanAt(r.bridges, f) != nullptr};
    };
    auto isCrossing = [&](int f) {
        return std::find(r.crossings.begin(), r.crossings.end(), f) != r.crossings.end();
    };
    std::vector<long long> current;
    Key key = keyAt(0);
    // Writes the nodes collected in current as one way with the tags of k. A way needs two nodes,
    // so a shorter list is dropped. The list is not emptied; the caller sets it for the next way.
    auto closeWay = [&](const Key& k) {
        if (current.size() < 2) {
            return;
        }
        std::string w = " <way id=\"" + std::to_string(nextWay++) + "\" version=\"1\">\n";
        for (long long n : current) {
            w += "  <nd ref=\"" + std::to_string(n) + "\"/>\n";
        }
        w += tag("railway", "rail") + tag("usage", "main");
        if (k.limit > 0) {
            w += tag("maxspeed", std::to_string(k.limit));
        }
        if (k.tunnel) {
            w += tag("tunnel", "yes") + tag("layer", "-1");
        }
        if (k.bridge) {
            w += tag("bridge", "yes") + tag("layer", "1");
        }
        ways += w + " </way>\n";
    };
    // Far enough below zero that frame 0 is due and the line gets a node at its very start.
    double lastMetre = -1e9;
    for (int f = 0; f < r.frameCount; ++f) {
        const Key k = keyAt(f);
        const bool change = f > 0 && k != key;
        // Besides the regular spacing, the last frame needs a node to finish the line, and a
        // crossing needs one of its own to carry the tag.
        const bool due = r.metre[static_cast<std::size_t>(f)] - lastMetre >= NodeMetres ||
                         f == r.frameCount - 1 || isCrossing(f);
        if (!change && !due) {
            continue;
        }
        const auto i = static_cast<std::size_t>(f);
        const long long id =
            node(p.lat[i], p.lon[i], isCrossing(f) ? tag("railway", "level_crossing") : "");
        lastMetre = r.metre[i];
        current.push_back(id);
        // The node at the change ends the old way and begins the new one, so the line stays
        // connected. If a limit goes from 60 to 45 at frame 3000, the way tagged 60 ends with that
        // frame's node and the way tagged 45 starts with it.
        if (change) {
            closeWay(key);
            current = {id};
            key = k;
        }
    }
    // The last way ends with the line and not with a change of tags, so the loop has not written
    // it.
    closeWay(key);
    for (const Station& st : r.stations) {
        double lat = 0, lon = 0;
        beside(p, (st.startFrame + st.endFrame) / 2, -PlatformOffset, lat, lon);
        node(lat, lon,
             tag("railway", st.stopType == 1 ? "halt" : "station") + tag("name", st.name));
    }
    for (const Signal& s : r.signals) {
        // A signal may stand beyond the last frame, where the path has no point for it.
        if (s.position >= r.frameCount) {
            continue;
        }
        double lat = 0, lon = 0;
        beside(p, s.position, 3, lat, lon);
        node(lat, lon, tag("railway", "signal") + tag("ref", s.name));
    }
    // Another railway's line beside this one for its first kilometre, slower.
    std::vector<long long> other;
    for (int f = 0; f < r.frameCount && r.metre[static_cast<std::size_t>(f)] < 1000; f += 60) {
        double lat = 0, lon = 0;
        beside(p, f, OtherLineOffset, lat, lon);
        other.push_back(node(lat, lon, ""));
    }
    // closeWay reads current, so the list can be replaced only now that the main line's last way
    // is written.
    current = other;
    closeWay(Key{25, false, false});
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<osm version=\"0.6\" generator=\"evo_demogen\">\n" +
           nodes + ways + "</osm>\n";
}

} // namespace

void writeOpenData(const std::string& folder, const Route& r, const OpenDataOptions& o) {
    // Creates the folder itself as well, so this has to come before the writers.
    std::filesystem::create_directories(folder + "/gtfs");
    const TruePath p = truePath(r);
    writeDem(folder + "/dem.tif", r, p);
    const auto tables = gtfsTables(r, p);
    for (const auto& [name, bytes] : tables) {
        writeBytes(folder + "/gtfs/" + name, bytes);
    }
    writeZip(folder + "/gtfs.zip", tables);
    writeBytes(folder + "/line.osm", osmXml(r, p));
    writeTrackFile(folder + "/track.gpx", r, TrackNoise{o.lateSeconds, o.driftPerSecond, true});
    // The frame the late track begins at, for the sync: its first point's time.
    const double start = std::ceil(trackSeconds(r, 0)) + o.lateSeconds + 30;
    // With a track time of 1000.4 s at frame 0 and 5 s of lateness, start is 1001 + 5 + 30 = 1036
    // s and the frame is 35.6 * 30 = 1068.
    const double frame = (start - trackSeconds(r, 0)) * 30;
    // The spans off the ground, where no raster shows the line's height: frames and kind.
    std::string spans;
    // Goes through the two lists by pointer, without copying them. The tunnels come first and then
    // the bridges, so the lines are not sorted by frame; one reads like "1200 1800 tunnel".
    for (const auto& [list, kind] : {std::pair{&r.tunnels, "tunnel"}, {&r.bridges, "bridge"}}) {
        for (const Span& sp : *list) {
            spans += std::to_string(sp.startFrame) + " " + std::to_string(sp.endFrame) + " " +
                     kind + "\n";
        }
    }
    writeBytes(folder + "/offground.txt", spans);
    // One line that pairs the rounded frame with the clock time it belongs to.
    writeBytes(folder + "/sync.txt",
               std::to_string(static_cast<long>(std::lround(frame))) + "=" + isoTime(start) + "\n");
}

} // namespace demogen
