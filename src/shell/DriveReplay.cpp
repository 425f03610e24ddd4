/*
 * Replays recorded drives step by step on a simulated clock, so a run follows the record's order
 * instead of real time. For each drive, run() walks the recorded items and tokens() turns their
 * strings into fast steps and presentations. Each fast step pushes the frame it published into a
 * ring, from which later presentations pick theirs. The two step counters drive the clock and must
 * match the counts stored with each input, otherwise the replay stops with an error.
 */
#include "shell/DriveReplay.h"

#include <mutex>

#include "common/ProgramState.h"
#include "presentation/VideoDisplay.h"
#include "record/DriveRecorder.h"
#include "record/PlayingChannels.h"
#include "shell/HeadlessRunner.h"

namespace evo {

namespace {

class DriveReplay {
public:
    DriveReplay(ProgramState& ps, HeadlessRunner& runner, const RecordedDrive& drive)
        : ps_(ps), runner_(runner), drive_(drive) {}

    bool run(std::string& error);

private:
    bool tokens(const std::string& tokens);
    void fast();
    void present(std::int32_t frame);
    void advanceClock();

    ProgramState& ps_;
    HeadlessRunner& runner_;
    const RecordedDrive& drive_;
    DriveRecorder::FrameRing ring_;
    long long fast_ = 0;
    long long slow_ = 0;
};

// The clock follows whichever step kind is further ahead and never goes back. The channels advance
// by the same difference, so this must happen before setNow() replaces the old time.
void DriveReplay::advanceClock() {
    SimulatedClock& clock = runner_.clock();
    const long long now =
        std::max(fast_ * SimulatedClock::FastPeriod, slow_ * SimulatedClock::SlowPeriod);
    if (now > clock.now()) {
        if (ps_.channels) {
            ps_.channels->advance(static_cast<double>(now - clock.now()) / 1000.0);
        }
        clock.setNow(now);
    }
}

void DriveReplay::fast() {
    // Counted first, so the clock already stands at this step's time when the step runs.
    ++fast_;
    advanceClock();
    runner_.fastStep();
    std::lock_guard<std::mutex> guard(ps_.lock);
    ring_.push(ps_.train.DisplayFrame.load(std::memory_order_relaxed));
}

// The state of a presentation; the surface keeps its picture (nothing is decoded).
void DriveReplay::present(std::int32_t frame) {
    std::lock_guard<std::mutex> guard(ps_.lock);
    presentVideoFrame(ps_, frame, nullptr);
}

// An F is a fast step; any other character is a presentation, and a digit 1 to 9 after it is the
// ring index, 0 without one. "FFP2" runs two fast steps, then presents entry 2, or returns false
// if the ring holds fewer than three entries.
bool DriveReplay::tokens(const std::string& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == 'F') {
            fast();
            continue;
        }
        int k = 0;
        if (i + 1 < tokens.size() && tokens[i + 1] >= '1' && tokens[i + 1] <= '9') {
            k = tokens[++i] - '0';
        }
        if (k >= ring_.size) {
            return false;
        }
        present(ring_.frames[static_cast<std::size_t>(k)]);
    }
    return true;
}

bool DriveReplay::run(std::string& error) {
    {
        // Presentations may come before the first fast step, so the ring starts from the frame
        // already published.
        std::lock_guard<std::mutex> guard(ps_.lock);
        ring_.reset(ps_.train.DisplayFrame.load(std::memory_order_relaxed));
    }
    runner_.open();
    for (const RecordItem& item : drive_.items) {
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(item.line) + ": " + why;
            return false;
        };
        if (runner_.failed()) {
            return fail("the trace could not be written");
        }
        switch (item.kind) {
        case RecordItem::Kind::Group:
            // Each round ends with one slow step: count 3 with tokens "FF" gives six fast and
            // three slow steps.
            for (long long n = 0; n < item.count; ++n) {
                if (!tokens(item.tokens)) {
                    return fail("a presentation of a frame the steps did not publish");
                }
                ++slow_;
                advanceClock();
                runner_.slowStep();
            }
            break;
        case RecordItem::Kind::Partial:
            // Tokens without a closing slow step, so slow_ stays as it is.
            if (!tokens(item.tokens)) {
                return fail("a presentation of a frame the steps did not publish");
            }
            break;
        case RecordItem::Kind::Input: {
            // Both counts must match exactly, since an input applied at another step would change
            // the rest of the drive.
            if (item.fast != fast_ || item.slow != slow_) {
                return fail("the input was recorded after " + std::to_string(item.fast) +
                            " fast and " + std::to_string(item.slow) +
                            " slow steps, the replay is at " + std::to_string(fast_) + " and " +
                            std::to_string(slow_));
            }
            TForm1* form = runner_.form();
            const bool open = form && !form->closed();
            switch (item.input.kind) {
            case DriveInput::Kind::Start:
                if (open) {
                    // Called without ps_.lock, because start1Click() and CloseQuery() take it
                    // themselves and std::mutex is not recursive.
                    form->start1Click();
                }
                break;
            case DriveInput::Kind::Close:
                if (open) {
                    form->CloseQuery();
                }
                break;
            case DriveInput::Kind::Shown:
                // The recorded code is the frame number itself; the ring is not consulted.
                present(item.input.code);
                break;
            default:
                if (open) {
                    std::lock_guard<std::mutex> guard(ps_.lock);
                    applyDriveInput(ps_, item.input);
                    recordInput(ps_, item.input);
                }
                break;
            }
            break;
        }
        }
    }
    TForm1* form = runner_.form();
    // A record may end without a Close input; the form is then closed here.
    if (form && !form->closed()) {
        form->CloseQuery();
    }
    return true;
}

} // namespace

bool replayDriveRecord(ProgramState& ps, HeadlessRunner& runner, const DriveRecordFile& record,
                       const ReplayHooks& hooks, std::string& error) {
    SoundChannels* real = ps.channels;
    bool ok = true;
    for (std::size_t d = 0; d < record.drives.size() && ok; ++d) {
        const RecordedDrive& drive = record.drives[d];
        {
            std::lock_guard<std::mutex> guard(ps.lock);
            // Set before the drive runs, as TForm1's preparation builds its data file names from
            // this prefix.
            ps.train.TrainPrefix = drive.train;
        }
        if (hooks.beforeDrive) {
            hooks.beforeDrive(drive, d + 1 == record.drives.size());
        }
        if (real) {
            // The wrapper lives only in this block, so ps.channels must point back to the real
            // channels before it ends.
            ReplayChannels channels(*real, drive.ends);
            ps.channels = &channels;
            ok = DriveReplay(ps, runner, drive).run(error);
            ps.channels = real;
        } else {
            ok = DriveReplay(ps, runner, drive).run(error);
        }
    }
    return ok;
}

} // namespace evo
