#include "gui/DriveArchive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ProgramState.h"
#include "record/DriveArchiveNames.h"

namespace evo {

namespace {

constexpr const char* DriveSuffix = DriveRecordSuffix;

// A record being written holds an advisory lock (flock) on its open file until it is closed;
// pruning takes the same lock without waiting before it deletes a record. Locks of flock
// belong to the open file, so another instance of the program, and another archive of this
// one, sees a record being written as locked.
// False only when another open file holds the lock (a file system without such locks locks
// nothing and takes nothing).
bool lockOpenFile(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Whether `fd` is still the file at `path` (nobody deleted or replaced it since it was made).
bool stillNamed(int fd, const QString& path) {
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

QString DriveArchive::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/drives");
}

// At least one record is kept, even for a zero or negative setting. The history file comes into
// being only when addHistory() first opens it.
DriveArchive::DriveArchive(const QString& folder, int keep)
    : folder_(folder), keep_(std::max(1, keep)),
      history_(QDir::tempPath() + QStringLiteral("/evoruvozu-history-XXXXXX")) {}

void DriveArchive::addHistory(std::string_view line) {
    if (!history_.isOpen()) {
        if (!history_.open()) {
            return;
        }
        // Only this open file holds the history: its name goes at once, so that a program
        // that is killed leaves nothing behind in the temporary folder.
        history_.setAutoRemove(false);
        ::unlink(QFile::encodeName(history_.fileName()).constData());
    }
    if (historyBytes_ + static_cast<qint64>(line.size()) + 1 > MaxWrittenRecordBytes) {
        return;
    }
    history_.write(line.data(), static_cast<qint64>(line.size()));
    history_.write("\n", 1);
    historyBytes_ += static_cast<qint64>(line.size()) + 1;
}

bool DriveArchive::copyHistory(QFile& to) {
    if (!history_.isOpen() || historyBytes_ == 0) {
        return true;
    }
    // Read through the open file (it has no name any more), then go on writing at its end.
    if (!history_.seek(0)) {
        return false;
    }
    QByteArray block;
    qint64 left = historyBytes_;
    bool copied = true;
    while (left > 0) {
        block = history_.read(std::min<qint64>(left, 1 << 20));
        if (block.isEmpty() || to.write(block) != block.size()) {
            copied = false;
            break;
        }
        left -= block.size();
    }
    return history_.seek(historyBytes_) && copied;
}

void DriveArchive::prune(const QString& current) const {
    QDir dir(folder_);
    const QString currentName = current.isEmpty() ? QString() : QFileInfo(current).fileName();
    std::vector<std::string> names;
    for (const QString& name :
         dir.entryList({QStringLiteral("*") + DriveSuffix}, QDir::Files | QDir::Hidden)) {
        names.push_back(QFile::encodeName(name).toStdString());
    }
    for (const std::string& record :
         driveRecordsToPrune(names, QFile::encodeName(currentName).toStdString(), keep_)) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(record));
        // A record that another drive still writes (in this program or another) stays; so
        // does one that cannot be opened to take its lock.
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        if (!lockOpenFile(fd)) {
            ::close(fd);
            continue;
        }
        QString base = name;
        base.chop(static_cast<qsizetype>(std::char_traits<char>::length(DriveSuffix)));
        for (const QString& file :
             {name, base + QStringLiteral(".png"), base + QStringLiteral(".csv")}) {
            dir.remove(file);
        }
        ::close(fd);
    }
}

DriveRecording::DriveRecording(ProgramState& ps, DriveArchive& archive, bool ownFile)
    : ps_(ps), archive_(archive), ownFile_(ownFile),
      recorder_([this](std::string_view line) { writeLine(line); }) {}

// Ending here keeps the program state from pointing at members that are about to vanish.
DriveRecording::~DriveRecording() {
    end();
}

void DriveRecording::writeLine(std::string_view line) {
    const qint64 size = static_cast<qint64>(line.size()) + 1;
    // The size includes the newline. Once full_ is set it stays set, so a shorter later line
    // cannot slip in after a gap.
    if (full_ || written_ + size > MaxWrittenRecordBytes) {
        // A record the replay can read: the drive up to here.
        full_ = true;
        return;
    }
    // Goes first and does not depend on the file: later drives still get these lines when this
    // record could not be opened.
    archive_.addHistory(line);
    if (file_.isOpen()) {
        // A crash keeps every record written so far; a failed write (a full disk) ends the
        // record at its last whole line.
        if (file_.write(line.data(), size - 1) != size - 1 || file_.write("\n", 1) != 1 ||
            !file_.flush()) {
            full_ = true;
            return;
        }
        written_ += size;
    }
}

void DriveRecording::begin() {
    if (begun_) {
        return;
    }
    begun_ = true;
    const int number = archive_.nextDriveNumber();
    if (number > MaxRecordedDrives) {
        return; // a record of this run could not be replayed any more: none is written
    }
    std::string train;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        train = ps_.train.TrainPrefix;
    }
    if (!ownFile_) {
        beginRecorder(number);
        return;
    }
    QDir().mkpath(archive_.folder());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Names sort by time; a train prefix keeps only its letters and digits.
    QString safeTrain;
    for (const QChar c : QString::fromStdString(train)) {
        safeTrain += c.isLetterOrNumber() ? c : QChar('_');
    }
    const QString base = archive_.folder() + QStringLiteral("/") +
                         now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz")) +
                         QStringLiteral("_") + safeTrain;
    // A name taken already (two drives in one millisecond) gets a number: no file is
    // overwritten.
    for (int n = 1; n <= 100; ++n) {
        path_ = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + DriveSuffix;
        file_.setFileName(path_);
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Locked for as long as it is written. Another program's pruning may have taken
            // the new file before the lock: then it is made again.
            if (lockOpenFile(file_.handle()) && stillNamed(file_.handle(), path_)) {
                break;
            }
            file_.close();
            continue;
        }
        if (file_.error() != QFileDevice::OpenError || !QFileInfo::exists(path_)) {
            break;
        }
    }
    if (file_.isOpen()) {
        const std::string header = std::string(DriveRecordMagicText) + "\nprogram " +
                                   QCoreApplication::applicationName().toStdString() +
                                   "\nstarted " + now.toString(Qt::ISODate).toStdString() +
                                   "\ndata " + ps_.dataDir + "\n";
        written_ = static_cast<qint64>(header.size());
        if (file_.write(header.data(), written_) != written_ || !archive_.copyHistory(file_) ||
            !file_.flush()) {
            full_ = true;
        }
        written_ += archive_.historyBytes();
    }
    beginRecorder(number);
}

void DriveRecording::beginRecorder(int number) {
    std::lock_guard<std::mutex> guard(ps_.lock);
    real_ = ps_.channels;
    if (real_) {
        channels_ = std::make_unique<RecordingChannels>(
            *real_, [this](int channel, long long play, long long answers) {
                recorder_.soundEnded(channel, play, answers);
            });
        ps_.channels = channels_.get();
    }
    recorder_.beginDrive(ps_, number);
    ps_.recorder = &recorder_;
    ps_.driveLog = &log_;
}

void DriveRecording::end() {
    if (!begun_ || ended_) {
        return;
    }
    ended_ = true;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        kept_ = log_.started();
        recorder_.endDrive();
        if (ps_.recorder == &recorder_) {
            ps_.recorder = nullptr;
        }
        if (ps_.driveLog == &log_) {
            ps_.driveLog = nullptr;
        }
        if (channels_ && ps_.channels == channels_.get()) {
            ps_.channels = real_;
        }
    }
    file_.close();
    if (!ownFile_) {
        kept_ = false;
    } else if (kept_) {
        archive_.prune(path_);
    } else {
        QFile::remove(path_);
    }
}

} // namespace evo
