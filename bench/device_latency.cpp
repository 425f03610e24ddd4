// Key to sound through a real output device: the program's OpenAL channels on the default
// sound device (not the loopback), a tone played, and its first non-silent sample caught on
// the PulseAudio monitor of the sink it plays to. bench/device_latency.sh runs it against a
// private PulseAudio server with a null sink. Without a sound device, or without a PulseAudio
// server to record from, it skips. Target: play call to sound at the sink under 10 ms.
//
// Counters (all in ms, the iteration time is sink_ms):
//   sink_ms / worst_ms  play call -> the first non-silent sample's time at the sink: the
//                       moment the monitor handed it over, less its place in the block read
//                       and less the capture path's latency as PulseAudio reports it
//   capture_ms          that capture path latency (mean), already subtracted. PulseAudio
//                       gives a monitor a negative latency (the sink's own: a monitor hands
//                       samples over when the sink mixes them, before it plays them), which
//                       libpulse-simple reports as 0; then sink_ms is late by at most the
//                       sink's latency (`pactl list sinks`; about 0.5 ms on a null sink)
//   monitor_ms          play call -> the block holding the first sample was read (mean),
//                       nothing subtracted: an upper bound of sink_ms
//   device_latency_ms   OpenAL Soft's own figure for its device (ALC_SOFT_device_clock:
//                       mixed samples not yet played), mean over the plays; -1 when absent
//   period_frames, rate the device's mixing period and rate as OpenAL Soft reports them
#include <benchmark/benchmark.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/OpenALChannels.h"
#include "support/Tone.h"

namespace evo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int CaptureRate = 48000;
// Frames per capture read: 0.67 ms, so a block's own length adds little uncertainty.
constexpr int CaptureFrames = 32;

// Records the default sink's monitor on its own thread. Once armed, it stores the time the
// first non-silent sample was at the sink and the capture latency it subtracted.
class SinkMonitor {
public:
    SinkMonitor() {
        const pa_sample_spec format{PA_SAMPLE_S16LE, CaptureRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = CaptureFrames * 4; // small fragments: data is handed over at once
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        int error = 0;
        pa_ = pa_simple_new(nullptr, "evoruvozu bench", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                            "key to sound", &format, nullptr, &attr, &error);
        if (pa_ == nullptr) {
            error_ = pa_strerror(error);
            return;
        }
        running_.store(true);
        reader_ = std::thread([this] { read(); });
    }
    ~SinkMonitor() {
        running_.store(false);
        if (reader_.joinable()) {
            reader_.join();
        }
        if (pa_ != nullptr) {
            pa_simple_free(pa_);
        }
    }
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    bool open() const { return pa_ != nullptr; }
    const std::string& error() const { return error_; }

    void arm() {
        heardAt_.store(0);
        armed_.store(true, std::memory_order_release);
    }
    // Zero until the armed monitor heard a sound.
    Clock::rep heardAt() const { return heardAt_.load(std::memory_order_acquire); }
    Clock::rep readAt() const { return readAt_.load(std::memory_order_acquire); }
    double captureSeconds() const { return captureSeconds_.load(std::memory_order_acquire); }

private:
    void read() {
        std::vector<short> block(CaptureFrames * 2);
        while (running_.load()) {
            int error = 0;
            if (pa_simple_read(pa_, block.data(), block.size() * sizeof(short), &error) < 0) {
                return;
            }
            const auto now = Clock::now();
            if (!armed_.load(std::memory_order_acquire)) {
                continue;
            }
            const auto loud = std::find_if(block.begin(), block.end(),
                                           [](short s) { return std::abs(int{s}) > 64; });
            if (loud == block.end()) {
                continue;
            }
            // The latency is that of the next sample to read, just after this block's last.
            const pa_usec_t latency = pa_simple_get_latency(pa_, &error);
            const auto frame = (loud - block.begin()) / 2;
            const double behind = static_cast<double>(latency) * 1e-6 +
                                  static_cast<double>(CaptureFrames - frame) / CaptureRate;
            const auto at = now - std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(behind));
            captureSeconds_.store(static_cast<double>(latency) * 1e-6);
            readAt_.store(now.time_since_epoch().count());
            armed_.store(false, std::memory_order_release);
            heardAt_.store(at.time_since_epoch().count(), std::memory_order_release);
        }
    }

