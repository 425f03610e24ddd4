#pragma once

namespace evo {

// The driving window's two periodic steps and the application's idle display, as the
// preparation, "Start" and the closing switch them. Implemented by the Qt front-end (a
// fast-step thread, a precise window timer and the idle hook) and by the headless runner's
// simulated clock. Starting what runs, or stopping what does not, changes nothing.
class StepTimers {
public:
    virtual ~StepTimers() = default;

    // The fast step (MMTimer1Timer), every 33 ms.
    virtual void startFast() = 0;
    virtual void stopFast() = 0;
    virtual bool fastRunning() const = 0;

    // The slow step (Timer1Timer), every 100 ms.
    virtual void startSlow() = 0;
    virtual void stopSlow() = 0;
    virtual bool slowRunning() const = 0;

    // The idle-time video display (AppIdle) for the whole application.
    virtual void installIdle() = 0;
    virtual void removeIdle() = 0;
    virtual bool idleInstalled() const = 0;
};

} // namespace evo
