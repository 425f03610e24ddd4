#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ImportFixture.h"
#include "studio/RouteDocument.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

// The route file without the [SpeedUnit] and [Slope] lists (key line to "#" line).
std::string withoutFitLists(const std::string& bytes) {
    std::string out;
    std::istringstream in(bytes);
    bool skipping = false;
    for (std::string line; std::getline(in, line, '\n');) {
        // The headings are compared without the CR, while line itself keeps it, so the lines
        // copied to the result have their original ends.
        const std::string text =
            !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        if (text == "[SpeedUnit]" || text == "[Slope]") {
            skipping = true;
            continue;
        }
        // The closing "#" line is dropped together with the list; blank lines inside a list do not
        // end it. So "[Slope]", "1,2", "#", "[X]" leaves just "[X]".
        if (skipping) {
            skipping = text.empty() || text[0] != '#';
            continue;
        }
        out += line + "\n";
    }
    // getline does not tell whether the last line had a line feed, and the loop adds one each
    // time, so it is taken off again when the input had none.
    if (!bytes.empty() && bytes.back() != '\n') {
        out.pop_back();
    }
    return out;
}

// The demo generator's own film speeds, gradients and legs against what its camera's GPS track
// gives, imported into the route with its [SpeedUnit] and [Slope] lists removed; then the
// result is checked and driven from the first station to a stop in the second.
TEST(TrackImport, TheDemoCamerasTrackGivesBackTheRoute) {
    ASSERT_TRUE(fs::exists(Demo / "track" / "789.gpx"));
    const fs::path work = copyDemo("track-import-789");
    const fs::path route = work / "789_line.txt";
    const std::string original = readBytes(Demo / "789_line.txt");
    const std::string stripped = withoutFitLists(original);
    replaceFile(route, stripped);

    // Frame 400 ([StartPos]) was filmed at 10:00:00 ([StartTime]).
    const ProgramRun import =
        run("--import-track '" + (Demo / "track" / "789.gpx").string() +
                "' --sync 400=2026-05-01T10:00:00Z --route '" + route.string() + "'",
            work);
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(readBytes(fs::path(route.string() + ".bak")), stripped);

    const RouteDocument truth = RouteDocument::fromBytes(original, "truth");
    const RouteDocument fitted = RouteDocument::load(route);
    const int frames = 52200;
    const double filmRms = rms(filmPerFrame(fitted, frames), filmPerFrame(truth, frames));
    const double gradientRms =
        rms(gradientPerFrame(fitted, frames), gradientPerFrame(truth, frames));
    double worstLeg = 0;
    ASSERT_EQ(fitted.count(RouteList::Station), truth.count(RouteList::Station));
    for (int i = 0; i < truth.count(RouteList::Station); ++i) {
        const auto& t = std::get<StationData>(truth.entry(RouteList::Station, i));
        const auto& f = std::get<StationData>(fitted.entry(RouteList::Station, i));
        if (t.NextStopDistance > 0) {
            worstLeg = std::max(worstLeg, std::fabs(f.NextStopDistance - t.NextStopDistance) /
                                              static_cast<double>(t.NextStopDistance));
        }
    }
    std::printf("film speed %.2f km/h RMS in %d stretches, gradient %.2f per mille RMS in %d "
                "slopes, worst leg %.2f %%\n",
                filmRms, fitted.count(RouteList::SpeedUnit), gradientRms,
                fitted.count(RouteList::Slope), worstLeg * 100);
    EXPECT_LT(filmRms, 2.0);
    EXPECT_LT(gradientRms, 5.0); // the aim is 4 per mille; 3 m of elevation noise gives about 4.3
    EXPECT_LT(worstLeg, 0.02);

    // Everything but the fitted lists and distances is as it was.
    RouteDocument before = RouteDocument::fromBytes(stripped, "before");
    for (int i = 0; i < before.count(RouteList::Station); ++i) {
        auto st = std::get<StationData>(before.entry(RouteList::Station, i));
        st.NextStopDistance =
            std::get<StationData>(fitted.entry(RouteList::Station, i)).NextStopDistance;
        before.replaceEntry(RouteList::Station, i, st);
    }
    before.replaceList(RouteList::SpeedUnit, fitted.entries(RouteList::SpeedUnit));
    before.replaceList(RouteList::Slope, fitted.entries(RouteList::Slope));
    EXPECT_EQ(before.toBytes(), readBytes(route));

    const ProgramRun check = run("--check '" + work.string() + "' --train 789", work);
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    // Automatic running at the film speed out of the first station, then the brake: the brake
    // point is found as a driver learns it.
    const auto& second = std::get<StationData>(fitted.entry(RouteList::Station, 1));
    int lo = 4000;
    int hi = 7000;
    std::string stop;
    for (int iter = 0; iter < 14 && hi - lo > 1 && stop.empty(); ++iter) {
        const int ticks = (lo + hi) / 2;
        std::ofstream script(work / "drive.txt");
        script << "start\nrun 14s\nvkey F1 shift\nrun " << ticks
               << "t\nvkey F2 shift\nchar .\nchar .\nchar .\nchar .\nchar .\n";
        for (int s = 0; s < 30; ++s) {
            script << "run 1s\nstate\n";
        }
        script.close();
        const ProgramRun drive =
            run("--headless --data '" + work.string() + "' --train 789 --script '" +
                    (work / "drive.txt").string() + "'",
                work);
        ASSERT_EQ(drive.status, 0) << drive.err;
        // The first state line at rest.
        std::istringstream lines(drive.out);
        std::string rest;
        for (std::string line; std::getline(lines, line) && rest.empty();) {
            if (std::fabs(std::atof(field(line, "Speed").c_str())) < 0.5) {
                rest = line;
            }
        }
        ASSERT_FALSE(rest.empty()) << "the train did not stop";
        const int frame = std::atoi(field(rest, "FrameIndex").c_str());
        if (frame < second.StartFrame) {
            lo = ticks;
        } else if (frame > second.EndFrame) {
            hi = ticks;
        } else {
            stop = rest;
        }
    }
    ASSERT_FALSE(stop.empty()) << "no brake point stops the train in the second station";
    EXPECT_EQ(field(stop, "ForcedEB"), "0");
    // The stop mark: the distance between the stops runs out within the platform window
    // (120 frames of 30 km/h film, some 33 m).
    const double remaining = std::atof(field(stop, "RemainingDistance").c_str());
    std::printf("stopped at frame %s, %.1f m from the stop mark\n",
                field(stop, "FrameIndex").c_str(), remaining / 100);
    EXPECT_LT(std::fabs(remaining), 2500);
    fs::remove_all(work);
}

