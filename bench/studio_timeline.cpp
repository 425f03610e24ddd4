// The route studio's timeline with 500 entries in every list, redrawn whole: one redraw must
// fit in one frame of a 60 Hz screen (16.7 ms). Counters: redraw_ms per redraw, and
// frame_share, the redraw's share of that frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>

#include "gui/studio/StudioTimeline.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_studio_timeline";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

// Nine lanes of 500 entries over a two-hour video at 30 frames a second, with lead-ins on
// two of them as signals and speed limits have.
std::vector<evo::TimelineLane> busyRoute(int frames) {
    std::vector<evo::TimelineLane> lanes(9);
    for (int l = 0; l < 9; ++l) {
        lanes[static_cast<std::size_t>(l)].name = QStringLiteral("Lane %1").arg(l);
        for (int i = 0; i < 500; ++i) {
            const int start = frames / 500 * i + l * 7;
            evo::TimelineSpan s{start, start + 300, (l == 1 || l == 2) ? start - 400 : -1,
                                QStringLiteral("Entry %1").arg(i)};
            lanes[static_cast<std::size_t>(l)].spans.push_back(s);
        }
    }
    return lanes;
}

void redraw(benchmark::State& state, double zoom) {
    app();
    const int frames = 2 * 3600 * 30;
    evo::StudioTimeline timeline;
    timeline.resize(1600, timeline.sizeHint().height());
    timeline.setFrameCount(frames);
    timeline.setLanes(busyRoute(frames));
    timeline.setScale(timeline.scale() / zoom);
    timeline.setCurrentFrame(frames / 2);
    QImage target(timeline.size(), QImage::Format_ARGB32_Premultiplied);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        target.fill(Qt::white);
        timeline.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count() /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // The entries were drawn: most of the lanes' area is not the white it was filled with.
    int coloured = 0;
    for (int y = evo::StudioTimeline::RulerHeight; y < target.height(); y += 3) {
        for (int x = evo::StudioTimeline::NameWidth; x < target.width(); x += 3) {
            coloured += target.pixel(x, y) != 0xFFFFFFFFu ? 1 : 0;
        }
    }
    if (coloured < 1000) {
        state.SkipWithError("the timeline drew nothing");
    }
    state.counters["redraw_ms"] = ms;
    state.counters["frame_share"] = ms / (1000.0 / 60);
}

// The whole route in view: every entry on the screen.
void BM_TimelineWholeRoute(benchmark::State& state) {
    redraw(state, 1);
}
// Zoomed in 64 times: most entries out of view.
void BM_TimelineZoomedIn(benchmark::State& state) {
    redraw(state, 64);
}

} // namespace

BENCHMARK(BM_TimelineWholeRoute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimelineZoomedIn)->Unit(benchmark::kMillisecond)->UseRealTime();
