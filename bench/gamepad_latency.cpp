// Latency from a game controller's SDL event to the handle change: the work of one poll (SDL's
// event pump, the mapping, the master-controller line under the train-state lock), and the
// whole road through the driving window's poll timer, which adds the wait for its next tick.
// Both must stay far below one fast step (33 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "../tests/support/TestHost.h"
#include "common/ProgramState.h"
#include "controls/GamePad.h"
#include "devices/SdlPads.h"
#include "gui/driving/GamePadPoller.h"

namespace evo {
namespace {

// Alternates the handle between P1 and P5 so that every move changes the notch.
int nextValue(int& k) {
    return sdlAxisValue(k++ % 2 == 0 ? 0x9F : 0xFF);
}

void BM_SdlEventToHandle(benchmark::State& state) {
    ProgramState ps;
    ps.pads.mappings = builtinPadMappings();
    SdlPads pads;
    SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
    std::vector<PadEvent> events;
    pads.poll(events);
    for (const PadEvent& e : events) {
        padEvent(ps, e, 0);
    }
    int k = 0;
    for (auto _ : state) {
        const int want = (k % 2 == 0) ? 1 : 5;
        device.setAxis(OneHandleAxis, nextValue(k));
        events.clear();
        pads.poll(events);
        std::lock_guard<std::mutex> guard(ps.lock);
        for (const PadEvent& e : events) {
            padEvent(ps, e, 0);
        }
        if (ps.train.PowerNotch != want) {
            state.SkipWithError("the handle did not move");
            break;
        }
    }
}
BENCHMARK(BM_SdlEventToHandle);

// Through the window program's timer: the time from the device's change to the handle change
// as the event loop runs. Manual time per move; the slowest move is reported as max_ms.
void BM_SdlEventToHandleThroughThePollTimer(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_gamepad_latency";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    ProgramState ps;
    TestHost host;
    ps.host = &host;
    GamePadPoller poller(ps, host, {});
    SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
    QElapsedTimer wait;
    wait.start();
    while (poller.interval() != GamePadPoller::BusyInterval && wait.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    int k = 0;
    double worst = 0;
    for (auto _ : state) {
        const int want = (k % 2 == 0) ? 1 : 5;
        const auto t0 = std::chrono::steady_clock::now();
        device.setAxis(OneHandleAxis, nextValue(k));
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            std::lock_guard<std::mutex> guard(ps.lock);
            if (ps.train.PowerNotch == want) {
                break;
            }
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["max_ms"] = worst * 1000.0;
}
BENCHMARK(BM_SdlEventToHandleThroughThePollTimer)->UseManualTime()->Iterations(200);

} // namespace
} // namespace evo