// A phone's log that starts 100 s after the recording and stops 100 s before its end, with one
// point 10 000 km off: the covered frames are fitted and named, the point is named and left
// out, the route's own film speeds stay outside, and the result passes the checker.
TEST(TrackImport, ATrackThatStartsLateFitsTheFramesItCovers) {
    const fs::path work = copyDemo("track-import-late");
    const fs::path route = work / "701_line.txt";
    replaceFile(route, readBytes(Demo / "701_line.txt"));
    std::string gpx = readBytes(Demo / "track" / "701.gpx");
    // One point a second: drop the first 105 (5 s before frame 0 and 100 s of video) and the
    // last 105, and move one far away.
    std::istringstream in(gpx);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    std::vector<std::string> points, head, tail;
    for (const std::string& l : lines) {
        (l.find("<trkpt") != std::string::npos ? points
         : points.empty()                      ? head
                                               : tail)
            .push_back(l);
    }
    points = std::vector<std::string>(points.begin() + 105, points.end() - 105);
    const std::size_t far = points.size() / 2;
    points[far].replace(points[far].find("lat=\"3"), 6, "lat=\"-5");
    std::string cut;
    for (const auto* part : {&head, &points, &tail}) {
        for (const std::string& l : *part) {
            cut += l + "\n";
        }
    }
    replaceFile(work / "late.gpx", cut);
    // Frame 300 ([StartPos]) was filmed at 14:30:00 ([StartTime]): frame 3300 at 14:31:40.
    const ProgramRun r =
        run("--import-track '" + (work / "late.gpx").string() +
                "' --sync 3300=2026-05-01T14:31:40Z --route '" + route.string() + "'",
            work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The track covers frames 3000 to 7770 of 0 to 10799"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Left out 1 point that jumps"), std::string::npos) << r.err;
    // The same time of day in Tokyo without its date falls on the track's day: the same route.
    const fs::path local = work / "local_line.txt";
    replaceFile(local, readBytes(Demo / "701_line.txt"));
    const ProgramRun l = run("--import-track '" + (work / "late.gpx").string() +
                                 "' --sync 3300=23:31:40+09:00 --route '" + local.string() + "'",
                             work);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(readBytes(local), readBytes(route));
    const RouteDocument truth = RouteDocument::load(Demo / "701_line.txt");
    const RouteDocument fitted = RouteDocument::load(route);
    const std::vector<double> a = filmPerFrame(fitted, 10800), b = filmPerFrame(truth, 10800);
    EXPECT_LT(rms(std::vector<double>(a.begin() + 3000, a.begin() + 7770),
                  std::vector<double>(b.begin() + 3000, b.begin() + 7770)),
              2.0);
    EXPECT_EQ(std::vector<double>(a.begin(), a.begin() + 2000),
              std::vector<double>(b.begin(), b.begin() + 2000));
    const ProgramRun check = run("--check '" + work.string() + "' --train 701", work);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    fs::remove_all(work);
}

