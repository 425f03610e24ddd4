/*
 * Plays a recorded drive by walking through its items from a short timer. Each tick works out how
 * many fast steps real time has made due, and step() then performs one action at a time until the
 * next fast step is not due yet, a recorded pause begins or the record ends. Slow steps and inputs
 * have no time of their own: they run as soon as the fast steps recorded before them have run.
 * Pauses of the viewer and of the record are merged into one hold, whose length is taken out of
 * the replay's clock.
 */
#include "gui/driving/ReplayPlayer.h"

#include <mutex>

#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "gui/driving/DrivingWindow.h"
#include "record/DriveRecorder.h"

namespace evo {

namespace {

constexpr double FastMillis = 33.0;

} // namespace

ReplayPlayer::ReplayPlayer(ProgramState& ps, DrivingWindow& window, RecordedDrive drive)
    : ps_(ps), window_(window), drive_(std::move(drive)) {
    timer_.setTimerType(Qt::PreciseTimer);
    // Much shorter than the 33 ms of a fast step, so a due step is found within about 5 ms when
    // the window thread is free.
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ReplayPlayer::tick);
}

void ReplayPlayer::start() {
    timer_.start();
}

void ReplayPlayer::stop() {
    timer_.stop();
    finished_ = true; // stopped for good: what is left of the record is not played
}

// With the clock at 10000, 2000 ms of ended pauses and a pause open since 9000, the result is
// 10000 - 2000 - 1000 = 7000, and it stays there until that pause ends.
qint64 ReplayPlayer::playedMillis() const {
    const qint64 now = clock_.elapsed();
    return now - pausedMillis_ - (pausedSince_ >= 0 ? now - pausedSince_ : 0);
}

void ReplayPlayer::hold(bool held) {
    const bool was = holding();
    viewerHeld_ = held;
    updateHold(was);
}

// The pause's real time is left out of the replay's clock; the sounds hold with it.
void ReplayPlayer::updateHold(bool wasHolding) {
    // Only a change of the combined state counts, so overlapping pauses are not subtracted twice.
    // If the record pauses from 10000 to 14000 and the viewer from 12000 to 15000, pausedMillis_
    // grows once, by 5000.
    const bool now = holding();
    if (now == wasHolding) {
        return;
    }
    if (started_) {
        if (now) {
            pausedSince_ = clock_.elapsed();
        } else if (pausedSince_ >= 0) {
            pausedMillis_ += clock_.elapsed() - pausedSince_;
            pausedSince_ = -1;
        }
    }
    window_.holdSounds(now);
}

void ReplayPlayer::tick() {
    if (finished_) {
        timer_.stop();
        return;
    }
    // Tested before holding(), so a recorded pause runs out on the clock even while the viewer
    // holds the replay.
    if (recordedPause_ && clock_.elapsed() >= recordedPauseEnds_) {
        const bool was = holding();
        recordedPause_ = false;
        updateHold(was);
    }
    if (holding()) {
        return;
    }
    // The division is cut to whole steps: 7000 ms give 212, so the fast steps numbered 0 to 211
    // may run. Before the recorded Start none is due.
    const long long dueFast = started_ ? static_cast<long long>(playedMillis() / FastMillis) : 0;
    // Bounded work per tick keeps the window responsive if the machine falls behind.
    for (int n = 0; n < 64 && !finished_; ++n) {
        if (!step(dueFast)) {
            break;
        }
    }
    if (finished_) {
        timer_.stop();
        window_.close(); // a record cut off before its closing ends here
    }
}

bool ReplayPlayer::step(long long dueFast) {
    if (item_ >= drive_.items.size()) {
        finished_ = true;
        return false;
    }
    const RecordItem& item = drive_.items[item_];
    auto nextItem = [&] {
        ++item_;
        repeat_ = 0;
        token_ = 0;
    };
    if (item.kind == RecordItem::Kind::Input) {
        const DriveInput& in = item.input;
        // Moves on first, so the search for the Resume below starts after the Pause; `in` still
        // refers to the item just left.
        nextItem();
        switch (in.kind) {
        case DriveInput::Kind::Start:
            window_.start1Click();
            if (!started_) {
                started_ = true;
                clock_.start();
            }
            break;
        case DriveInput::Kind::Close:
            finished_ = true;
            return false;
        case DriveInput::Kind::Shown: // the display presents on its own
            break;
        case DriveInput::Kind::Pause: {
            // As long as the recorded pause lasted: the milliseconds its end records.
            qint64 length = 0;
            for (std::size_t i = item_; i < drive_.items.size(); ++i) {
                const RecordItem& later = drive_.items[i];
                if (later.kind == RecordItem::Kind::Input &&
                    later.input.kind == DriveInput::Kind::Resume) {
                    length = later.input.code;
                    break;
                }
            }
            // A pause without a recorded length, or before Start, is passed over.
            if (started_ && length > 0) {
                const bool was = holding();
                recordedPause_ = true;
                recordedPauseEnds_ = clock_.elapsed() + length;
                updateHold(was);
                return false;
            }
            break;
        }
        case DriveInput::Kind::Resume:
            break;
        default: {
            {
                std::lock_guard<std::mutex> guard(ps_.lock);
                applyDriveInput(ps_, in);
                recordInput(ps_, in);
            }
            window_.refresh();
            break;
        }
        }
        return true;
    }
    // A group: its tokens, then (for "g") one slow step, `count` times.
    if (token_ < item.tokens.size()) {
        const char c = item.tokens[token_];
        if (c == 'F') {
            // token_ stays where it is, so a later tick tries the same fast step again.
            if (fast_ >= dueFast) {
                return false;
            }
            ++token_;
            ++fast_;
            std::lock_guard<std::mutex> guard(ps_.lock);
            MMTimer1Timer(ps_);
            recordFastStep(ps_);
        } else {
            ++token_; // a presentation: the display presents on its own
            if (token_ < item.tokens.size() && item.tokens[token_] >= '1' &&
                item.tokens[token_] <= '9') {
                ++token_;
            }
        }
        return true;
    }
    // A group with tokens "FF" and count 3 plays fast, fast, slow three times: six fast steps,
    // about 198 ms, and three slow ones. Setting token_ back to 0 starts the next round.
    if (item.kind == RecordItem::Kind::Group) {
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            Timer1Timer(ps_);
            recordSlowStep(ps_);
        }
        window_.refresh();
        ++repeat_;
        token_ = 0;
        if (repeat_ < item.count) {
            return true;
        }
    }
    nextItem();
    return true;
}

} // namespace evo
