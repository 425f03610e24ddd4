// One simulated hour of driving train 789 on the demo scenario on automatic running from the
// first station: the whole headless program (start, load, the hour, exit; CPU time of the
// process) beside the same hour of the two steps alone in this process after the same
// preparation. Build the program and the demo first (`ninja evoruvozu demo`). Target: the
// whole process under 0.5 s without screenshots.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "support/DemoForm.h"
#include "support/ThreadTime.h"

namespace evo {
namespace {

const std::string Demo = DemoForm::folder();
const std::string Program = std::string(EVO_BINARY_DIR) + "/app/evoruvozu";

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs the headless program on `script`; the process's user + system CPU seconds, or -1.
double runProgram(const std::string& script) {
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl(Program.c_str(), Program.c_str(), "--headless", "--data", Demo.c_str(), "--train",
              "789", "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The same hour as the two steps alone: three fast steps and one slow step per 100 ms.
double stepsOnlyHour(double& frames) {
    DemoForm demo;
    if (!demo.open().empty()) {
        return -1;
    }
    ProgramState* ps = demo.ps.get();
    demo.form->start1Click();
    ps->train.AutoRun = 1;
    const double t0 = threadSeconds();
    for (int slow = 0; slow < 36000; ++slow) {
        for (int i = 0; i < 3; ++i) {
            MMTimer1Timer(*ps);
        }
        Timer1Timer(*ps);
        demo.channels.advance(0.1);
    }
    const double t1 = threadSeconds();
    frames = ps->train.FrameIndex;
    return t1 - t0;
}

void BM_HeadlessHour(benchmark::State& state) {
    if (!std::filesystem::exists(Demo + "/789_line.txt") || !std::filesystem::exists(Program)) {
        state.SkipWithError("build the program and the demo first (ninja evoruvozu demo)");
        return;
    }
    const std::string script =
        (std::filesystem::temp_directory_path() / ("evo-hour-" + std::to_string(getpid())))
            .string();
    std::ofstream(script) << "start\nvkey F1 shift\nrun 3600s\n";
    double program = 0, steps = 0, frames = 0;
    for (auto _ : state) {
        const double p = runProgram(script);
        const double s = stepsOnlyHour(frames);
        if (p < 0 || s < 0) {
            state.SkipWithError("the headless program or the demo failed");
            break;
        }
        program += p;
        steps += s;
    }
    std::filesystem::remove(script);
    const double n = static_cast<double>(state.iterations());
    state.counters["process_s"] = program / n;
    state.counters["steps_only_s"] = steps / n;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_HeadlessHour)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace evo
