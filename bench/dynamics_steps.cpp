// Cost of the fast and slow steps with a plausible train on a long route (every list 300
// entries) and on the demo scenario's longest route, and of one simulated hour of driving in
// the steps' interleaving (three ticks per slow step).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/support/TestHost.h"
#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "shell/Form1.h"
#include "shell/StepTimers.h"
#include "support/DemoForm.h"

namespace evo {
namespace {

constexpr int Entries = 300;
constexpr int Spacing = 1000; // frames between list entries

void fillTrain(TrainFile& tf) {
    tf.Handle = 1;
    tf.BrakeType = 1;
    tf.Brake = 8;
    tf.Power = 4;
    tf.V1 = 35;
    tf.V2 = 70;
    tf.PowerRate1 = Fixed4::fromLD(3.0L);
    tf.PowerRate2 = Fixed4::fromLD(2.8L);
    tf.PowerRate3 = Fixed4::fromLD(0.98L);
    tf.BrakeRate = Fixed4::fromLD(4.0L);
    tf.PowerDelay = 5;
    tf.BrakeDelay = 3;
    tf.BrakeUp = 270;
    tf.BrakeDown = 60;
    tf.EBPress = 420;
    tf.HighAirPress = 880;
    tf.LowAirPress = 780;
    tf.Mt = Fixed4::fromInt(140);
    tf.Tons = Fixed4::fromInt(280);
    tf.Cars = 8;
    tf.MaxSpeed = 110;
    tf.Lose_elec = 5;
    tf.EB = 1;
    tf.CP_Start = 1;
    tf.CP_Cnt = 2;
    tf.CP_End = 3;
}

// Every list of the route holds a few hundred entries in increasing frame order.
void fillRoute(RouteFile& r) {
    r.LineName = "Bench line";
    r.FrameRate = 30;
    for (int i = 0; i < Entries; ++i) {
        const int f = i * Spacing;
        r.SpeedUnits[i] = {f, f + Spacing - 1, 50 + i % 30, 50 + (i + 1) % 30};
        r.Slopes[i] = {f + 10, f + 600, Fixed4::fromLD((i % 21 - 10) * 1.5L)};
        r.Tunnels[i] = {f + 100, f + 300};
        r.SpeedLimits[i] = {60 + 5 * (i % 8), f + 200, f + 400, f + 900};
        r.Signs[i] = {f + 500, f + 700, i % 4};
        r.LineSounds[i] = {i % 8, f + 50, f + 450, 60, i % 3};
        r.StopSoundFrames[i] = f + 800;
        SignalData s;
        s.Name = "S" + std::to_string(i);
        s.Kind = i % 3;
        s.VisibleFrom = f + 600;
        s.Position = f + 950;
        r.Signals[i] = s;
        StationData st;
        st.Name = "Station " + std::to_string(i);
        st.StopType = i % 3 == 0 ? 1 : 0;
        st.StartFrame = f + 850;
        st.EndFrame = f + 990;
        st.NextStopDistance = 100000;
        r.Stations[i] = st;
    }
    r.SpeedUnits.count = r.Slopes.count = r.Tunnels.count = r.SpeedLimits.count = Entries;
    r.Signs.count = r.LineSounds.count = r.StopSoundFrames.count = r.Signals.count = Entries;
    r.Stations.count = Entries;
}

struct Drive {
    TestHost host;
    SimulatedChannels channels;
    std::unique_ptr<ProgramState> ps = std::make_unique<ProgramState>();

    Drive() {
        fillTrain(ps->trainFile);
        fillRoute(ps->route);
        ps->host = &host;
        ps->channels = &channels;
        ps->form1 = std::make_unique<Form1Model>();
        TrainState& t = ps->train;
        t.Reverser = 1;
        t.BrakeNotch = t.EffBrakeNotch = -ps->trainFile.Brake;
        t.BCPress = Fixed4::fromInt(ps->trainFile.EBPress);
        t.MRPress = Fixed4::fromInt(ps->trainFile.HighAirPress);
        t.FilmSpeed = 60;
        t.WaitingForStart = 0;
        // Running in P4 with the brake released, the reservoir charged.
        t.ERPress = Fixed4::fromInt(500);
        t.BrakeNotch = t.EffBrakeNotch = 0;
        t.PowerNotch = t.EffPowerNotch = 4;
        t.Speed = Fixed4::fromInt(60);
    }

    // The driver's plan for the hour: power to 90 km/h, coast, brake to 30, repeat.
    void driver() {
        TrainState& t = ps->train;
        t.EBIdleCount = 0;
        if (t.Speed > Fixed4::fromInt(90) && t.PowerNotch > 0) {
            t.PowerNotch = 0;
            t.BrakeNotch = -4;
            t.PowerChanged = t.BrakeChanged = 1;
        } else if (t.Speed < Fixed4::fromInt(30) && t.BrakeNotch < 0) {
            t.PowerNotch = 4;
            t.BrakeNotch = 0;
            t.PowerChanged = t.BrakeChanged = 1;
        }
    }
};

void BM_FastStep(benchmark::State& state) {
    Drive d;
    for (auto _ : state) {
        MMTimer1Timer(*d.ps);
        benchmark::DoNotOptimize(d.ps->train.BCPress);
    }
}
BENCHMARK(BM_FastStep)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SlowStep(benchmark::State& state) {
    Drive d;
    for (auto _ : state) {
        Timer1Timer(*d.ps);
        // Keep the train on a realistic path: the steps between run as in a drive.
        state.PauseTiming();
        d.driver();
        for (int i = 0; i < 3; ++i) {
            MMTimer1Timer(*d.ps);
        }
        d.channels.advance(0.1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlowStep)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SimulatedHour(benchmark::State& state) {
    for (auto _ : state) {
        Drive d;
        for (int slow = 0; slow < 36000; ++slow) {
            for (int i = 0; i < 3; ++i) {
                MMTimer1Timer(*d.ps);
            }
            Timer1Timer(*d.ps);
            d.channels.advance(0.1);
            d.driver();
        }
        benchmark::DoNotOptimize(d.ps->train.FrameIndex);
        state.counters["frames"] = d.ps->train.FrameIndex;
    }
}
BENCHMARK(BM_SimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(3);

// The slow step on the demo scenario's longest route (train "789"), prepared by the real
// driving window preparation and running at 60 km/h in P4.
void BM_SlowStepDemo(benchmark::State& state) {
    DemoForm demo;
    if (const std::string error = demo.open(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    ProgramState* ps = demo.ps.get();
    demo.form->start1Click();
    TrainState& t = ps->train;
    t.ERPress = Fixed4::fromInt(500);
    t.BrakeNotch = t.EffBrakeNotch = 0;
    t.PowerNotch = t.EffPowerNotch = 4;
    t.Speed = Fixed4::fromInt(60);
    for (auto _ : state) {
        Timer1Timer(*ps);
        state.PauseTiming();
        t.EBIdleCount = 0;
        for (int i = 0; i < 3; ++i) {
            MMTimer1Timer(*ps);
        }
        demo.channels.advance(0.1);
        if (t.FrameIndex > 50000) {
            t.FrameIndex = ps->route.StartPos; // stay on the route
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlowStepDemo)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace evo
