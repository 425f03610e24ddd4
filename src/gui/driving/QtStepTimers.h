#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "shell/FastStepThread.h"
#include "shell/StepTimers.h"

namespace evo {

struct ProgramState;
class VideoPump;

// The window program's step timers: the slow step on a precise 100 ms window timer (taking
// ps.lock around Timer1Timer, then calling `afterSlowStep` without it), the fast step on a
// thread of its own, and the idle display flag.
class QtStepTimers : public QObject, public StepTimers {
    Q_OBJECT
public:
    explicit QtStepTimers(ProgramState& ps);
    ~QtStepTimers() override;

    // Runs both steps about `times` as often on the real clock (exactly when it divides 100),
    // before the first start: tests drive a window through minutes of simulated time in
    // seconds. 1 is the real pace. At a faster pace the slow step catches up on the periods a
    // late window timer dropped, as the fast step does, so the two keep their ratio on a busy
    // machine.
    void setPace(int times);

    std::function<void()> afterSlowStep;
    // Called on the window thread after the idle display presented a video frame.
    std::function<void()> afterVideoFrame;

    void startFast() override;
    void stopFast() override;
    bool fastRunning() const override;
    void startSlow() override;
    void stopSlow() override;
    bool slowRunning() const override;
    // The size the idle display converts video pictures to (0 x 0: the classic cab's area).
    void setPictureSize(int w, int h);
    // The decoder's planes instead of converted pictures (the wide view on the graphics card).
    void setPlanes(bool on);
    void installIdle() override;
    void removeIdle() override;
    bool idleInstalled() const override;

    // A paused drive: neither step runs, while the steps keep the state the form switched them
    // to (started or stopped); going on runs again those that run, each from a fresh period.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

private:
    void slowTick();
    void runSlowStep();
    void startSlowTimer();

    ProgramState& ps_;
    QTimer slow_;
    bool slowCatchesUp_ = false;                    // at a faster pace than the real one
    std::chrono::steady_clock::time_point slowDue_; // of the next slow step, when catching up
    FastStepThread fast_;
    bool idle_ = false;
    bool paused_ = false;
    bool fastWanted_ = false; // while paused: the steps as the form switched them
    bool slowWanted_ = false;
    int pictureW_ = 0;
    int pictureH_ = 0;
    bool planes_ = false;
    std::unique_ptr<VideoPump> video_; // the idle display while installed
};

} // namespace evo