    pa_simple* pa_ = nullptr;
    std::string error_;
    std::thread reader_;
    std::atomic<bool> running_{false};
    std::atomic<bool> armed_{false};
    std::atomic<Clock::rep> heardAt_{0};
    std::atomic<Clock::rep> readAt_{0};
    std::atomic<double> captureSeconds_{0};
};

// The device's attribute `name` as OpenAL Soft reports it; 0 when it does not.
int deviceAttribute(ALCdevice* device, ALCint name) {
    ALCint size = 0;
    alcGetIntegerv(device, ALC_ATTRIBUTES_SIZE, 1, &size);
    std::vector<ALCint> attrs(static_cast<std::size_t>(std::max(size, 1)));
    alcGetIntegerv(device, ALC_ALL_ATTRIBUTES, size, attrs.data());
    for (std::size_t i = 0; i + 1 < attrs.size() && attrs[i] != 0; i += 2) {
        if (attrs[i] == name) {
            return attrs[i + 1];
        }
    }
    return 0;
}

double seconds(Clock::rep a, Clock::rep b) {
    return std::chrono::duration<double>(Clock::duration(a - b)).count();
}

void BM_PlayToDeviceOutput(benchmark::State& state) {
    {
        // Without a device, no recording is tried (it could start a sound server).
        const OpenALChannels probe(false, true);
        if (!probe.ready() || probe.usingLoopback()) {
            state.SkipWithError("no sound device opened (run bench/device_latency.sh)");
            return;
        }
    }
    // The monitor before the channels: an idle sink renders up to 2 s ahead (a null sink
    // does), and takes up the monitor's short latency only once that block has passed.
    SinkMonitor monitor;
    if (!monitor.open()) {
        state.SkipWithError(("cannot record the sink's monitor: " + monitor.error()).c_str());
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    OpenALChannels ch(false, true);
    if (!ch.ready() || ch.usingLoopback()) {
        state.SkipWithError("no sound device opened (run bench/device_latency.sh)");
        return;
    }
    // Loud from its first sample, so that the sample found is the first one played.
    ch.load(7, writeTone("evo_bench_device_tone.wav", 22050, 1, 330, true));
    // The channels keep their context current: the device is the one they opened.
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    state.SetLabel(name != nullptr ? name : "");
    auto deviceLatency = alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_TRUE
                             ? reinterpret_cast<LPALCGETINTEGER64VSOFT>(
                                   alcGetProcAddress(device, "alcGetInteger64vSOFT"))
                             : nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // streams settle
    double worst = 0;
    double capture = 0;
    double toRead = 0;
    double devLatency = 0;
    int plays = 0;
    for (auto _ : state) {
        ch.stop(7);
        std::this_thread::sleep_for(std::chrono::milliseconds(80)); // queued sound drains
        monitor.arm();
        const auto t0 = Clock::now();
        ch.play(7, false);
        if (deviceLatency != nullptr) {
            ALCint64SOFT ns = 0;
            deviceLatency(device, ALC_DEVICE_LATENCY_SOFT, 1, &ns);
            devLatency += static_cast<double>(ns) * 1e-9;
        }
        while (monitor.heardAt() == 0 && Clock::now() - t0 < std::chrono::seconds(1)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (monitor.heardAt() == 0) {
            state.SkipWithError("the tone never reached the sink");
            return;
        }
        const double latency = seconds(monitor.heardAt(), t0.time_since_epoch().count());
        worst = std::max(worst, latency);
        capture += monitor.captureSeconds();
        toRead += seconds(monitor.readAt(), t0.time_since_epoch().count());
        ++plays;
        state.SetIterationTime(std::max(latency, 0.0));
    }
    ch.stop(7);
    const double n = std::max(plays, 1);
    state.counters["worst_ms"] = worst * 1000;
    state.counters["capture_ms"] = capture / n * 1000;
    state.counters["monitor_ms"] = toRead / n * 1000;
    state.counters["device_latency_ms"] = deviceLatency != nullptr ? devLatency / n * 1000 : -1;
    const int rate = deviceAttribute(device, ALC_FREQUENCY);
    const int refresh = deviceAttribute(device, ALC_REFRESH);
    state.counters["rate"] = rate;
    state.counters["period_frames"] = refresh > 0 ? rate / refresh : 0;
}
BENCHMARK(BM_PlayToDeviceOutput)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    // With repetitions: the worst of them beside the mean, median and deviation.
    ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    });

} // namespace
} // namespace evo
