#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ImportFixture.h"
#include "media/TextCodec.h"
#include "studio/RouteDocument.h"

namespace evo {
namespace {

const std::string Generator = std::string(EVO_BINARY_DIR) + "/tools/demogen/evo_demogen";

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

template <typename T> std::vector<T> listOf(const RouteDocument& doc, RouteList list) {
    std::vector<T> out;
    for (const RouteEntry& e : doc.entries(list)) {
        out.push_back(std::get<T>(e));
    }
    return out;
}

struct Import {
    ProgramRun run;
    RouteDocument route;
};

// The demo route 701 with what the open data gives taken out: no stations, slopes, limits or
// tunnels; its film speeds stay as the author had them, or go too (a new route).
Import importInto(const fs::path& work, const std::string& options,
                  const std::string& trackName = "track.gpx", bool filmSpeeds = true) {
    const fs::path route = work / "701_line.txt";
    RouteDocument doc = RouteDocument::load(Demo / "701_line.txt");
    for (RouteList l :
         {RouteList::Station, RouteList::Slope, RouteList::SpeedLimit, RouteList::Tunnel}) {
        doc.replaceList(l, {});
    }
    if (!filmSpeeds) {
        doc.replaceList(RouteList::SpeedUnit, {});
    }
    replaceFile(route, doc.toBytes());
    const fs::path od = work / "od";
    const std::string sync = firstLine(readBytes(od / "sync.txt"));
    ProgramRun r = run("--import-track '" + (od / trackName).string() + "' --sync " + sync +
                           " --route '" + route.string() + "' " + options,
                       work);
    return {r, RouteDocument::load(route)};
}

// The hidden route: a DEM, a GTFS feed and an OSM extract made from the demo's own truth, and a
// camera track that starts 30 s late, has no fix in the tunnel and heights that drift. The import
// gives back the gradients, every station with its name, window and times, the limits and the
// tunnels; the route passes the checker and drives.
TEST(OpenDataImport, TheDemosOpenDataGiveBackTheRoute) {
    const fs::path work = copyDemo("open-data-701");
    const fs::path od = work / "od";
    ASSERT_EQ(std::system(("'" + Generator + "' --open-data '" + od.string() + "' 701").c_str()),
              0);
    const RouteDocument truth = RouteDocument::load(Demo / "701_line.txt");
    const int frames = 10800;

    // Without the elevation model: the track's own drifting heights.
    const Import gps = importInto(work, "");
    ASSERT_EQ(gps.run.status, 0) << gps.run.err;
    // The elevation model without the extract: the valley under the bridge and the hill over
    // the tunnel are found in the raster itself, so no gradient is steeper than the line's own.
    const Import demOnly = importInto(work, "--dem '" + (od / "dem.tif").string() + "'");
    ASSERT_EQ(demOnly.run.status, 0) << demOnly.run.err;
    for (const SlopeData& s : listOf<SlopeData>(demOnly.route, RouteList::Slope)) {
        EXPECT_LE(std::fabs(static_cast<double>(s.Gradient.toLD())), 30) << s.StartFrame;
    }
    const Import all = importInto(work, "--dem '" + (od / "dem.tif").string() + "' --gtfs '" +
                                            (od / "gtfs.zip").string() + "' --osm '" +
                                            (od / "line.osm").string() + "'");
    ASSERT_EQ(all.run.status, 0) << all.run.err;
    const RouteDocument& fitted = all.route;
    EXPECT_NE(all.run.err.find("The track covers frames 750 to"), std::string::npos) << all.run.err;
    // The summary counts what the route got: the stations' distances as written, the gap in
    // the tunnel bridged, a count of one in the singular.
    EXPECT_NE(all.run.err.find("s gap bridged at frames "), std::string::npos) << all.run.err;
    int distances = 0;
    for (const StationData& s : listOf<StationData>(fitted, RouteList::Station)) {
        distances += s.NextStopDistance > 0 ? 1 : 0;
    }
    EXPECT_GT(distances, 0);
    EXPECT_NE(all.run.out.find("; " + std::to_string(distances) + " distances between stops;"),
              std::string::npos)
        << all.run.out;
    EXPECT_NE(all.run.out.find("; " + std::to_string(fitted.count(RouteList::Slope)) +
                               " slopes of at least "),
              std::string::npos)
        << all.run.out;
    EXPECT_NE(all.run.out.find(" speed limits, 1 tunnel\n"), std::string::npos) << all.run.out;

    // Gradients over the frames the track covers, against the true ones (level between the
    // stretches), frame by frame; apart on open ground, in tunnels and on bridges, and "as the
    // train feels it": averaged over 100 frames behind the head, away from the spans.
    struct Span {
        int from = 0, to = 0;
        std::string kind;
    };
    std::vector<Span> off;
    {
        std::istringstream in(readBytes(od / "offground.txt"));
        for (Span sp; in >> sp.from >> sp.to >> sp.kind;) {
            off.push_back(sp);
        }
    }
    ASSERT_FALSE(off.empty());
    std::vector<double> real(static_cast<std::size_t>(frames), 0.0);
    for (const SlopeData& s : listOf<SlopeData>(truth, RouteList::Slope)) {
        for (int f = s.StartFrame + 1; f < s.EndFrame && f < frames; ++f) {
            real[static_cast<std::size_t>(f)] = static_cast<double>(s.Gradient.toLD());
        }
    }
    auto felt = [](const std::vector<double>& g) {
        std::vector<double> out(g.size());
        double sum = 0;
        for (std::size_t f = 0; f < g.size(); ++f) {
            sum += g[f] - (f >= 100 ? g[f - 100] : 0.0);
            out[f] = sum / static_cast<double>(std::min<std::size_t>(f + 1, 100));
        }
        return out;
    };
    struct Rms {
        double all, ground, tunnels, bridges, felt, feltAll;
    };
    auto measure = [&](const RouteDocument& doc) {
        const std::vector<double> g = gradientPerFrame(doc, frames);
        const std::vector<double> fg = felt(g), fr = felt(real);
        // Squared errors and frames: everywhere, on the ground, tunnels, bridges, felt away
        // from the spans and felt everywhere.
        double sum[6] = {}, n[6] = {};
        for (int f = 900; f < frames; ++f) {
            const auto i = static_cast<std::size_t>(f);
            const double d = g[i] - real[i];
            int where = 1;
            bool clear = true;
            for (const Span& sp : off) {
                if (f >= sp.from && f <= sp.to) {
                    where = sp.kind == "tunnel" ? 2 : 3;
                }
                clear = clear && (f < sp.from - 100 || f > sp.to + 100);
            }
            for (int k : {0, where}) {
                sum[k] += d * d, n[k] += 1;
            }
            const double df = fg[i] - fr[i];
            if (clear) {
                sum[4] += df * df, n[4] += 1;
            }
            sum[5] += df * df, n[5] += 1;
        }
        double r[6] = {};
        for (int k = 0; k < 6; ++k) {
            r[k] = n[k] > 0 ? std::sqrt(sum[k] / n[k]) : 0.0;
        }
        return Rms{r[0], r[1], r[2], r[3], r[4], r[5]};
    };
    const Rms dem = measure(fitted), track = measure(gps.route);
    std::printf("gradient RMS per mille, from the DEM in %d slopes: %.2f everywhere, %.2f on the "
                "ground, %.2f in tunnels, %.2f on bridges, %.2f as the train feels it away from "
                "them (%.2f everywhere); from the track's drifting heights: %.2f, %.2f, %.2f, "
                "%.2f, %.2f (%.2f)\n",
                fitted.count(RouteList::Slope), dem.all, dem.ground, dem.tunnels, dem.bridges,
                dem.felt, dem.feltAll, track.all, track.ground, track.tunnels, track.bridges,
                track.felt, track.feltAll);
    // The tunnel climbs to a summit inside, which neither the raster nor the track (it has no
    // fix there) shows: it keeps the route as a whole above the ground's figure.
    EXPECT_LE(dem.all, 2.7);
    EXPECT_LT(dem.tunnels, 8.5);
    EXPECT_LT(dem.bridges, 4.0);
    EXPECT_LT(dem.felt, 1.5);
    EXPECT_LT(dem.ground, 1.5);

    // Every station: named, its window's middle inside the true window, its times.
    const auto stations = listOf<StationData>(fitted, RouteList::Station);
    const auto want = listOf<StationData>(truth, RouteList::Station);
    ASSERT_EQ(stations.size(), want.size()) << all.run.out << all.run.err;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const StationData& s = stations[i];
        const StationData& t = want[i];
        SCOPED_TRACE(cp932ToUtf8(t.Name));
        EXPECT_EQ(s.Name, t.Name);
        const double mid = (s.StartFrame + s.EndFrame) / 2.0;
        EXPECT_GE(mid, t.StartFrame);
        EXPECT_LE(mid, t.EndFrame);
        EXPECT_EQ(s.StopType == 1, t.StopType == 1);
        if (t.StopType != 1) {
            EXPECT_EQ(s.DepartTime, t.DepartTime);
            EXPECT_GE(s.AnnounceTime, t.AnnounceTime - 12 * 30); // the feed's arrival
            EXPECT_LE(s.AnnounceTime, t.DepartTime);
        }
        if (t.NextStopDistance > 0) {
            EXPECT_NEAR(s.NextStopDistance, t.NextStopDistance, 0.02 * t.NextStopDistance);
        }
    }

