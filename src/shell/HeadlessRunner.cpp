#include "shell/HeadlessRunner.h"

#include <algorithm>
#include <mutex>

#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "controls/Serial.h"
#include "dynamics/Steps.h"
#include "platform/SoundChannels.h"
#include "presentation/VideoDisplay.h"
#include "route/Stations.h"
#include "shell/HeadlessSnapshot.h"

namespace evo {

void SimulatedClock::startFast() {
    if (!fast_) {
        fast_ = true;
        fastDue_ = now_ + FastPeriod;
    }
}

void SimulatedClock::startSlow() {
    if (!slow_) {
        slow_ = true;
        slowDue_ = now_ + SlowPeriod;
    }
}

HeadlessRunner::HeadlessRunner(ProgramState& ps, Io io) : ps_(ps), io_(std::move(io)) {
    if (io_.trace) {
        *io_.trace << traceHeader();
    }
}

void HeadlessRunner::note(const std::string& text) {
    if (io_.err) {
        *io_.err << text << "\n";
    }
}

bool HeadlessRunner::ended() const {
    return io_.terminated && io_.terminated();
}

void HeadlessRunner::checkWritten(std::ostream* out, const std::string& what) {
    if (out && !*out && !writeFailed_) {
        writeFailed_ = true;
        note("cannot write " + what + ": the run stops");
    }
}

bool HeadlessRunner::open() {
    form_ = std::make_unique<TForm1>(ps_, clock_);
    prepared_ = form_->FormCreate();
    return prepared_;
}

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
        if (ps_.channels && next > clock_.now()) {
            ps_.channels->advance(static_cast<double>(next - clock_.now()) / 1000.0);
        }
        clock_.setNow(next);
        bool stepped = false;
        // At equal instants the fast step runs first.
        if (clock_.fastRunning() && clock_.fastDue() == next) {
            {
                std::lock_guard<std::mutex> guard(ps_.lock);
                MMTimer1Timer(ps_);
            }
            if (clock_.idleInstalled()) {
                if (io_.idle) {
                    io_.idle(ps_);
                } else if (form_) {
                    AppIdle(ps_, ps_.video, form_->FrameBitmap); // takes the lock to present
                }
            }
            clock_.fastDone();
            stepped = true;
        }
        if (clock_.slowRunning() && clock_.slowDue() == next) {
            {
                std::lock_guard<std::mutex> guard(ps_.lock);
                Timer1Timer(ps_);
                if (io_.trace) {
                    *io_.trace << traceRow(ps_, next);
                    checkWritten(io_.trace, "the trace");
                }
            }
            clock_.slowDone();
            stepped = true;
        }
        if (!stepped && next == end) {
            return;
        }
    }
}

bool HeadlessRunner::execute(const ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    if (ended() || writeFailed_) {
        return false;
    }
    bool windowOpen = form_ && !form_->closed();
    auto needsWindow = [&] {
        if (!windowOpen) {
            note("line " + std::to_string(cmd.line) + ": the driving window is closed");
        }
        return windowOpen;
    };
    switch (cmd.kind) {
    case Kind::Start:
        if (needsWindow()) {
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
            }
        }
        break;
    case Kind::Run:
        runFor(cmd.millis);
        break;
    case Kind::State: {
        std::string line;
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            line = stateSnapshotJson(ps_);
        }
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
    case Kind::Screenshot:
        if (!io_.screenshot) {
            note("line " + std::to_string(cmd.line) +
                 ": screenshots need the window painter, which this build lacks");
        } else {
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
    if (!ended() && form_ && !form_->closed()) {
        form_->CloseQuery();
    }
    // Buffered trace rows meet a full disk only here.
    if (io_.trace) {
        io_.trace->flush();
        checkWritten(io_.trace, "the trace");
    }
    if (ended()) {
        return ExitEnded;
    }
    if (writeFailed_) {
        return ExitWriteFailed;
    }
    return prepared_ ? ExitDone : ExitLoadFailed;
}

} // namespace evo
