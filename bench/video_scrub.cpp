// Dragging the studio's frame slider through a camera's 1080p H.264 with key frames every 2 s
// (see support/CameraClip.h: 60 s at 16 Mbit/s and at 8 Mbit/s, the argument, generated once
// into the benchmark's build folder; a jump costs the same in a two-hour file, whose index
// only is longer). Targets: a picture within 100 ms while dragging (the key frame at or
// before the slider's frame), and the exact frame within 300 ms of letting go. Each jump goes
// to the frame just before a key frame, the farthest from the key frame that serves it;
// `worst_ms` is the slowest of them. Measured on two processors (the least busy two of a
// shared machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "media/FFmpegVideoReader.h"
#include "media/RouteVideoConvert.h"
#include "support/CameraClip.h"

namespace {

constexpr int ClipSeconds = 60;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Far jumps, back and forth, each to the last frame of a group of pictures.
std::vector<int> jumps(int frames) {
    std::vector<int> to;
    const int groups = frames / evo::bench::CameraKeyInterval;
    for (int i = 0; i < 24; ++i) {
        const int group = (i * 7 + 3) % (groups - 1);
        to.push_back((group + 1) * evo::bench::CameraKeyInterval - 1);
    }
    return to;
}

// The clip at state.range(0) Mbit/s.
bool openClip(evo::FFmpegVideoReader& reader, benchmark::State& state) {
    const std::string clip = evo::bench::cameraClip(std::string(EVO_BINARY_DIR) + "/bench/clips",
                                                    ClipSeconds, static_cast<int>(state.range(0)));
    if (clip.empty() || !reader.open(clip)) {
        state.SkipWithError("cannot encode or open the camera clip (libx264 missing?)");
        return false;
    }
    return true;
}

// While dragging: the nearest key frame at each new slider place.
void BM_DragShowsTheKeyFrame(benchmark::State& state) {
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    if (!openClip(reader, state)) {
        return;
    }
    const std::vector<int> to = jumps(reader.frameCount());
    double worst = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reader.keyFrameHandle(to[i++ % to.size()]));
        worst = std::max(worst, msSince(start));
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_DragShowsTheKeyFrame)->Unit(benchmark::kMillisecond)->Iterations(48)->Arg(16)->Arg(8);

// Letting go: the exact frame, decoded on from the key frame shown while dragging.
void BM_ReleaseShowsTheExactFrame(benchmark::State& state) {
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    if (!openClip(reader, state)) {
        return;
    }
    const std::vector<int> to = jumps(reader.frameCount());
    double worst = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const int n = to[i++ % to.size()];
        state.PauseTiming();
        reader.keyFrameHandle(n);
        state.ResumeTiming();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reader.frameHandle(n));
        worst = std::max(worst, msSince(start));
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ReleaseShowsTheExactFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(48)
    ->Arg(16)
    ->Arg(8);

// A jump straight to the exact frame, as a station jump in the driving window asks it.
void BM_JumpToTheExactFrame(benchmark::State& state) {
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    if (!openClip(reader, state)) {
        return;
    }
    const std::vector<int> to = jumps(reader.frameCount());
    double worst = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reader.frameHandle(to[i++ % to.size()]));
        worst = std::max(worst, msSince(start));
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_JumpToTheExactFrame)->Unit(benchmark::kMillisecond)->Iterations(48)->Arg(16)->Arg(8);

// The same jumps in the route video converted from the clip (480 x 240 MPEG-4, a key frame
// every second; converted once into the benchmark's build folder): what the studio and the
// driving window decode once a route is made.
void BM_JumpInTheConvertedRouteVideo(benchmark::State& state) {
    const std::string folder = std::string(EVO_BINARY_DIR) + "/bench/clips";
    const std::string clip = evo::bench::cameraClip(folder, ClipSeconds);
    const std::string route = folder + "/camera-route-" + std::to_string(ClipSeconds) + "s.avi";
    if (!clip.empty() && !std::filesystem::exists(route)) {
        evo::VideoConvertOptions options;
        options.input = clip;
        options.output = route;
        evo::convertRouteVideo(options);
    }
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    if (!reader.open(route)) {
        state.SkipWithError("cannot convert the camera clip");
        return;
    }
    const std::vector<int> to = jumps(reader.frameCount());
    double worst = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reader.frameHandle(to[i++ % to.size()]));
        worst = std::max(worst, msSince(start));
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_JumpInTheConvertedRouteVideo)->Unit(benchmark::kMillisecond)->Iterations(48);

} // namespace
