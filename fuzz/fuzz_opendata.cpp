#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/DataError.h"
#include "opendata/OpenDataFiles.h"
#include "studio/OpenData.h"
#include "studio/RouteDocument.h"
#include "studio/TrackFit.h"

namespace {

// A straight track north from 0.5, 0.5 at 20 m/s for 200 s, with distances on a sphere.
class SphereGeodesy : public evo::Geodesy {
public:
    double distance(double lat1, double lon1, double lat2, double lon2) const override {
        const double r = 6371000, d = 3.14159265358979 / 180;
        const double a = std::sin((lat2 - lat1) * d / 2), b = std::sin((lon2 - lon1) * d / 2);
        const double h = a * a + std::cos(lat1 * d) * std::cos(lat2 * d) * b * b;
        return 2 * r * std::asin(std::sqrt(std::min(1.0, h)));
    }
};

struct Fixture {
    evo::Track track;
    evo::TrackFit fit;
    evo::TrackArea area;
    evo::RouteDocument doc = evo::RouteDocument::fromBytes("[Station]\r\n#\r\n", "fuzz_line.txt");
    Fixture() {
        for (int s = 0; s <= 200; ++s) {
            track.points.push_back({1e9 + s, 0.5 + s * 20 / 111195.0, 0.5, 10.0 + s * 0.1, s + 1});
        }
        track.fileName = "fuzz.gpx";
        fit = evo::fitTrack(track, SphereGeodesy(), {0, 1e9}, {30, 6000}, {});
        area = evo::trackArea(track, 300);
    }
};

// The part of the input up to the next NUL byte.
std::string_view part(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    std::string_view p = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return p;
}

} // namespace

// The open-data readers over arbitrary bytes: the GTFS tables (stops, stop times, trips,
// routes) and an OSM XML extract, parts separated by NUL bytes; then what they propose for a
// straight track.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fixture f;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view stops = part(rest), times = part(rest), trips = part(rest),
                           routes = part(rest), osm = rest;
    evo::OpenDataSources sources;
    evo::GtfsFeed feed;
    evo::OsmExtract extract;
    try {
        feed = evo::readGtfsTables(stops, trips, times, routes, "fuzz", f.area);
        sources.gtfs = &feed;
    } catch (const evo::DataError&) {
    }
    if (!osm.empty()) {
        try {
            extract = evo::readOsmXml(osm, "fuzz.osm", f.area);
            sources.osm = &extract;
        } catch (const evo::DataError&) {
        }
    }
    try {
        const evo::OpenDataProposal p = evo::proposeOpenData(f.doc, f.fit, sources);
        evo::RouteEditor editor(f.doc);
        editor.push(evo::openDataEdit(editor.document(), f.fit, p));
    } catch (const evo::DataError&) {
    }
    return 0;
}