    // Each limit: its value exact, its start within 30 frames; each tunnel within 30 frames.
    const auto limits = listOf<SpeedLimitData>(fitted, RouteList::SpeedLimit);
    for (const SpeedLimitData& t : listOf<SpeedLimitData>(truth, RouteList::SpeedLimit)) {
        SCOPED_TRACE(t.StartFrame);
        bool found = false;
        for (const SpeedLimitData& l : limits) {
            if (l.Limit == t.Limit && std::abs(l.StartFrame - t.StartFrame) <= 30) {
                found = true;
                EXPECT_NEAR(l.EndFrame, t.EndFrame, 30);
                EXPECT_LT(l.WarnFrame, l.StartFrame);
            }
        }
        EXPECT_TRUE(found);
    }
    const auto tunnels = listOf<TunnelData>(fitted, RouteList::Tunnel);
    const auto wantTunnels = listOf<TunnelData>(truth, RouteList::Tunnel);
    ASSERT_EQ(tunnels.size(), wantTunnels.size());
    for (std::size_t i = 0; i < tunnels.size(); ++i) {
        EXPECT_NEAR(tunnels[i].StartFrame, wantTunnels[i].StartFrame, 30);
        EXPECT_NEAR(tunnels[i].EndFrame, wantTunnels[i].EndFrame, 30);
    }
    // Level crossings and signals are listed, a line each.
    EXPECT_NE(all.run.out.find("level crossing at frame"), std::string::npos) << all.run.out;
    EXPECT_NE(all.run.out.find("signal at frame"), std::string::npos);

