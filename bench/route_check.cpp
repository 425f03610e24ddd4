// The route checker over the demo scenario, both trains, with the program's own readers:
// every data file, every picture and wave, and the route videos' indexes with their first
// frames. The target is under 2 s on one core: run it as `taskset -c 0 bench_route_check`.
// Another folder may be given: EVO_BENCH_SCENARIO=/path/to/folder bench_route_check
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "audio/WaveProbe.h"
#include "checker/ScenarioCheck.h"
#include "gui/ImageFile.h"
#include "media/FFmpegVideoReader.h"
#include "media/JpegFile.h"
#include "media/TextCodec.h"
#include "platform/FileProbe.h"
#include "platform/Host.h"
#include "shell/ScenarioFolder.h"

namespace {

class BenchHost : public evo::Host {
public:
    void errorBox(const std::string&) override {}
    void messageBox(const std::string&) override {}
    void status(const std::string&) override {}
    void terminate() override {}
    bool loadImage(const std::string& path, evo::Image& out) override {
        return evo::loadImageFile(path, out);
    }
    std::string toDisplay(std::string_view sjis) const override { return evo::cp932ToUtf8(sjis); }
};

class BenchProbe : public evo::FileProbe {
public:
    bool wave(const std::string& path, evo::WaveFormat& out) override {
        return evo::probeWaveFile(path, out);
    }
    bool jpeg(const std::string& path, int& width, int& height) override {
        evo::Image image;
        std::string error;
        const bool ok = evo::loadJpegFile(path, image, error);
        width = image.width;
        height = image.height;
        return ok;
    }
};

std::string scenario() {
    const char* given = std::getenv("EVO_BENCH_SCENARIO");
    return given != nullptr && *given != 0 ? given : std::string(EVO_BINARY_DIR) + "/demo";
}

void BM_CheckDemo(benchmark::State& state) {
    const std::string dir = scenario();
    const std::vector<std::string> trains = evo::findTrains(dir);
    if (trains.empty()) {
        state.SkipWithError("no scenario (run `ninja demo` or set EVO_BENCH_SCENARIO)");
        return;
    }
    BenchHost host;
    BenchProbe probe;
    evo::CheckMedia media;
    media.host = &host;
    media.probe = &probe;
    media.newVideo = [] { return std::make_unique<evo::FFmpegVideoReader>(); };
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = evo::checkScenario(dir, trains, media).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["trains"] = static_cast<double>(trains.size());
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CheckDemo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
