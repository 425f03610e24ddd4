/*
 * Carries out script commands on one driving window, with time that moves only when a run command
 * asks for it. execute passes each input to the program's handlers at the current simulated
 * instant, while runFor moves the clock from one due event to the next and runs the steps there.
 * open creates the form, so it has to come before commands that need the window. Handlers and
 * steps share the program state under ps_.lock. A failed write sets writeFailed_, after which
 * execute refuses further commands, and finish turns the flags into the exit status.
 */
#include "shell/HeadlessRunner.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "common/ProgramState.h"
#include "controls/GamePad.h"
#include "controls/Keyboard.h"
#include "controls/Serial.h"
#include "data/PadMapFile.h"
#include "dynamics/Steps.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"
#include "presentation/VideoDisplay.h"
#include "record/DriveRecorder.h"
#include "route/Stations.h"
#include "shell/HeadlessSnapshot.h"

namespace evo {

// Starting a running timer again keeps its due time, so the rhythm does not shift. A start at 50
// ms makes the first step due at 83 and the next at 116.
void SimulatedClock::startFast() {
    if (!fast_) {
        fast_ = true;
        fastDue_ = now_ + FastPeriod;
    }
}

// Keeps its own rhythm beside the fast timer. When both start at 0, they first fall due together
// at 3300 ms, which is 100 fast and 33 slow periods.
void SimulatedClock::startSlow() {
    if (!slow_) {
        slow_ = true;
        slowDue_ = now_ + SlowPeriod;
    }
}

HeadlessRunner::HeadlessRunner(ProgramState& ps, Io io) : ps_(ps), io_(std::move(io)) {
    // Written here rather than with the first row, so the trace has its header even when no slow
    // step runs.
    if (io_.trace) {
        *io_.trace << traceHeader();
    }
}

void HeadlessRunner::note(const std::string& text) {
    if (io_.err) {
        *io_.err << text << "\n";
    }
}

// Without a terminated callback the run never counts as ended.
bool HeadlessRunner::ended() const {
    return io_.terminated && io_.terminated();
}

// Judges the stream's state after a write. A null stream is an output nobody asked for and is no
// failure. The flag is shared by all outputs, so only the first failure is noted.
void HeadlessRunner::checkWritten(std::ostream* out, const std::string& what) {
    if (out && !*out && !writeFailed_) {
        writeFailed_ = true;
        note("cannot write " + what + ": the run stops");
    }
}

bool HeadlessRunner::open() {
    form_ = std::make_unique<TForm1>(ps_, clock_);
    // The form stays in place when the preparation fails, so commands still reach it. The result
    // only changes the exit status later.
    prepared_ = form_->FormCreate();
    // Only the scenario's own controller mappings: a run does not depend on the user's files.
    padForgetDevices(ps_.pads);
    loadPadMappings(ps_, {resolveDataPath(ps_.dataDir, PadMapFileName)});
    return prepared_;
}

// The lock covers only the handling of the event. The message is shown after it is released, so a
// box waiting for an answer does not hold up others that need the state.
void HeadlessRunner::padInput(const PadEvent& event) {
    std::string message;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        message = padEvent(ps_, event, clock_.now());
    }
    if (!message.empty() && ps_.host) {
        ps_.host->messageBox(message);
    }
}

// A simulated controller has the standard gamepad layout (as an SDL virtual game controller
// has) and reports an input only when the script sets it. Hat 0 is also its D-pad.
void HeadlessRunner::pad(const ScriptCommand& cmd) {
    using Op = ScriptCommand::PadOp;
    if (cmd.pad == Op::Add) {
        // Numbers only count up, so the id of a removed controller is not given to a later one.
        PadEvent e{.kind = PadEvent::Kind::Added, .device = nextPad_++};
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X", cmd.vendor, cmd.product);
        e.info = PadInfo{.id = e.device,
                         .name = cmd.text.empty() ? ids : cmd.text,
                         .vendor = static_cast<std::uint16_t>(cmd.vendor),
                         .product = static_cast<std::uint16_t>(cmd.product),
                         .gamepad = true};
        pads_.push_back(e.device);
        padInput(e);
        return;
    }
    if (pads_.empty()) {
        note("line " + std::to_string(cmd.line) + ": no game controller is attached");
        return;
    }
    // Commands go to the controller added last. Once it is removed, the one added before it
    // becomes the target.
    const int id = pads_.back();
    switch (cmd.pad) {
    case Op::Remove:
        pads_.pop_back();
        padInput({.kind = PadEvent::Kind::Removed, .device = id});
        break;
    case Op::Axis:
        // The same index and value go out twice, first as an input of the plain device and then as
        // one of the standard layout.
        for (bool layout : {false, true}) {
            padInput({.kind = PadEvent::Kind::Axis,
                      .device = id,
                      .gamepad = layout,
                      .index = cmd.code,
                      .value = cmd.value});
        }
        break;
    case Op::Button:
        for (bool layout : {false, true}) {
            padInput({.kind = PadEvent::Kind::Button,
                      .device = id,
                      .gamepad = layout,
                      .index = cmd.code,
                      .value = cmd.value});
        }
        break;
    case Op::Hat: {
        padInput(
            {.kind = PadEvent::Kind::Hat, .device = id, .index = cmd.code, .value = cmd.value});
        if (cmd.code == 0) {
            // The D-pad's four buttons of the standard layout follow the hat.
            const int bits[] = {HatUp, HatDown, HatLeft, HatRight};
            // All four buttons are sent on every change, which also releases the direction just
            // left. Going from up to right sends 0 for button 11 and 1 for button 14.
            for (int b = 0; b < 4; ++b) {
                padInput({.kind = PadEvent::Kind::Button,
                          .device = id,
                          .gamepad = true,
                          .index = 11 + b,
                          .value = (cmd.value & bits[b]) ? 1 : 0});
            }
        }
        break;
    }
    case Op::Add:
        break;
    }
}

