/*
 * Runs the fast step periodically on a worker thread that start() creates and stop() joins. A
 * joinable thread handle means running, and mutex_ guards it. The loop sleeps on the condition
 * variable until the next due time or a stop request.
 */
#include "shell/FastStepThread.h"

#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "record/DriveRecorder.h"

namespace evo {

FastStepThread::FastStepThread(ProgramState& ps, std::chrono::steady_clock::duration period)
    : ps_(ps), period_(period) {}

FastStepThread::~FastStepThread() {
    stop();
}

void FastStepThread::start() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (thread_.joinable()) {
        return;
    }
    stopping_ = false;
    thread_ = std::thread([this] { loop(); });
}

void FastStepThread::stop() {
    std::thread finished;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!thread_.joinable()) {
            return;
        }
        stopping_ = true;
        // Moved out so the join happens without mutex_, which loop() needs to wake and see
        // stopping_. A caller holding ps_.lock would deadlock here if a step is waiting for it.
        finished = std::move(thread_);
    }
    wake_.notify_all();
    finished.join();
}

bool FastStepThread::running() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return thread_.joinable();
}

void FastStepThread::setPeriod(std::chrono::steady_clock::duration period) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!thread_.joinable()) {
        period_ = period;
    }
}

void FastStepThread::loop() {
    auto due = std::chrono::steady_clock::now() + period_;
    for (;;) {
        {
            // Sleeps until the due time; a stop request wakes it early.
            std::unique_lock<std::mutex> guard(mutex_);
            if (wake_.wait_until(guard, due, [this] { return stopping_; })) {
                return;
            }
        }
        {
            std::lock_guard<std::mutex> state(ps_.lock);
            MMTimer1Timer(ps_);
            recordFastStep(ps_);
        }
        // After a late run the next due times may already be past, so the missed runs follow
        // without sleeping.
        due += period_;
    }
}

} // namespace evo
