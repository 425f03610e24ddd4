// Route video decoding on the demo route: sequential frames per second and the time to get
// a frame after a jump of 1000 frames. Build the demo first (`ninja demo`).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "media/FFmpegVideoReader.h"

namespace {

std::string demoVideo() {
    return std::string(EVO_BINARY_DIR) + "/demo/video/789.avi";
}

bool openDemo(evo::FFmpegVideoReader& reader, benchmark::State& state) {
    if (!reader.open(demoVideo()) || reader.frameCount() < 2000) {
        state.SkipWithError("demo route video missing or short: run `ninja demo`");
        return false;
    }
    return true;
}

void BM_SequentialDecode(benchmark::State& state) {
    evo::FFmpegVideoReader reader;
    if (!openDemo(reader, state)) {
        return;
    }
    const int count = reader.frameCount();
    int n = 0;
    for (auto _ : state) {
        const evo::Image& frame = reader.frame(n);
        benchmark::DoNotOptimize(frame.pixels.data());
        n = (n + 1) % count;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequentialDecode)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A station jump: frame n + 1000 after showing frame n.
void BM_Jump1000(benchmark::State& state) {
    evo::FFmpegVideoReader reader;
    if (!openDemo(reader, state)) {
        return;
    }
    const int count = reader.frameCount();
    int n = 17;
    for (auto _ : state) {
        state.PauseTiming();
        reader.frame(n);
        const int target = (n + 1000) % count;
        state.ResumeTiming();
        const evo::Image& frame = reader.frame(target);
        benchmark::DoNotOptimize(frame.pixels.data());
        n = (n + 137) % count;
    }
}
BENCHMARK(BM_Jump1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