// Bad input is named with its file and line, status 2; an output that cannot be written is
// status 3; neither changes a file of the user's.
TEST(TrackImport, BadInputChangesNothing) {
    const fs::path work = copyDemo("track-import-bad");
    const fs::path route = work / "789_line.txt";
    replaceFile(route, readBytes(Demo / "789_line.txt"));
    const std::string before = readBytes(route);
    const std::string gpx = (Demo / "track" / "789.gpx").string();
    replaceFile(work / "untimed.gpx",
                "<gpx version=\"1.1\"><trk><trkseg>\n<trkpt lat=\"1\" lon=\"2\"/>\n"
                "</trkseg></trk></gpx>\n");
    replaceFile(work / "short_line.txt", "[Path]\r\nvideo\\none.avi\r\n");
    const fs::path track = work / "camera.gpx";
    replaceFile(track, readBytes(Demo / "track" / "789.gpx"));
    const std::string trackBefore = readBytes(track);
    struct Case {
        const char* what;
        std::string args;
        int status;
        const char* message;
    };
    const std::string r = " --route '" + route.string() + "'";
    const Case cases[] = {
        {"no time stamps",
         "--import-track '" + (work / "untimed.gpx").string() +
             "' --sync 400=2026-05-01T10:00:00Z" + r,
         2, "untimed.gpx:2: Point 1"},
        {"sync outside the track",
         "--import-track '" + gpx + "' --sync 400=2026-05-02T10:00:00Z" + r, 2,
         "outside the track"},
        {"sync outside the video",
         "--import-track '" + gpx + "' --sync 99999=2026-05-01T10:00:00Z" + r, 2,
         "outside the video"},
        {"bad sync", "--import-track '" + gpx + "' --sync 400" + r, 2, "FRAME=TIME"},
        {"no such track",
         "--import-track '" + (work / "none.gpx").string() + "' --sync 400=2026-05-01T10:00:00Z" +
             r,
         2, "none.gpx"},
        {"a video that does not read",
         "--import-track '" + gpx + "' --sync 400=2026-05-01T10:00:00Z --route '" +
             (work / "short_line.txt").string() + "'",
         2, "cannot be read"},
        {"an output that cannot be written",
         "--import-track '" + gpx + "' --sync 400=2026-05-01T10:00:00Z" + r + " --out '" +
             (work / "missing" / "out.txt").string() + "'",
         3, "missing"},
        {"an output that is the track",
         "--import-track '" + track.string() + "' --sync 400=2026-05-01T10:00:00Z" + r +
             " --out '" + track.string() + "'",
         2, "would overwrite the input --import-track"},
        {"an output that is the route's video",
         "--import-track '" + track.string() + "' --sync 400=2026-05-01T10:00:00Z" + r +
             " --out '" + (work / "video" / "789.avi").string() + "'",
         2, "would overwrite the input the route's video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun result = run(c.args, work);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(readBytes(route), before);
        EXPECT_FALSE(fs::exists(route.string() + ".bak"));
        EXPECT_EQ(readBytes(track), trackBefore);
        EXPECT_FALSE(fs::exists(track.string() + ".bak"));
    }
    fs::remove_all(work);
}

} // namespace
} // namespace evo
