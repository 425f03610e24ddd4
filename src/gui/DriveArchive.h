#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "record/DriveLog.h"
#include "record/DriveRecordFile.h"
#include "record/DriveRecorder.h"
#include "record/PlayingChannels.h"

namespace evo {

struct ProgramState;

// The recorded drives of the window program: one file per drive in the user's data folder
// (QStandardPaths::AppDataLocation, "drives"), the newest `keep` kept. A file holds the
// earlier drives of the same program run before its own, because values left by one drive
// stay for the next; those lines wait in a temporary file, not in memory. Every record stays
// within the size that a replay reads: a drive that reaches it is recorded up to there.
class DriveArchive {
public:
    // The folder "drives" in the user's data folder (QStandardPaths::AppDataLocation).
    static QString defaultFolder();
    DriveArchive(const QString& folder, int keep);

    QString folder() const { return folder_; }
    int keep() const { return keep_; }

    // Appends a line of the drive being recorded to the run's history.
    void addHistory(std::string_view line);
    // Writes the run's history (the drives before the one being recorded) to `to`; false when
    // a write failed.
    bool copyHistory(QFile& to);
    qint64 historyBytes() const { return historyBytes_; }
    int nextDriveNumber() { return ++drives_; }
    // Deletes the oldest of the program's own drive records (and their reports) beyond
    // `keep`, by the time in their names (driveRecordsToPrune); `current`, the record being
    // written, counts as the newest and is never deleted. Nor is a record that a drive of any
    // program still writes: it holds an advisory lock that pruning takes first, without
    // waiting. Other files are left alone.
    void prune(const QString& current = QString()) const;

private:
    QString folder_;
    int keep_ = 20;
    QTemporaryFile history_;
    qint64 historyBytes_ = 0;
    int drives_ = 0;
};

// The largest record the program writes: a replay reads records up to MaxDriveRecordBytes,
// and the header (the scenario folder's path) takes the rest.
constexpr qint64 MaxWrittenRecordBytes = static_cast<qint64>(MaxDriveRecordBytes) - (16 << 10);

// One drive being recorded. begin() before the driving window's preparation; it puts the
// recorder, the drive log and the recording sound channels into the program state. end()
// after its closing takes them out again, and removes the file of a drive never started (its
// lines stay in the run's history: its preparation set values that later drives start from).
class DriveRecording {
public:
    // Without `ownFile` (the replay of a recorded drive) the drive gets no file and no report
    // and counts toward none of the drives kept; its lines still go to the run's history,
    // because the drives after it start from the values it left.
    DriveRecording(ProgramState& ps, DriveArchive& archive, bool ownFile = true);
    ~DriveRecording();
    DriveRecording(const DriveRecording&) = delete;
    DriveRecording& operator=(const DriveRecording&) = delete;

    void begin();
    void end();

    QString path() const { return path_; }
    const DriveLog& log() const { return log_; }
    bool ended() const { return ended_; }
    // Ended and kept: a drive that never started leaves no file, so it pushes no real drive
    // out of the ones kept, and has no report.
    bool kept() const { return ended_ && kept_; }

private:
    void beginRecorder(int number);
    void writeLine(std::string_view line);

    ProgramState& ps_;
    DriveArchive& archive_;
    QString path_;
    QFile file_;
    qint64 written_ = 0;
    bool full_ = false; // the record reached its size or a write failed: nothing more is written
    bool ownFile_ = true;
    DriveRecorder recorder_;
    DriveLog log_;
    std::unique_ptr<RecordingChannels> channels_;
    class SoundChannels* real_ = nullptr;
    bool begun_ = false;
    bool ended_ = false;
    bool kept_ = false;
};

} // namespace evo
