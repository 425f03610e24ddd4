/*
 * Drives the simulation's periodic steps: fast_ runs on its own start and stop calls, while slow_
 * is a Qt timer that fires every 100 ms. Each slow tick runs Timer1Timer under ps.lock, then the
 * optional afterSlowStep callback.
 */
#include "platform/native/QtStepTimers.h"

#include "common/ProgramState.h"
#include "dynamics/Steps.h"

namespace evo {

QtStepTimers::QtStepTimers(ProgramState& ps) : ps_(ps), fast_(ps) {
    slow_.setTimerType(Qt::PreciseTimer);
    slow_.setInterval(100);
    connect(&slow_, &QTimer::timeout, this, &QtStepTimers::slowTick);
}

QtStepTimers::~QtStepTimers() {
    stopFast();
}

void QtStepTimers::startFast() {
    fast_.start();
}

void QtStepTimers::stopFast() {
    fast_.stop();
}

bool QtStepTimers::fastRunning() const {
    return fast_.running();
}

void QtStepTimers::startSlow() {
    // Starting an active QTimer again would restart its interval and delay the pending tick.
    if (!slow_.isActive()) {
        slow_.start();
    }
}

void QtStepTimers::stopSlow() {
    slow_.stop();
}

bool QtStepTimers::slowRunning() const {
    return slow_.isActive();
}

// The idle-time video display hooks in here; until then the flag only records the state.
void QtStepTimers::installIdle() {
    idle_ = true;
}

void QtStepTimers::removeIdle() {
    idle_ = false;
}

bool QtStepTimers::idleInstalled() const {
    return idle_;
}

void QtStepTimers::slowTick() {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        Timer1Timer(ps_);
    }
    // Called after the lock is released, so the callback can take ps.lock itself.
    if (afterSlowStep) {
        afterSlowStep();
    }
}

} // namespace evo
