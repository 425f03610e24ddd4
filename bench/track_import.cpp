// Importing a 2-hour GPS track (7 200 points at 1 Hz, GPX with a few metres of noise) into a
// route of a 2-hour 30 fps video with 20 stations: reading the GPX, fitting film speeds,
// slopes, stop distances and candidate stations, and writing the route file. The target is
// under 1 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "studio/RouteEdits.h"
#include "studio/TrackFit.h"
#include "track/GeographicGeodesy.h"
#include "track/TrackFile.h"

namespace {

constexpr int Seconds = 7200;
constexpr double T0 = 1777593600; // 2026-05-01T00:00:00Z

// A run between 20 stops with a 40 s dwell at each, rolling hills, a curving line.
std::string twoHourGpx() {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    double x = 0, y = 0, heading = 0.3, speed = 0, s = 0;
    for (int t = 0; t < Seconds; ++t) {
        const int leg = t % 360; // 320 s running, 40 s standing
        const double target = leg < 320 ? 22 : 0;
        speed += std::clamp(target - speed, -1.0, 0.6);
        heading += 0.0004 * std::sin(t / 97.0);
        x += speed * std::sin(heading);
        y += speed * std::cos(heading);
        s += speed;
        const double lat = 35 + (y + 3 * noise(random)) / 110950;
        const double lon = 137 + (x + 3 * noise(random)) / 91290;
        const double ele = 50 + 20 * std::sin(s / 3000) + 3 * noise(random);
        char buf[200];
        const int sec = t % 60, min = t / 60 % 60, hour = t / 3600;
        std::snprintf(buf, sizeof buf,
                      "<trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.1f</ele>"
                      "<time>2026-05-01T%02d:%02d:%02dZ</time></trkpt>\n",
                      lat, lon, ele, hour, min, sec);
        gpx += buf;
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

std::string routeFile() {
    std::string r = "[LineName]\r\nBench\r\n[Path]\r\nvideo\\bench.avi\r\n[Station]\r\n";
    for (int i = 0; i < 20; ++i) {
        const int stop = (i * 360 + 340) * 30;
        r += "S" + std::to_string(i) + "\r\n0\r\n" + std::to_string(stop - 300) + "\r\n" +
             std::to_string(stop + 300) + "\r\n0\r\n0\r\n0\r\n0\r\n";
    }
    return r + "#\r\n[SpeedUnit]\r\n0\r\n100\r\n30\r\n30\r\n#\r\n";
}

void BM_ImportTwoHourTrack(benchmark::State& state) {
    const std::string gpx = twoHourGpx();
    const std::string route = routeFile();
    const evo::GeographicGeodesy geodesy;
    const evo::VideoTiming video{30, (Seconds - 1) * 30};
    for (auto _ : state) {
        evo::RouteEditor editor(evo::RouteDocument::fromBytes(route, "bench_line.txt"));
        const evo::Track track = evo::readTrack(gpx, "bench.gpx");
        const evo::TrackFit fit =
            evo::fitTrack(track, geodesy, {0, T0}, video, evo::stationsOf(editor.document()));
        editor.push(evo::trackImportEdit(editor.document(), fit));
        benchmark::DoNotOptimize(editor.document().toBytes());
        state.counters["points"] = static_cast<double>(track.points.size());
        state.counters["stretches"] = static_cast<double>(fit.speedUnits.size());
        state.counters["slopes"] = static_cast<double>(fit.slopes.size());
        state.counters["candidates"] = static_cast<double>(fit.candidates.size());
    }
}
BENCHMARK(BM_ImportTwoHourTrack)->Unit(benchmark::kMillisecond);

} // namespace
