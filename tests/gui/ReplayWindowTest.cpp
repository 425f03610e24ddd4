#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "audio/SimulatedChannels.h"
#include "gui/DesktopSettings.h"
#include "gui/DriveArchive.h"
#include "gui/GuiFixture.h"
#include "gui/driving/ReplayPlayer.h"
#include "gui/title/TitleWindow.h"
#include "record/DriveInput.h"
#include "record/DriveRecorder.h"
#include "shell/HeadlessSnapshot.h"
#include "support/ReplayRun.h"

namespace evo {

namespace {

class ReplayWindowTest : public GuiFixture {
protected:
    QTemporaryDir drives;

    // Drives train 789 in the window program for a little over a second, keys in between;
    // returns the record's text and the final state line.
    std::pair<std::string, std::string> recordDrive() {
        DriveArchive archive(drives.path(), 20);
        ps->train.TrainPrefix = "789";
        std::string path;
        {
            DrivingWindow window(*ps, host, nullptr, nullptr, &archive);
            path = window.recording()->path().toStdString();
            window.show();
            window.start1Click();
            for (const char* k : {",", ",", ",", "z", "z", "z"}) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(k));
                QApplication::sendEvent(&window, &press);
                pump(90);
            }
            pump(500);
            window.close();
        }
        std::lock_guard<std::mutex> guard(ps->lock);
        return {readWholeFile(path), stateSnapshotJson(*ps)};
    }
};

// A recorded drive plays in a driving window of its own at real time and ends in the state
// the recorded drive had; the driver's keys change nothing meanwhile.
TEST_F(ReplayWindowTest, PlaysARecordedDriveAtRealTime) {
    const auto [text, live] = recordDrive();
    DriveRecordFile record;
    std::string error;
    ASSERT_TRUE(parseDriveRecord(text, record, error)) << error;
    long long fastSteps = 0;
    for (const RecordItem& item : record.drives.back().items) {
        for (char c : item.tokens) {
            fastSteps += c == 'F' ? item.count : 0;
        }
    }
    ASSERT_GT(fastSteps, 20);

    ProgramState fresh;
    fresh.dataDir = ps->dataDir;
    fresh.host = &host;
    fresh.train.TrainPrefix = record.drives.back().train;
    QElapsedTimer clock;
    clock.start();
    {
        DrivingWindow window(fresh, host, nullptr, nullptr, nullptr, nullptr,
                             &record.drives.back());
        ASSERT_NE(window.player(), nullptr);
        QTimer::singleShot(200, &window, [&window] {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("z"));
            QApplication::sendEvent(&window, &press);
        });
        window.showModal(); // returns when the record has played to its end
        EXPECT_TRUE(window.player()->finished());
        // It says it is a replay, of which drive, in its caption and in the window itself.
        const QString note = replayNote(record.drives.back());
        EXPECT_TRUE(note.startsWith(QStringLiteral("Replay: train 789, 20"))) << note.toStdString();
        EXPECT_TRUE(window.windowTitle().startsWith(note)) << window.windowTitle().toStdString();
        const auto* label = window.findChild<QLabel*>(QStringLiteral("ReplayNote"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().startsWith(note));
    }
    EXPECT_GE(clock.elapsed(), fastSteps * 33 * 9 / 10);
    std::string replayed;
    {
        std::lock_guard<std::mutex> guard(fresh.lock);
        replayed = stateSnapshotJson(fresh);
    }
    const auto a = snapshotFields(live);
    const auto b = snapshotFields(replayed);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The video display presents on its own schedule in a visible replay.
        if (a[i].rfind("\"ShownFrame\"", 0) != 0) {
            EXPECT_EQ(a[i], b[i]);
        }
    }
}

// A replay closed part-way ends there: nothing of its record plays on into the program
// state, and so into the drive after it.
TEST_F(ReplayWindowTest, AClosedReplayLeavesTheNextDriveAlone) {
    const auto [text, live] = recordDrive();
    DriveRecordFile record;
    std::string error;
    ASSERT_TRUE(parseDriveRecord(text, record, error)) << error;
    SimulatedChannels sound;
    ps->channels = &sound;
    DrivingWindow replay(*ps, host, nullptr, nullptr, nullptr, nullptr, &record.drives.back());
    replay.show();
    pump(300);
    // The note beside the menus leaves them all in sight, Pause too (none behind a »).
    const auto* pause = replay.findChild<QAction*>(QStringLiteral("PauseMenu"));
    const auto* note = replay.findChild<QLabel*>(QStringLiteral("ReplayNote"));
    ASSERT_TRUE(pause && note);
    const QRect pausePlace = replay.menuBar()->actionGeometry(const_cast<QAction*>(pause));
    EXPECT_TRUE(pausePlace.isValid() && !pausePlace.isEmpty()) << "Pause is behind the »";
    EXPECT_LE(pausePlace.right(), note->geometry().left());
    replay.close();
    ASSERT_TRUE(replay.player()->finished());
    // The window stays (as the title window keeps it), its recorded sound ends do not: the
    // next drive's sounds end when the channels end them.
    EXPECT_EQ(ps->channels, &sound) << "the replay's sound ends outlived its window";
    DrivingWindow next(*ps, host);
    next.show();
    int clock = 0;
    int notch = 0;
    {
        std::lock_guard<std::mutex> guard(ps->lock);
        clock = ps->train.ClockTicks;
        notch = ps->train.PowerNotch;
    }
    pump(900); // the recorded keys came 0.3 s to 0.8 s after Start
    std::lock_guard<std::mutex> guard(ps->lock);
    EXPECT_EQ(ps->train.ClockTicks, clock) << "a closed replay still runs steps";
    EXPECT_EQ(ps->train.PowerNotch, notch) << "a closed replay still applies its keys";
    EXPECT_EQ(ps->train.WaitingForStart, 1);
    ps->channels = nullptr;
}