// With both timers started at 0, runFor(100) runs fast steps at 33, 66 and 99 and a slow step at
// 100. A negative duration counts as zero, and zero still runs what is due at this instant.
void HeadlessRunner::runFor(long long millis) {
    const long long end = clock_.now() + std::max(0LL, millis);
    for (;;) {
        long long next = end;
        if (clock_.fastRunning()) {
            next = std::min(next, clock_.fastDue());
        }
        if (clock_.slowRunning()) {
            next = std::min(next, clock_.slowDue());
        }
        long long padDue = -1;
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            padDue = padNextRepeat(ps_.pads);
        }
        // A repeat that is already overdue must not pull next below the present, or the clock
        // would run backwards. It is served in this pass without moving the time.
        if (padDue >= 0 && padDue > clock_.now()) {
            next = std::min(next, padDue);
        }
        // The sound gets the length of the jump in seconds, 0.033 for 33 ms. This has to happen
        // before setNow, after which the difference would be zero.
        if (ps_.channels && next > clock_.now()) {
            ps_.channels->advance(static_cast<double>(next - clock_.now()) / 1000.0);
        }
        clock_.setNow(next);
        bool stepped = false;
        // A held wheel step of a game controller repeats, as input between the steps.
        if (padDue >= 0 && padDue <= next) {
            std::lock_guard<std::mutex> guard(ps_.lock);
            padRepeat(ps_, next);
            stepped = true;
        }
        // At equal instants the fast step runs first.
        if (clock_.fastRunning() && clock_.fastDue() == next) {
            fastStep();
            if (clock_.idleInstalled()) {
                if (io_.idle) {
                    io_.idle(ps_);
                } else if (form_) {
                    // Decodes nothing: a screenshot fetches the picture it shows.
                    AppIdleDeferred(ps_, ps_.video, form_->FrameBitmap);
                }
            }
            // The next due time is counted from the last due time and not from the end of the
            // work, so the schedule does not drift.
            clock_.fastDone();
            stepped = true;
        }
        // The timer is asked again after the fast step, so a fast step that stopped it takes
        // effect at this same instant.
        if (clock_.slowRunning() && clock_.slowDue() == next) {
            slowStep();
            clock_.slowDone();
            stepped = true;
        }
        // Leaves only after a pass at the end time that ran nothing. A step due exactly at the end
        // therefore belongs to this call and not to the next one.
        if (!stepped && next == end) {
            return;
        }
    }
}

// Takes ps_.lock itself, and the mutex is not recursive, so a caller must not hold it. Step and
// recording share one hold of the lock, so no other holder can change the state between them.
void HeadlessRunner::fastStep() {
    std::lock_guard<std::mutex> guard(ps_.lock);
    MMTimer1Timer(ps_);
    recordFastStep(ps_);
}

void HeadlessRunner::slowStep() {
    std::lock_guard<std::mutex> guard(ps_.lock);
    Timer1Timer(ps_);
    recordSlowStep(ps_);
    if (io_.trace) {
        *io_.trace << traceRow(ps_, clock_.now());
        checkWritten(io_.trace, "the trace");
    }
}

void HeadlessRunner::decodeShownFrame() {
    if (form_) {
        decodeDeferredFrame(ps_, ps_.video, form_->FrameBitmap);
    }
}

