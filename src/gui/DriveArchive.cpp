#include "gui/DriveArchive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <mutex>

#include "common/ProgramState.h"

namespace evo {

namespace {

constexpr const char* DriveSuffix = ".drive";

} // namespace

QString DriveArchive::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/drives");
}

DriveArchive::DriveArchive(const QString& folder, int keep)
    : folder_(folder), keep_(std::max(1, keep)) {}

void DriveArchive::prune() const {
    QDir dir(folder_);
    const QStringList drives = dir.entryList({QStringLiteral("*") + DriveSuffix}, QDir::Files,
                                             QDir::Name | QDir::Reversed);
    for (qsizetype i = keep_; i < drives.size(); ++i) {
        QString base = drives[i];
        base.chop(static_cast<qsizetype>(std::char_traits<char>::length(DriveSuffix)));
        for (const QString& name :
             {drives[i], base + QStringLiteral(".png"), base + QStringLiteral(".csv")}) {
            dir.remove(name);
        }
    }
}

DriveRecording::DriveRecording(ProgramState& ps, DriveArchive& archive)
    : ps_(ps), archive_(archive), recorder_([this](std::string_view line) { writeLine(line); }) {}

DriveRecording::~DriveRecording() {
    end();
}

void DriveRecording::writeLine(std::string_view line) {
    lines_.emplace_back(line);
    if (file_.isOpen()) {
        file_.write(line.data(), static_cast<qint64>(line.size()));
        file_.write("\n", 1);
        file_.flush(); // a crash keeps every record written so far
    }
}

void DriveRecording::begin() {
    if (begun_) {
        return;
    }
    begun_ = true;
    const int number = archive_.nextDriveNumber();
    std::string train;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        train = ps_.train.TrainPrefix;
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
    path_ = base + QStringLiteral(".drive");
    file_.setFileName(path_);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const std::string header = std::string(DriveRecordMagicText) + "\nprogram " +
                                   QCoreApplication::applicationName().toStdString() +
                                   "\nstarted " + now.toString(Qt::ISODate).toStdString() +
                                   "\ndata " + ps_.dataDir + "\n";
        file_.write(header.data(), static_cast<qint64>(header.size()));
        for (const std::string& line : archive_.history()) {
            file_.write(line.data(), static_cast<qint64>(line.size()));
            file_.write("\n", 1);
        }
        file_.flush();
    }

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
    if (kept_) {
        archive_.prune();
    } else {
        QFile::remove(path_);
    }
    for (std::string& line : lines_) {
        archive_.history().push_back(std::move(line));
    }
    lines_.clear();
}

} // namespace evo
