// Reading a country-sized OpenStreetMap extract for a 50 km line: a 500 MB PBF of 66 million
// nodes and 6.6 million ways (made once into the build folder by this benchmark, with
// libosmium's writer), streamed once, keeping the railway and the nodes within 300 m of the
// track. The targets are under a minute and under 1 GB of memory (peak_rss_mb, the whole
// process's peak).
#include <benchmark/benchmark.h>

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "opendata/OpenDataFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr long long Nodes = 66'000'000;
constexpr int NodesPerWay = 10;
constexpr double LineKm = 50;

const fs::path Extract = fs::path(EVO_BINARY_DIR) / "bench-data" / "country.osm.pbf";

double lineLat(double km) {
    return 35.0 + km / 111.2;
}

// Nodes scattered over 4 x 5 degrees (every tenth one on a way of ten), then the railway: a
// node every 20 m along the line, one way a kilometre with its maxspeed.
void writeExtract() {
    fs::create_directories(Extract.parent_path());
    const fs::path part = Extract.string() + ".part";
    osmium::io::Header header;
    header.set("generator", "bench_opendata_extract");
    osmium::io::Writer writer(osmium::io::File(part.string(), "pbf"), header,
                              osmium::io::overwrite::allow);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> lat(34.0, 38.0), lon(135.0, 140.0);
    const long long railFirst = Nodes + 1;
    const long long railNodes = static_cast<long long>(LineKm * 50);
    auto flush = [&](osmium::memory::Buffer& buffer) {
        writer(std::move(buffer));
        buffer = osmium::memory::Buffer(1 << 20, osmium::memory::Buffer::auto_grow::yes);
    };
    osmium::memory::Buffer buffer(1 << 20, osmium::memory::Buffer::auto_grow::yes);
    for (long long id = 1; id <= Nodes + railNodes; ++id) {
        {
            osmium::builder::NodeBuilder b(buffer);
            b.set_id(id).set_version(1);
            if (id < railFirst) {
                b.set_location(osmium::Location(lon(random), lat(random)));
            } else {
                const double km = static_cast<double>(id - railFirst) / 50;
                b.set_location(osmium::Location(137.0, lineLat(km)));
            }
        }
        buffer.commit();
        if (buffer.committed() > (900 << 10)) {
            flush(buffer);
        }
    }
    for (long long w = 0; w < Nodes / NodesPerWay; ++w) {
        {
            osmium::builder::WayBuilder b(buffer);
            b.set_id(w + 1).set_version(1);
            {
                osmium::builder::WayNodeListBuilder nodes(buffer, &b);
                for (int k = 0; k < NodesPerWay; ++k) {
                    nodes.add_node_ref(w * NodesPerWay + k + 1);
                }
            }
            osmium::builder::TagListBuilder tags(buffer, &b);
            tags.add_tag("highway", "residential");
        }
        buffer.commit();
        if (buffer.committed() > (900 << 10)) {
            flush(buffer);
        }
    }
    for (long long k = 0; k < railNodes; k += 50) {
        {
            osmium::builder::WayBuilder b(buffer);
            b.set_id(Nodes + k).set_version(1);
            {
                osmium::builder::WayNodeListBuilder nodes(buffer, &b);
                for (long long n = k; n <= std::min(k + 50, railNodes - 1); ++n) {
                    nodes.add_node_ref(railFirst + n);
                }
            }
            osmium::builder::TagListBuilder tags(buffer, &b);
            tags.add_tag("railway", "rail");
            tags.add_tag("maxspeed", k % 200 == 0 ? "80" : "100");
        }
        buffer.commit();
    }
    flush(buffer);
    writer.close();
    fs::rename(part, Extract);
}

void BM_CountryExtract(benchmark::State& state) {
    if (!fs::exists(Extract)) {
        // In a child, so that the writer's memory does not count as the reader's.
        const pid_t child = fork();
        if (child == 0) {
            writeExtract();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(Extract)) {
            state.SkipWithError("the extract could not be written");
            return;
        }
    }
    evo::Track track;
    for (int s = 0; s <= static_cast<int>(LineKm * 50); ++s) {
        track.points.push_back({1e9 + s, lineLat(s / 50.0), 137.00005, 0, s + 1});
    }
    const evo::TrackArea area = evo::trackArea(track, 300);
    std::size_t ways = 0;
    for (auto _ : state) {
        const evo::OsmExtract x = evo::readOsm(Extract, area);
        ways = x.ways.size();
        benchmark::DoNotOptimize(ways);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["extract_mb"] = static_cast<double>(fs::file_size(Extract)) / 1e6;
    state.counters["railway_ways"] = static_cast<double>(ways);
}
BENCHMARK(BM_CountryExtract)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
