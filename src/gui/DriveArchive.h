#pragma once

#include <QFile>
#include <QString>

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
// stay for the next.
class DriveArchive {
public:
    // The folder "drives" in the user's data folder (QStandardPaths::AppDataLocation).
    static QString defaultFolder();
    DriveArchive(const QString& folder, int keep);

    QString folder() const { return folder_; }
    int keep() const { return keep_; }

    // Lines written by the drives of this run that have ended.
    std::vector<std::string>& history() { return history_; }
    int nextDriveNumber() { return ++drives_; }
    // Deletes the oldest drive files (and their reports) beyond `keep`.
    void prune() const;

private:
    QString folder_;
    int keep_ = 20;
    std::vector<std::string> history_;
    int drives_ = 0;
};

// One drive being recorded. begin() before the driving window's preparation; it puts the
// recorder, the drive log and the recording sound channels into the program state. end()
// after its closing takes them out again, and removes the file of a drive never started (its
// lines stay in the run's history: its preparation set values that later drives start from).
class DriveRecording {
public:
    DriveRecording(ProgramState& ps, DriveArchive& archive);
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
    void writeLine(std::string_view line);

    ProgramState& ps_;
    DriveArchive& archive_;
    QString path_;
    QFile file_;
    std::vector<std::string> lines_; // this drive's lines, for the run's later drives
    DriveRecorder recorder_;
    DriveLog log_;
    std::unique_ptr<RecordingChannels> channels_;
    class SoundChannels* real_ = nullptr;
    bool begun_ = false;
    bool ended_ = false;
    bool kept_ = false;
};

} // namespace evo
