// Route video conversion: a camera's 1080p H.264 (see support/CameraClip.h, 40 s, generated
// once into the benchmark's build folder) converted to the 480 x 240 route video on two cores
// (the process is pinned to two processors while it runs). Target: two hours of such video
// in under 30 minutes, that is at least 120 frames a second; `two_hours_min` extrapolates
// the measured rate to the 216 000 frames of two hours; on a shared machine the two least busy
// processors are taken, and `two_free_cores_min` gives the same from the processor time that
// every thread used, as two cores of their own would run it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "media/RouteVideoConvert.h"
#include "support/CameraClip.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int ClipSeconds = 40;
constexpr double TwoHoursFrames = 2 * 3600.0 * evo::bench::CameraRate;

void BM_ConvertCamera1080pOnTwoCores(benchmark::State& state) {
    const std::string folder = std::string(EVO_BINARY_DIR) + "/bench/clips";
    const std::string clip = evo::bench::cameraClip(folder, ClipSeconds);
    if (clip.empty()) {
        state.SkipWithError("cannot encode the camera clip (libx264 missing?)");
        return;
    }
    const std::string out = folder + "/converted.avi";
    evo::bench::TwoCores pinned;
    double seconds = 0;
    double cpu = 0;
    long long frames = 0;
    for (auto _ : state) {
        evo::VideoConvertOptions options;
        options.input = clip;
        options.output = out;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        const evo::VideoConvertResult r = evo::convertRouteVideo(options);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += processSeconds() - cpuStart;
        if (r.status != evo::VideoConvertStatus::Done) {
            state.SkipWithError(r.message.c_str());
            return;
        }
        frames += r.frames;
    }
    const double rate = static_cast<double>(frames) / seconds;
    state.counters["cores"] = pinned.cores();
    state.counters["frames_per_s"] = rate;
    state.counters["two_hours_min"] = TwoHoursFrames / rate / 60.0;
    // Processor time of every thread: two cores of their own would take half of it.
    state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / static_cast<double>(frames);
    state.counters["two_free_cores_min"] =
        TwoHoursFrames * cpu / static_cast<double>(frames) / 2 / 60.0;
    state.counters["out_MB_per_h"] =
        static_cast<double>(std::filesystem::file_size(out)) / 1e6 * 3600.0 / ClipSeconds;
    std::filesystem::remove(out);
}
BENCHMARK(BM_ConvertCamera1080pOnTwoCores)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
