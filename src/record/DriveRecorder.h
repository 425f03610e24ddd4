#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "record/DriveInput.h"

namespace evo {

struct ProgramState;

// Writes a drive as it happens, one text line per record (the format is in DriveRecordFile.h):
// the inputs with the fast and slow step counts at which they took effect, and the order in
// which the steps and the video display's presentations ran, run-length encoded by slow step.
// Every call is made with ps.lock held, so the order of the records is the order in which
// they changed the train state. fastStep() runs on the fast-step thread and only appends to
// a buffer reserved beforehand; every other call may write lines, so they run on the window
// thread (or the headless runner's).
class DriveRecorder {
public:
    using Sink = std::function<void(std::string_view line)>;
    // Fast steps and presentations a slow-step group holds without allocating.
    static constexpr std::size_t GroupReserve = 4096;

    explicit DriveRecorder(Sink sink);

    // Starts a drive: "drive N TRAIN" with the train prefix; the counts restart at 0.
    void beginDrive(const ProgramState& ps, int number);
    void fastStep(const ProgramState& ps);
    void slowStep();
    // The video display presented `frame`.
    void present(const ProgramState& ps, std::int32_t frame);
    // `onlyResets`: the input changes nothing that a later input of the same kind at the same
    // step counts would not set again (a serial chunk without a code). Such inputs in a row,
    // with no step between them, are written as the last one alone.
    void input(const DriveInput& in, bool onlyResets = false);
    // Play number `play` of `channel` was found ended after `answers` queries that found it
    // playing.
    void soundEnded(int channel, long long play, long long answers);
    // How the window shows the drive from now on: a "view" line when it differs from the last
    // one written. It changes no step nor input, so it is written at once, in no group.
    void view(const std::string& words);
    // Writes what is pending and "end".
    void endDrive();

    long long fastCount() const { return fast_; }
    long long slowCount() const { return slow_; }

    // The same lag ring the replay keeps: the last distinct DisplayFrame values after fast
    // steps, newest first. A presented frame found at place k is written "P" (k 0) or "Pk".
    struct FrameRing {
        std::array<std::int32_t, 10> frames{};
        int size = 0;
        void reset(std::int32_t frame) {
            frames[0] = frame;
            size = 1;
        }
        void push(std::int32_t frame);
        int find(std::int32_t frame) const; // -1 when not held
    };

private:
    void flushRun();
    void flushPending();
    void flushHeld();
    void write(std::string_view line);

    Sink sink_;
    long long fast_ = 0;
    long long slow_ = 0;
    std::string pending_; // tokens since the last slow step
    std::string runGroup_;
    long long runCount_ = 0;
    FrameRing ring_;
    std::string held_; // the last input that only resets, not written yet
    std::string view_; // the last view written in this drive
    long long heldFast_ = -1;
    long long heldSlow_ = -1;
    bool open_ = false;
};

// Entry points for every front-end; each does nothing when ps.recorder is null. The caller
// holds ps.lock.
void recordFastStep(ProgramState& ps);
void recordSlowStep(ProgramState& ps);
void recordPresent(ProgramState& ps, std::int32_t frame);
void recordInput(ProgramState& ps, const DriveInput& input);

} // namespace evo