    const ProgramRun check = run("--check '" + work.string() + "' --train 701", work);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    std::ofstream(work / "drive.txt") << "start\nvkey F1 shift\nrun 60s\nstate\n";
    const ProgramRun drive =
        run("--headless --data '" + work.string() + "' --train 701 --script '" +
                (work / "drive.txt").string() + "'",
            work);
    ASSERT_EQ(drive.status, 0) << drive.err;
    EXPECT_GT(std::atoi(field(drive.out, "FrameIndex").c_str()), 1000) << drive.out;
    // Every trip of the feed runs its times forward along its stop_sequence, the one the other
    // way too; asked for by name, that one is refused as running the other way.
    {
        std::istringstream in(readBytes(od / "gtfs" / "stop_times.txt"));
        std::string line, trip, last;
        std::getline(in, line);
        int rows = 0;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string id, arrival, departure;
            std::getline(row, id, ',');
            std::getline(row, arrival, ',');
            std::getline(row, departure, ',');
            if (id != trip) {
                trip = id, last = "";
            }
            EXPECT_LE(last, arrival) << line;
            EXPECT_LE(arrival, departure) << line;
            last = departure;
            ++rows;
        }
        EXPECT_GT(rows, 6);
        const Import back = importInto(work, "--gtfs '" + (od / "gtfs.zip").string() + "' --osm '" +
                                                 (od / "line.osm").string() + "' --trip T3");
        EXPECT_EQ(back.run.status, 2) << back.run.err;
        EXPECT_NE(back.run.err.find("Trip T3 runs the other way"), std::string::npos)
            << back.run.err;
    }
    // A phone's log that starts 100 s into the clip (its first 75 points of one a second cut
    // off): the covered frames are named, and the first station, passed before the log begins,
    // is placed in its window by its distance back along the extract's railway and the route's
    // own film speeds, its line saying so.
    {
        std::istringstream in(readBytes(od / "track.gpx"));
        std::string late;
        int points = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.find("<trkpt") == std::string::npos || ++points > 75) {
                late += line + "\n";
            }
        }
        replaceFile(od / "late.gpx", late);
        const Import l = importInto(work,
                                    "--gtfs '" + (od / "gtfs.zip").string() + "' --osm '" +
                                        (od / "line.osm").string() + "'",
                                    "late.gpx");
        ASSERT_EQ(l.run.status, 0) << l.run.err;
        EXPECT_NE(l.run.err.find("The track covers frames 3000 to"), std::string::npos)
            << l.run.err;
        const auto placed = listOf<StationData>(l.route, RouteList::Station);
        ASSERT_EQ(placed.size(), want.size()) << l.run.out << l.run.err;
        const double mid = (placed[0].StartFrame + placed[0].EndFrame) / 2.0;
        EXPECT_GE(mid, want[0].StartFrame);
        EXPECT_LE(mid, want[0].EndFrame);
        EXPECT_NE(placed[0].StopType, 1);
        const std::string first = "station " + cp932ToUtf8(want[0].Name) + ": frames";
        const std::size_t at = l.run.out.find(first);
        ASSERT_NE(at, std::string::npos) << l.run.out;
        EXPECT_NE(l.run.out.substr(at, l.run.out.find('\n', at) - at).find("estimated: ", 0),
                  std::string::npos)
            << l.run.out;

        // A new route, without film speeds of its own: the first stop's time in the feed (the
        // middle of its arrival and departure, which the demo's film passes 2 s before) and its
        // distance along the railway to the track's first point set the film speed over the
        // frames before it, so every station lies in its window (the first within those 2 s)
        // and every leg is its length.
        const Import bare = importInto(work,
                                       "--gtfs '" + (od / "gtfs.zip").string() + "' --osm '" +
                                           (od / "line.osm").string() + "'",
                                       "late.gpx", false);
        ASSERT_EQ(bare.run.status, 0) << bare.run.err;
        EXPECT_NE(bare.run.err.find("Frames 0 to 2999, which the track does not cover, run one "
                                    "even film speed from GTFS stop "),
                  std::string::npos)
            << bare.run.err;
        const auto anchored = listOf<StationData>(bare.route, RouteList::Station);
        ASSERT_EQ(anchored.size(), want.size()) << bare.run.out << bare.run.err;
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(cp932ToUtf8(want[i].Name));
            const double m = (anchored[i].StartFrame + anchored[i].EndFrame) / 2.0;
            const int slack = i == 0 ? 60 : 0;
            EXPECT_GE(m, want[i].StartFrame - slack);
            EXPECT_LE(m, want[i].EndFrame + slack);
            EXPECT_EQ(anchored[i].StopType == 1, want[i].StopType == 1);
            if (want[i].NextStopDistance > 0) {
                EXPECT_NEAR(anchored[i].NextStopDistance, want[i].NextStopDistance,
                            0.02 * want[i].NextStopDistance);
            }
        }
        // The trip an hour later: its first stop's time falls outside the video, so nothing
        // anchors those frames, and the import says so.
        const Import later =
            importInto(work,
                       "--gtfs '" + (od / "gtfs.zip").string() + "' --trip T2 --osm '" +
                           (od / "line.osm").string() + "'",
                       "late.gpx", false);
        ASSERT_EQ(later.run.status, 0) << later.run.err;
        EXPECT_NE(later.run.err.find("Frames 0 to 2999, which the track does not cover, carry "
                                     "the film speeds beside them"),
                  std::string::npos)
            << later.run.err;
    }
    fs::remove_all(work);
}

} // namespace
} // namespace evo
