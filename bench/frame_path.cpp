// The cost of a displayed frame beyond decoding, beside the decode itself, on the demo's 789
// route with the real driving window models (build the demo first, `ninja demo`; another
// video: EVO_BENCH_VIDEO=/path/to/file.avi). Per frame, in thread CPU time:
//   decode   the reader's frame: decoding and converting into the painted format;
//   handoff  what the window program adds before painting: the handle to the decoder
//            thread's cache, presenting it under the train-state lock, the repaint decision;
//   copies   the same handoff as it was with a copy into a bitmap, a copy into the surface
//            under the lock and a hash of the pixels (for comparison);
//   paint    painting the video area of the window (the one blit to the screen's buffer).
// Target: handoff < 5 % of decode. BM_RepaintDecision: what a slow step's repaint decision
// costs, beside a video frame's.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "common/ProgramState.h"
#include "gui/driving/Form1View.h"
#include "media/FFmpegVideoReader.h"
#include "presentation/VideoDisplay.h"
#include "support/DemoForm.h"
#include "support/ThreadTime.h"

namespace evo {
namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "bench_frame_path";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QGuiApplication instance(argc, argv);
    return instance;
}

void BM_FramePath(benchmark::State& state) {
    app();
    FFmpegVideoReader reader;
    DemoForm demo;
    if (const std::string error = demo.open(&reader); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    ProgramState* ps = demo.ps.get();
    const char* given = std::getenv("EVO_BENCH_VIDEO");
    if (given != nullptr && *given != 0) {
        reader.open(given);
    }
    if (!reader.isOpen() || reader.frameCount() < 2) {
        state.SkipWithError("no route video");
        return;
    }
    QImage window(ps->form1->clientWidth, ps->form1->clientHeight, QImage::Format_RGB32);
    Form1Painter painter;
    {
        QPainter p(&window);
        painter.paint(p, *ps); // the first paint prepares every control
    }
    std::deque<std::shared_ptr<const Image>> cache; // the decoder thread's frames ahead
    Image bitmap, surface;                          // the copies of the former path
    const int count = reader.frameCount();
    int n = 0;
    double decode = 0, handoff = 0, copies = 0, paint = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        std::shared_ptr<const Image> picture = reader.frameHandle(n);
        const double t1 = threadSeconds();
        cache.push_back(picture);
        std::shared_ptr<const Image> taken = std::move(cache.front());
        cache.pop_front();
        std::uint64_t signature = 0;
        {
            std::lock_guard<std::mutex> guard(ps->lock);
            presentVideoFrame(*ps, n, std::move(taken));
        }
        {
            std::lock_guard<std::mutex> guard(ps->lock);
            signature = videoSignature(*ps);
        }
        benchmark::DoNotOptimize(signature);
        const double t2 = threadSeconds();
        bitmap = *picture;
        {
            std::lock_guard<std::mutex> guard(ps->lock);
            surface = bitmap;
            hash = qHashBits(surface.pixels.data(), surface.pixels.size() * 4, hash);
        }
        benchmark::DoNotOptimize(hash);
        const double t3 = threadSeconds();
        {
            QPainter p(&window);
            std::lock_guard<std::mutex> guard(ps->lock);
            painter.paint(p, *ps, QRect(0, 0, 480, 240));
        }
        const double t4 = threadSeconds();
        decode += t1 - t0;
        handoff += t2 - t1;
        copies += t3 - t2;
        paint += t4 - t3;
        n = (n + 1) % count;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["decode_us"] = 1e6 * decode / frames;
    state.counters["handoff_us"] = 1e6 * handoff / frames;
    state.counters["handoff_pct"] = 100 * handoff / decode;
    state.counters["copies_us"] = 1e6 * copies / frames;
    state.counters["copies_pct"] = 100 * copies / decode;
    state.counters["paint_us"] = 1e6 * paint / frames;
    state.counters["paint_pct"] = 100 * paint / decode;
}
BENCHMARK(BM_FramePath)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The repaint decision of a slow step (ten a second): the signature of every control of the
// demo's driving window, beside the video area's, which reads one count.
void BM_RepaintDecision(benchmark::State& state) {
    app();
    DemoForm demo;
    if (const std::string error = demo.open(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    ProgramState* ps = demo.ps.get();
    double controls = 0, video = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        benchmark::DoNotOptimize(form1Signature(*ps));
        const double t1 = threadSeconds();
        benchmark::DoNotOptimize(videoSignature(*ps));
        const double t2 = threadSeconds();
        controls += t1 - t0;
        video += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["whole_us"] = 1e6 * controls / n;
    state.counters["video_us"] = 1e6 * video / n;
}
BENCHMARK(BM_RepaintDecision)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace evo
