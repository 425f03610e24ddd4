/*
 * Writes a running drive to a sink as record lines. Fast steps and presented frames collect as
 * tokens, a slow step closes the group, and equal groups in a row are counted into one "g" line.
 * An input first writes out what was collected, so steps and inputs keep their order; one that
 * only resets is held back, as the next may replace it. Inputs, sound ends and views count only
 * between beginDrive and endDrive.
 */
#include "record/DriveRecorder.h"

#include "common/ProgramState.h"
#include "controls/Serial.h"
#include "record/DriveLog.h"

namespace evo {

// Index 0 is the newest frame, and a repeat of it is not stored again: 7, 7, 8 leaves 8 then 7.
void DriveRecorder::FrameRing::push(std::int32_t frame) {
    if (size > 0 && frames[0] == frame) {
        return;
    }
    // Runs from the back so that a value is moved before it is overwritten; in a full ring the
    // oldest drops out.
    for (int i = static_cast<int>(frames.size()) - 1; i > 0; --i) {
        frames[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(i - 1)];
    }
    frames[0] = frame;
    size = std::min<int>(size + 1, static_cast<int>(frames.size()));
}

int DriveRecorder::FrameRing::find(std::int32_t frame) const {
    for (int i = 0; i < size; ++i) {
        if (frames[static_cast<std::size_t>(i)] == frame) {
            return i;
        }
    }
    return -1;
}

DriveRecorder::DriveRecorder(Sink sink) : sink_(std::move(sink)) {
    pending_.reserve(GroupReserve);
    runGroup_.reserve(GroupReserve);
}

void DriveRecorder::flushHeld() {
    if (!held_.empty()) {
        if (sink_) {
            sink_(held_);
        }
        held_.clear();
    }
}

// The held input came earlier than this line, so it has to go out first.
void DriveRecorder::write(std::string_view line) {
    flushHeld();
    if (sink_) {
        sink_(line);
    }
}

void DriveRecorder::beginDrive(const ProgramState& ps, int number) {
    fast_ = 0;
    slow_ = 0;
    pending_.clear();
    runGroup_.clear();
    runCount_ = 0;
    // Must be emptied before the write below, which would otherwise put the old input into the new
    // drive.
    held_.clear();
    view_.clear();
    ring_.reset(ps.train.DisplayFrame.load(std::memory_order_relaxed));
    open_ = true;
    write("drive " + std::to_string(number) + " " + ps.train.TrainPrefix);
}

void DriveRecorder::fastStep(const ProgramState& ps) {
    ++fast_;
    pending_ += 'F';
    ring_.push(ps.train.DisplayFrame.load(std::memory_order_relaxed));
}

void DriveRecorder::present(const ProgramState& ps, std::int32_t frame) {
    const int k = ring_.find(frame);
    // A frame the ring no longer holds has no token, so it is written as a "shown" input with its
    // number.
    if (k < 0) {
        DriveInput shown;
        shown.kind = DriveInput::Kind::Shown;
        shown.code = frame;
        input(shown);
        return;
    }
    pending_ += 'P';
    if (k > 0) {
        // One digit is enough only while the index stays at 9 or below.
        pending_ += static_cast<char>('0' + k);
    }
}

void DriveRecorder::slowStep() {
    ++slow_;
    // Three slow steps that each follow "FFFF" become "g 3 FFFF". The count tells a run of empty
    // groups from no run at all.
    if (runCount_ > 0 && pending_ == runGroup_) {
        ++runCount_;
    } else {
        flushRun();
        runGroup_ = pending_;
        runCount_ = 1;
    }
    pending_.clear();
}

void DriveRecorder::flushRun() {
    if (runCount_ > 0) {
        write("g " + std::to_string(runCount_) + " " + (runGroup_.empty() ? "-" : runGroup_));
    }
    runCount_ = 0;
    runGroup_.clear();
}

void DriveRecorder::flushPending() {
    // The counted groups ended before the pending tokens began, so they are written first.
    flushRun();
    if (!pending_.empty()) {
        write("p " + pending_);
        pending_.clear();
    }
}

void DriveRecorder::input(const DriveInput& in, bool onlyResets) {
    if (!open_) {
        return;
    }
    std::string line =
        "i " + std::to_string(fast_) + " " + std::to_string(slow_) + " " + formatDriveInput(in);
    if (onlyResets && !held_.empty() && pending_.empty() && heldFast_ == fast_ &&
        heldSlow_ == slow_) {
        // Nothing ran since the held one: this input alone leaves the same state.
        held_ = std::move(line);
        return;
    }
    flushPending();
    if (onlyResets) {
        // Needed when flushPending had nothing to write and so did not push out the earlier held
        // line.
        flushHeld();
        held_ = std::move(line);
        heldFast_ = fast_;
        heldSlow_ = slow_;
        return;
    }
    write(line);
}

void DriveRecorder::soundEnded(int channel, long long play, long long answers) {
    if (open_) {
        // Steps need not be flushed first, because the line carries its own play and answer
        // counts.
        write("e " + std::to_string(channel) + " " + std::to_string(play) + " " +
              std::to_string(answers));
    }
}

void DriveRecorder::view(const std::string& words) {
    if (!open_ || words == view_) {
        return;
    }
    view_ = words;
    if (sink_) {
        sink_("view " + words); // not write(): a run being counted goes on across it
    }
}

void DriveRecorder::endDrive() {
    if (!open_) {
        return;
    }
    flushPending();
    // This write also brings out an input that is still held.
    write("end");
    open_ = false;
}

void recordFastStep(ProgramState& ps) {
    if (ps.recorder) {
        ps.recorder->fastStep(ps);
    }
}

void recordSlowStep(ProgramState& ps) {
    if (ps.recorder) {
        ps.recorder->slowStep();
    }
    if (ps.driveLog) {
        ps.driveLog->sample(ps);
    }
}

void recordPresent(ProgramState& ps, std::int32_t frame) {
    if (ps.recorder) {
        ps.recorder->present(ps, frame);
    }
}

void recordInput(ProgramState& ps, const DriveInput& input) {
    if (input.kind == DriveInput::Kind::Serial && input.text.empty()) {
        return; // an empty chunk is ignored, and a record line holds none
    }
    if (ps.recorder) {
        // A serial chunk that serialChunkActs finds without action is passed as one that only
        // resets, so a series of them with no step between takes one line.
        ps.recorder->input(input, input.kind == DriveInput::Kind::Serial &&
                                      !serialChunkActs(ps, input.text));
    }
    if (ps.driveLog) {
        ps.driveLog->input(ps, input);
    }
}

} // namespace evo
