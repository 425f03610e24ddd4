#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "gui/driving/QtStepTimers.h"
#include "record/DriveRecordFile.h"

namespace evo {

struct ProgramState;
class DrivingWindow;

// The step timers of a driving window that plays a recorded drive: "Start" and the closing
// switch them as usual, but the steps themselves come from the record (ReplayPlayer); the idle
// display runs as in any drive.
class ReplayStepTimers : public QtStepTimers {
public:
    using QtStepTimers::QtStepTimers;
    void startFast() override { fast_ = true; }
    void stopFast() override { fast_ = false; }
    bool fastRunning() const override { return fast_; }
    void startSlow() override { slow_ = true; }
    void stopSlow() override { slow_ = false; }
    bool slowRunning() const override { return slow_; }

private:
    bool fast_ = false;
    bool slow_ = false;
};

// Plays a recorded drive in a driving window at real time: the fast steps one per 33 ms of
// real time, the slow steps and the inputs in their recorded order between them. The window
// shows it as it would a drive; the video display presents on its own. When the record ends
// the window closes (as the recorded drive did, or at its last record).
class ReplayPlayer : public QObject {
    Q_OBJECT
public:
    ReplayPlayer(ProgramState& ps, DrivingWindow& window, RecordedDrive drive);

    void start();
    void stop();
    bool finished() const { return finished_; }
    // The viewer's pause: no step plays and the sounds hold until it ends. A pause recorded in
    // the drive holds the replay as long as it held the drive.
    void hold(bool held);
    bool holding() const { return viewerHeld_ || recordedPause_; }

private:
    void tick();
    void updateHold(bool wasHolding);
    // Real time of the replay since the recorded Start, without its pauses.
    qint64 playedMillis() const;
    // Runs the next action; false when it is a fast step that is not due yet.
    bool step(long long dueFast);

    ProgramState& ps_;
    DrivingWindow& window_;
    RecordedDrive drive_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool started_ = false; // the recorded Start has run: real time counts from it
    std::size_t item_ = 0;
    long long repeat_ = 0;
    std::size_t token_ = 0;
    long long fast_ = 0;
    bool finished_ = false;
    bool viewerHeld_ = false;
    bool recordedPause_ = false;
    qint64 recordedPauseEnds_ = 0; // clock_ time at which the recorded pause ends
    qint64 pausedMillis_ = 0;      // of pauses that ended
    qint64 pausedSince_ = -1;      // clock_ time of the pause now, -1 none
};

} // namespace evo
