// The OpenAL mixer on its loopback device, rendered in real time as a sound card would take
// it: the process CPU time over wall time with N channels looping (target: under 2% of one
// core with 40), and the time from a play call to the first rendered non-silent samples
// (target: under 10 ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/OpenALChannels.h"
#include "support/Tone.h"

namespace evo {
namespace {

using Clock = std::chrono::steady_clock;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_MixerCpu(benchmark::State& state) {
    const int playing = static_cast<int>(state.range(0));
    OpenALChannels ch(true);
    const std::string mono = writeTone("evo_bench_mono.wav", 22050, 1, 330);
    const std::string stereo = writeTone("evo_bench_stereo.wav", 44100, 2, 550);
    for (int n = 0; n < playing; ++n) {
        // A mix like a drive: mostly mono 22 kHz waves, some stereo, every one at its own
        // rate and volume.
        ch.load(n, n % 8 == 0 ? stereo : mono);
        ch.setRate(n, 0.6L + 0.02L * n);
        ch.setVolume(n, -100 * (n % 30));
        ch.play(n, true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        const auto w0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double c1 = processCpuSeconds();
        const auto w1 = Clock::now();
        const double w = std::chrono::duration<double>(w1 - w0).count();
        cpu += c1 - c0;
        wall += w;
        state.SetIterationTime(w);
    }
    state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
    int stillPlaying = 0;
    for (int n = 0; n < playing; ++n) {
        stillPlaying += ch.isPlaying(n) ? 1 : 0;
    }
    state.counters["playing"] = stillPlaying;
}
BENCHMARK(BM_MixerCpu)
    ->Arg(0)
    ->Arg(40)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlayToFirstSound(benchmark::State& state) {
    OpenALChannels ch(true);
    const std::string mono = writeTone("evo_bench_mono.wav", 22050, 1, 330);
    ch.load(7, mono);
    std::atomic<bool> armed{false};
    std::atomic<Clock::rep> heard{0};
    ch.setRenderObserver([&](const short* s, int frames) {
        if (!armed.load(std::memory_order_acquire)) {
            return;
        }
        for (int i = 0; i < frames * 2; ++i) {
            if (std::abs(static_cast<int>(s[i])) > 64) { // well above the dither
                heard.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
                armed.store(false, std::memory_order_release);
                return;
            }
        }
    });
    double worst = 0;
    for (auto _ : state) {
        ch.stop(7);
        std::this_thread::sleep_for(std::chrono::milliseconds(40)); // blocks in flight pass
        heard.store(0);
        armed.store(true, std::memory_order_release);
        const auto t0 = Clock::now();
        ch.play(7, false);
        while (heard.load(std::memory_order_acquire) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double latency =
            std::chrono::duration<double>(Clock::duration(heard.load()) - t0.time_since_epoch())
                .count();
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
    }
    ch.setRenderObserver({});
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_PlayToFirstSound)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace evo
