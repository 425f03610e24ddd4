/*
 * Runs the fast step on a real thread with a period of 2 ms and watches ClockTicks to prove that
 * steps happen after start and that none follow stop.
 */
#include "shell/FastStepThread.h"

#include <gtest/gtest.h>

#include "common/ProgramState.h"

namespace evo {
namespace {

// Reads under ps.lock because the step thread may be changing ClockTicks while the test polls it.
int ticks(ProgramState& ps) {
    std::lock_guard<std::mutex> guard(ps.lock);
    return ps.train.ClockTicks;
}

TEST(FastStepThread, RunsTheFastStepUntilStoppedAndStopsPromptly) {
    ProgramState ps;
    ps.route.FrameRate = 30;
    FastStepThread thread(ps, std::chrono::milliseconds(2));
    thread.stop(); // never started: nothing happens
    EXPECT_FALSE(thread.running());
    thread.start();
    thread.start(); // a running step is not started twice
    EXPECT_TRUE(thread.running());
    while (ticks(ps) < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto before = std::chrono::steady_clock::now();
    thread.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(thread.running());
    int stopped = ticks(ps);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks(ps), stopped);
    // FrameIndex is read without the lock here, which holds only because the thread has been
    // stopped.
    EXPECT_EQ(ps.train.DisplayFrame.load(), ps.train.FrameIndex);
    thread.start(); // and it can run again
    while (ticks(ps) == stopped) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace
} // namespace evo