// A replay is no drive to keep: no file, no report, no place among the drives kept. The next
// drive's record holds it as an earlier drive of the run, and replays to that drive's state.
TEST_F(ReplayWindowTest, AReplayLeavesNoRecordOfItsOwn) {
    const auto [text, live] = recordDrive();
    DriveRecordFile record;
    std::string error;
    ASSERT_TRUE(parseDriveRecord(text, record, error)) << error;
    // A program run of its own: the replay, then a drive.
    ProgramState fresh;
    fresh.dataDir = ps->dataDir;
    fresh.host = &host;
    fresh.train.TrainPrefix = "789";
    QTemporaryDir folder;
    DriveArchive archive(folder.path(), 20);
    const auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(folder.path().toStdString()),
                             std::filesystem::directory_iterator());
    };
    {
        DrivingWindow replay(fresh, host, nullptr, nullptr, &archive, nullptr,
                             &record.drives.back());
        ASSERT_NE(replay.recording(), nullptr);
        replay.show();
        pump(300);
        replay.close();
        EXPECT_FALSE(replay.recording()->kept()) << "a replay has a report";
    }
    EXPECT_EQ(files(), 0) << "a replay left a record";
    EXPECT_GT(archive.historyBytes(), 0);
    std::string path;
    std::string after;
    {
        DrivingWindow next(fresh, host, nullptr, nullptr, &archive);
        path = next.recording()->path().toStdString();
        next.show();
        next.start1Click();
        pump(300);
        next.close();
        EXPECT_TRUE(next.recording()->kept());
    }
    {
        std::lock_guard<std::mutex> guard(fresh.lock);
        after = stateSnapshotJson(fresh);
    }
    EXPECT_EQ(files(), 1);
    const std::string nextText = readWholeFile(path);
    EXPECT_NE(nextText.find("\ndrive 1 789\n"), std::string::npos) << nextText;
    EXPECT_NE(nextText.find("\ndrive 2 789\n"), std::string::npos) << nextText;
    const std::string replayed = replayRecordInProcess(dir.string(), nextText, error);
    ASSERT_FALSE(replayed.empty()) << error;
    const auto a = snapshotFields(after);
    const auto b = snapshotFields(replayed);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }
}

// A replay opens as its drive was shown when it ended (the view and the picture's size),
// whatever the settings say now; the settings stay as they are.
TEST_F(ReplayWindowTest, AReplayOpensInTheViewItsDriveWasShownIn) {
    DesktopSettings settings(QString::fromStdString((dir / "evo.conf").string()));
    DriveArchive archive(drives.path(), 20);
    ps->train.TrainPrefix = "789";
    std::string path;
    QSize shown;
    {
        DrivingWindow window(*ps, host, nullptr, nullptr, &archive, &settings);
        path = window.recording()->path().toStdString();
        window.show();
        window.start1Click();
        window.setWideView(true);
        pump(100);
        window.resize(window.size() - QSize(100, 60)); // the wide view takes any size
        pump(400);
        shown = window.canvas()->size();
        window.close();
    }
    const std::string text = readWholeFile(path);
    DriveRecordFile record;
    std::string error;
    ASSERT_TRUE(parseDriveRecord(text, record, error)) << error;
    const RecordedView& view = record.drives.back().view;
    ASSERT_TRUE(view.known) << text;
    EXPECT_TRUE(view.wide);
    EXPECT_FALSE(view.fullScreen);
    EXPECT_EQ(QSize(view.width, view.height), shown);
    // A view line is no step: the drive replays to the same state as before.
    const std::string again = replayRecordInProcess(dir.string(), text, error);
    EXPECT_FALSE(again.empty()) << error;

    settings.values().wideView = false; // the classic cab since then
    settings.save();
    ProgramState fresh;
    fresh.dataDir = ps->dataDir;
    fresh.host = &host;
    fresh.train.TrainPrefix = "789";
    DrivingWindow replay(fresh, host, nullptr, nullptr, nullptr, &settings, &record.drives.back());
    replay.show();
    pump(200);
    EXPECT_TRUE(replay.wideView());
    EXPECT_EQ(replay.canvas()->size(), shown);
    EXPECT_TRUE(replay.findChild<QAction*>(QStringLiteral("WideView"))->isChecked());
    EXPECT_FALSE(settings.values().wideView);
    replay.close();

    std::string bad = text;
    bad.insert(bad.find("\nend\n") + 1, "view wide 4 window 10x10\n");
    EXPECT_FALSE(parseDriveRecord(bad, record, error));
    EXPECT_NE(error.find("view takes classic or wide"), std::string::npos) << error;
}