bool HeadlessRunner::execute(const ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    if (ended() || writeFailed_) {
        return false;
    }
    bool windowOpen = form_ && !form_->closed();
    // A command for a closed window is noted and skipped, and the script goes on with the next
    // one.
    auto needsWindow = [&] {
        if (!windowOpen) {
            note("line " + std::to_string(cmd.line) + ": the driving window is closed");
        }
        return windowOpen;
    };
    switch (cmd.kind) {
    case Kind::Start:
        if (needsWindow()) {
            // Called without the lock, because the form's handlers take it themselves.
            form_->start1Click();
        }
        break;
    case Kind::Char:
        if (needsWindow()) {
            std::lock_guard<std::mutex> guard(ps_.lock);
            AsciiDown(ps_, cmd.key);
        }
        break;
    case Kind::VKey:
        if (needsWindow()) {
            std::lock_guard<std::mutex> guard(ps_.lock);
            keydowns(ps_, cmd.code, cmd.shift);
            // The drive log leaves the frame and speed test keys out of the figures.
            DriveInput input{DriveInput::Kind::VKey};
            input.code = cmd.code;
            input.shift = cmd.shift;
            recordInput(ps_, input);
        }
        break;
    case Kind::Wheel:
        if (needsWindow()) {
            std::lock_guard<std::mutex> guard(ps_.lock);
            if (cmd.up) {
                WheelU(ps_);
            } else {
                WheelD(ps_);
            }
        }
        break;
    case Kind::Serial:
        if (needsWindow()) {
            std::lock_guard<std::mutex> guard(ps_.lock);
            RxChar(ps_, cmd.text);
        }
        break;
    case Kind::Station:
        if (needsWindow()) {
            // Menu items are found by name, so station 3 looks for "Sta3". An index without an
            // item never reaches StationClick.
            const std::string wanted = "Sta" + std::to_string(cmd.code);
            const auto& items = ps_.form1->GoTo1.items;
            bool found = std::any_of(items.begin(), items.end(),
                                     [&](const MenuItem& m) { return m.name == wanted; });
            if (!found) {
                note("line " + std::to_string(cmd.line) + ": the Move menu has no station " +
                     std::to_string(cmd.code));
            } else {
                std::lock_guard<std::mutex> guard(ps_.lock);
                StationClick(ps_, cmd.code);
                // The drive log leaves the jump out of the distance travelled.
                recordInput(ps_, DriveInput{DriveInput::Kind::Menu, 0, 0, {}, wanted});
            }
        }
        break;
    // Needs no open window, so simulated time can still pass after a close.
    case Kind::Run:
        runFor(cmd.millis);
        break;
    case Kind::State: {
        std::string line;
        {
            // The lock is held while the line is built but not while it is written, so slow output
            // does not block the state.
            std::lock_guard<std::mutex> guard(ps_.lock);
            line = stateSnapshotJson(ps_);
        }
        // Flushing each line makes a failed write show up at the command that caused it.
        if (io_.state) {
            *io_.state << line << "\n" << std::flush;
            checkWritten(io_.state, "the state line of line " + std::to_string(cmd.line));
        }
        break;
    }
    case Kind::Close:
        if (needsWindow()) {
            form_->CloseQuery();
        }
        break;
    case Kind::Pad:
        if (needsWindow()) {
            pad(cmd);
        }
        break;
    case Kind::Screenshot:
        // A missing painter is only noted and does not count as a failed write, so the script
        // continues.
        if (!io_.screenshot) {
            note("line " + std::to_string(cmd.line) +
                 ": screenshots need the window painter, which this build lacks");
        } else {
            // Without an idle replacement, runFor leaves the picture undecoded, so it has to be
            // decoded before the painter reads it.
            decodeShownFrame();
            std::lock_guard<std::mutex> guard(ps_.lock);
            if (!io_.screenshot(ps_, cmd.text)) {
                writeFailed_ = true;
                note("line " + std::to_string(cmd.line) + ": cannot write " + cmd.text +
                     ": the run stops");
            }
        }
        break;
    }
    return !ended() && !writeFailed_;
}

int HeadlessRunner::runScript(const std::vector<ScriptCommand>& script) {
    for (const ScriptCommand& cmd : script) {
        if (!execute(cmd)) {
            break;
        }
    }
    // A run stopped by a failed write still closes its window here. Only a program that has ended,
    // or a window already closed, is left alone.
    if (!ended() && form_ && !form_->closed()) {
        form_->CloseQuery();
    }
    return finish();
}

int HeadlessRunner::finish() {
    // Buffered trace rows meet a full disk only here.
    if (io_.trace) {
        io_.trace->flush();
        checkWritten(io_.trace, "the trace");
    }
    // The order decides which status wins: an ended program comes before a failed write, and a
    // failed write before a failed preparation.
    if (ended()) {
        return ExitEnded;
    }
    if (writeFailed_) {
        return ExitWriteFailed;
    }
    return prepared_ ? ExitDone : ExitLoadFailed;
}

} // namespace evo
