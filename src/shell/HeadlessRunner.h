#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/PadSource.h"
#include "shell/Form1.h"
#include "shell/HeadlessScript.h"
#include "shell/StepTimers.h"

namespace evo {

struct ProgramState;

// The step timers on a simulated clock in milliseconds. After the fast step starts at T it is
// due at T + 33 k, the slow step at T + 100 k after its start (k = 1, 2, ...).
class SimulatedClock : public StepTimers {
public:
    static constexpr long long FastPeriod = 33;
    static constexpr long long SlowPeriod = 100;

    void startFast() override;
    void stopFast() override { fast_ = false; }
    bool fastRunning() const override { return fast_; }
    void startSlow() override;
    void stopSlow() override { slow_ = false; }
    bool slowRunning() const override { return slow_; }
    void installIdle() override { idle_ = true; }
    void removeIdle() override { idle_ = false; }
    bool idleInstalled() const override { return idle_; }

    long long now() const { return now_; }
    long long fastDue() const { return fastDue_; }
    long long slowDue() const { return slowDue_; }
    void setNow(long long t) { now_ = t; }
    void fastDone() { fastDue_ += FastPeriod; }
    void slowDone() { slowDue_ += SlowPeriod; }

private:
    long long now_ = 0;
    bool fast_ = false;
    bool slow_ = false;
    bool idle_ = false;
    long long fastDue_ = 0;
    long long slowDue_ = 0;
};

// The headless runner's exit statuses.
enum HeadlessExit : int {
    ExitDone = 0,        // the script ran
    ExitEnded = 1,       // the program was ended (a stepped brake with fewer than three positions)
    ExitBadInput = 2,    // bad arguments, an unreadable script or a bad script line; nothing ran
    ExitWriteFailed = 3, // a state, trace or screenshot file could not be written; the run stopped
    ExitLoadFailed = 4,  // the preparation showed an error box; the script still ran
};

// Runs one driving window headless: the same preparation, handlers and steps as the window
// program, on the simulated clock, as fast as the machine allows.
class HeadlessRunner {
public:
    struct Io {
        std::ostream* err = nullptr;   // notes and the texts of boxes
        std::ostream* state = nullptr; // state lines
        std::ostream* trace = nullptr; // CSV rows after every slow step (none when null)
        // Paints the driving window into a PNG; null when the painter is not available.
        std::function<bool(const ProgramState&, const std::string&)> screenshot;
        // Replaces the idle-time video display (AppIdle), which runs once after every fast
        // step while it is installed.
        std::function<void(ProgramState&)> idle;
        // True once the program was ended (the brake step check).
        std::function<bool()> terminated;
    };

    HeadlessRunner(ProgramState& ps, Io io);

    // Creates the driving window and runs its preparation; false when it showed an error box
    // or ended the program.
    bool open();
    // Runs one command; false when the program has ended or an output could not be written.
    bool execute(const ScriptCommand& cmd);
    // Runs the whole script, then closes the window if the script did not. Returns the exit
    // status (HeadlessExit).
    int runScript(const std::vector<ScriptCommand>& script);
    // Flushes the trace and gives the exit status of the run so far (HeadlessExit).
    int finish();
    // True once a state line, a trace row or a screenshot could not be written.
    bool writeFailed() const { return writeFailed_; }
    // Lets `millis` of simulated time pass, running every step that falls due.
    void runFor(long long millis);
    // One fast step (without the idle display) and one slow step (with its trace row), as
    // runFor runs them; the replay of a recorded drive runs them in the recorded order.
    void fastStep();
    void slowStep();
    // A trace write failed (the run stops).
    bool failed() const { return writeFailed_; }

    // Decodes the picture of the frame shown now (the runner decodes only when pixels are
    // needed), so ps.presentation.FrameSurface holds what the window program would show.
    void decodeShownFrame();

    SimulatedClock& clock() { return clock_; }
    TForm1* form() { return form_.get(); }

private:
    void note(const std::string& text);
    bool ended() const;
    // Notes a failed write once and stops the run.
    void checkWritten(std::ostream* out, const std::string& what);
    void pad(const ScriptCommand& cmd);
    void padInput(const PadEvent& event);

    ProgramState& ps_;
    Io io_;
    SimulatedClock clock_;
    std::unique_ptr<TForm1> form_;
    bool prepared_ = true;
    bool writeFailed_ = false;
    std::vector<int> pads_; // the simulated game controllers attached, the last one in front
    int nextPad_ = 1;
};

} // namespace evo