// "Replay" sits with Help and Quit; a file that is not a record is named with its bad line.
TEST_F(ReplayWindowTest, TitleWindowReplayButtonAndBadRecords) {
    TitleWindow title(*ps, host);
    title.show();
    ASSERT_NE(title.Replay(), nullptr);
    EXPECT_EQ(title.Replay()->text(), QStringLiteral("Replay"));
    const std::string bad = (dir / "bad.drive").string();
    std::ofstream(bad) << "evoruvozu-drive 1\ndrive 1 789\ng 2 FQ\n";
    EXPECT_FALSE(title.replayDrive(bad));
    pump(100);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), bad + ": line 3: the steps are not tokens F, P or P1..P9 (or '-')");
    EXPECT_EQ(title.drivingWindowCount(), 0);
}

// The archive keeps the newest drives by their time-stamped names, each with its report.
TEST(DriveArchiveTest, KeepsTheNewestDrivesWithTheirReports) {
    QTemporaryDir folder;
    const std::filesystem::path dir = folder.path().toStdString();
    for (int i = 10; i < 25; ++i) {
        for (const char* ext : {".drive", ".png", ".csv"}) {
            std::ofstream(dir / ("2026-12-22_11-00-" + std::to_string(i) + "-000_789" + ext));
        }
    }
    std::ofstream(dir / "notes.txt");
    DriveArchive(folder.path(), 4).prune();
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        left.push_back(e.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> want{"notes.txt"};
    for (int i = 21; i < 25; ++i) {
        for (const char* ext : {".csv", ".drive", ".png"}) {
            want.push_back("2026-12-22_11-00-" + std::to_string(i) + "-000_789" + ext);
        }
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
}

// A drive closed before Start leaves no file and pushes no kept drive out; its lines stay in
// the run's history for the drives after it. A started drive is kept and prunes the oldest.
TEST_F(ReplayWindowTest, ADriveNeverStartedLeavesNoRecord) {
    const std::filesystem::path folder = drives.path().toStdString();
    for (const char* old : {"2026-01-01_10-00-00-000_789", "2026-01-02_10-00-00-000_789"}) {
        for (const char* ext : {".drive", ".png", ".csv"}) {
            std::ofstream(folder / (std::string(old) + ext)) << "x";
        }
    }
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    DriveArchive archive(drives.path(), 2);
    ps->train.TrainPrefix = "789";
    {
        DrivingWindow window(*ps, host, nullptr, nullptr, &archive);
        window.show();
        pump(100);
        window.close();
        EXPECT_FALSE(window.recording()->kept());
        EXPECT_FALSE(std::filesystem::exists(window.recording()->path().toStdString()));
    }
    EXPECT_EQ(files(), before);
    EXPECT_GT(archive.historyBytes(), 0);

    std::string kept;
    {
        DrivingWindow window(*ps, host, nullptr, nullptr, &archive);
        window.show();
        window.start1Click();
        pump(250);
        window.close();
        EXPECT_TRUE(window.recording()->kept());
        kept = window.recording()->path().toStdString();
    }
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(folder / "2026-01-01_10-00-00-000_789.drive"));
    EXPECT_TRUE(std::filesystem::exists(folder / "2026-01-02_10-00-00-000_789.drive"));
}

// Pruning deletes only the program's own records, oldest by the time in their names, and never
// the record being written: not when other files fill the folder, nor when earlier records
// carry a later time (a clock that was set ahead).
TEST(DriveArchiveTest, PrunesOnlyItsOwnRecordsAndNeverTheOneBeingWritten) {
    const struct {
        const char* what;
        const char* pattern; // %1: 0..19
        int keep;
        int prunedOwn; // the oldest of the pattern's files that go
    } cases[] = {
        {"foreign names", "best-run-%1", 20, 0},
        {"records from a clock set ahead", "2099-01-01_00-00-%1-000_789", 20, 1},
        {"records from a clock set ahead, keep 5", "2099-01-01_00-00-%1-000_789", 5, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const std::filesystem::path dir = folder.path().toStdString();
        for (int i = 0; i < 20; ++i) {
            const std::string base =
                QString::fromLatin1(c.pattern).arg(i, 2, 10, QChar('0')).toStdString();
            for (const char* ext : {".drive", ".png", ".csv"}) {
                std::ofstream(dir / (base + ext)) << "x";
            }
        }
        ProgramState ps;
        ps.train.TrainPrefix = "789";
        DriveArchive archive(folder.path(), c.keep);
        DriveRecording recording(ps, archive);
        recording.begin();
        const std::filesystem::path own = recording.path().toStdString();
        EXPECT_TRUE(std::filesystem::exists(own));
        {
            std::lock_guard<std::mutex> guard(ps.lock);
            recordInput(ps, DriveInput{DriveInput::Kind::Start});
        }
        recording.end();
        EXPECT_TRUE(std::filesystem::exists(own));
        for (int i = 0; i < 20; ++i) {
            const std::string base =
                QString::fromLatin1(c.pattern).arg(i, 2, 10, QChar('0')).toStdString();
            for (const char* ext : {".drive", ".png", ".csv"}) {
                EXPECT_EQ(std::filesystem::exists(dir / (base + ext)), i >= c.prunedOwn)
                    << base << ext;
            }
        }
    }
}

// Two programs share the drives folder, each keeping one drive: the one that ends prunes
// neither the record the other still writes nor, while it writes, lets that one prune its own.
TEST(DriveArchiveTest, TwoProgramsSharingTheFolderKeepEachOthersOpenRecords) {
    QTemporaryDir folder;
    ProgramState first;
    ProgramState second;
    first.train.TrainPrefix = "789";
    second.train.TrainPrefix = "701";
    DriveArchive firstArchive(folder.path(), 1);
    DriveArchive secondArchive(folder.path(), 1);
    const auto drive = [](ProgramState& ps, DriveRecording& recording) {
        recording.begin();
        std::lock_guard<std::mutex> guard(ps.lock);
        recordInput(ps, DriveInput{DriveInput::Kind::Start});
        recordFastStep(ps);
        recordSlowStep(ps);
    };
    DriveRecording a(first, firstArchive);
    drive(first, a);
    const std::string aPath = a.path().toStdString();
    for (int n = 0; n < 2; ++n) {
        DriveRecording b(second, secondArchive);
        drive(second, b);
        b.end();
        ASSERT_TRUE(std::filesystem::exists(b.path().toStdString()));
        EXPECT_TRUE(std::filesystem::exists(aPath)) << "drive " << n << " pruned the open record";
    }
    // The record the other program writes now stays too when this one ends.
    DriveRecording b(second, secondArchive);
    drive(second, b);
    a.end();
    EXPECT_TRUE(std::filesystem::exists(b.path().toStdString()));
    ASSERT_TRUE(std::filesystem::exists(aPath));
    EXPECT_NE(readWholeFile(aPath).find("\nend\n"), std::string::npos);
    b.end();
    EXPECT_TRUE(std::filesystem::exists(b.path().toStdString()));
    EXPECT_FALSE(std::filesystem::exists(aPath)) << "one drive is kept once neither writes";
}

// A record never grows past what a replay reads: a drive that reaches the size is recorded up
// to there, and the next drive of the run, which holds it, still reads.
TEST(DriveArchiveTest, EveryRecordWrittenStaysReadable) {
    QTemporaryDir folder;
    ProgramState ps;
    ps.train.TrainPrefix = "789";
    DriveArchive archive(folder.path(), 20);
    std::vector<std::string> paths;
    for (int drive = 0; drive < 2; ++drive) {
        DriveRecording recording(ps, archive);
        recording.begin();
        paths.push_back(recording.path().toStdString());
        DriveInput chunk{DriveInput::Kind::Serial};
        chunk.text = std::string(MaxSerialChunkBytes, 'x');
        {
            std::lock_guard<std::mutex> guard(ps.lock);
            recordInput(ps, DriveInput{DriveInput::Kind::Start});
            for (std::size_t bytes = 0; bytes < MaxDriveRecordBytes / (drive + 1); bytes += 8192) {
                recordFastStep(ps); // a step between chunks: each is written
                recordInput(ps, chunk);
            }
        }
        recording.end();
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_LE(std::filesystem::file_size(path), MaxDriveRecordBytes);
        DriveRecordFile record;
        std::string error;
        EXPECT_TRUE(parseDriveRecord(readWholeFile(path), record, error)) << error;
    }
    DriveRecordFile second;
    std::string error;
    ASSERT_TRUE(parseDriveRecord(readWholeFile(paths[1]), second, error)) << error;
    EXPECT_EQ(second.drives.size(), 2u);
}

} // namespace

} // namespace evo
