#include "gui/driving/QtStepTimers.h"

#include <algorithm>
#include <chrono>

#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "gui/driving/VideoPump.h"
#include "record/DriveRecorder.h"

namespace evo {

QtStepTimers::QtStepTimers(ProgramState& ps) : ps_(ps), fast_(ps) {
    slow_.setTimerType(Qt::PreciseTimer);
    slow_.setInterval(100);
    connect(&slow_, &QTimer::timeout, this, &QtStepTimers::slowTick);
}

void QtStepTimers::setPace(int times) {
    // The fast period follows the whole milliseconds of the slow one, so that the two steps
    // keep their ratio of 33 to 100 exactly.
    const int slowMs = std::max(100 / std::max(times, 1), 1);
    slow_.setInterval(slowMs);
    fast_.setPeriod(std::chrono::microseconds(slowMs * 330));
    slowCatchesUp_ = times > 1;
}

QtStepTimers::~QtStepTimers() {
    video_.reset();
    stopFast();
}

void QtStepTimers::startFast() {
    if (paused_) {
        fastWanted_ = true;
        return;
    }
    fast_.start();
}

void QtStepTimers::stopFast() {
    fastWanted_ = false;
    fast_.stop();
}

bool QtStepTimers::fastRunning() const {
    return paused_ ? fastWanted_ : fast_.running();
}

void QtStepTimers::startSlow() {
    if (paused_) {
        slowWanted_ = true;
        return;
    }
    if (!slow_.isActive()) {
        startSlowTimer();
    }
}

void QtStepTimers::stopSlow() {
    slowWanted_ = false;
    slow_.stop();
}

bool QtStepTimers::slowRunning() const {
    return paused_ ? slowWanted_ : slow_.isActive();
}

void QtStepTimers::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    if (paused) {
        fastWanted_ = fast_.running();
        slowWanted_ = slow_.isActive();
        paused_ = true;
        fast_.stop(); // returns after its last run: no step comes once paused
        slow_.stop();
        return;
    }
    paused_ = false;
    if (fastWanted_) {
        fast_.start();
    }
    if (slowWanted_) {
        startSlowTimer();
    }
}

// The idle-time video display: a decoder thread that presents on the window thread.
void QtStepTimers::installIdle() {
    idle_ = true;
    if (!video_) {
        video_ = std::make_unique<VideoPump>(ps_, ps_.video);
        video_->setPictureSize(pictureW_, pictureH_);
        video_->setPlanes(planes_);
        video_->presented = [this] {
            if (afterVideoFrame) {
                afterVideoFrame();
            }
        };
    }
}

void QtStepTimers::setPictureSize(int w, int h) {
    pictureW_ = w;
    pictureH_ = h;
    if (video_) {
        video_->setPictureSize(w, h);
    }
}

void QtStepTimers::setPlanes(bool on) {
    planes_ = on;
    if (video_) {
        video_->setPlanes(on);
    }
}

void QtStepTimers::removeIdle() {
    idle_ = false;
    video_.reset();
}

bool QtStepTimers::idleInstalled() const {
    return idle_;
}

void QtStepTimers::startSlowTimer() {
    slowDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(slow_.interval());
    slow_.start();
}

// A window timer that fires late skips the periods it missed, while the fast step runs
// every one of its own: at a faster pace (a period of a few milliseconds) the slow step would
// fall far behind on a busy machine. There, the steps of the periods already due run too, each
// followed by `afterSlowStep`, unless one of them stopped the timer.
void QtStepTimers::slowTick() {
    runSlowStep();
    if (!slowCatchesUp_) {
        return;
    }
    const auto period = std::chrono::milliseconds(slow_.interval());
    slowDue_ += period;
    while (slow_.isActive() && std::chrono::steady_clock::now() >= slowDue_) {
        slowDue_ += period;
        runSlowStep();
    }
}

void QtStepTimers::runSlowStep() {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        Timer1Timer(ps_);
        recordSlowStep(ps_);
    }
    if (afterSlowStep) {
        afterSlowStep();
    }
}

} // namespace evo
