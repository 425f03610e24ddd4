#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "audio/OpenALChannels.h"
#include "gui/DriveArchive.h"
#include "gui/GuiFixture.h"
#include "gui/driving/QtStepTimers.h"
#include "shell/Form1.h"
#include "support/ReplayRun.h"

namespace evo {

namespace {

using DriveRecordThreadsTest = GuiFixture;

// A drive of the window program, with the fast step on its thread, the slow step on the window
// timer and keys in between, is recorded as it runs and replays headless to the same state.
TEST_F(DriveRecordThreadsTest, RecordedDriveReplaysToTheSameState) {
    OpenALChannels sound(true, true);
    ps->channels = &sound;
    QTemporaryDir drives;
    DriveArchive archive(drives.path(), 20);
    ps->train.TrainPrefix = "789";
    // Copied out of the window's recording, because the path is needed after the window is
    // destroyed.
    std::string path;
    {
        DrivingWindow window(*ps, host, nullptr, nullptr, &archive);
        ASSERT_NE(window.recording(), nullptr);
        path = window.recording()->path().toStdString();
        window.show();
        window.start1Click();
        const struct {
            int key;
            const char* text;
        } keys[] = {{Qt::Key_Comma, ","}, {Qt::Key_Comma, ","}, {Qt::Key_Comma, ","},
                    {Qt::Key_Z, "z"},     {Qt::Key_Z, "z"},     {Qt::Key_F12, ""},
                    {Qt::Key_D, "d"},     {Qt::Key_A, "a"},     {Qt::Key_Return, "\r"}};
        for (const auto& k : keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromUtf8(k.text));
            QApplication::sendEvent(&window, &press);
            // Pumping after each key lets steps fall between the inputs, so the replay has to
            // reproduce their order too.
            pump(70);
        }
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &wheel);
        pump(600);
        window.close();
    }
    std::string live;
    {
        std::lock_guard<std::mutex> guard(ps->lock);
        // Guards against an empty drive, which would replay to an equal state without proving
        // anything.
        EXPECT_GT(ps->train.StepCount, 10);
        live = stateSnapshotJson(*ps);
    }
    // The state outlives the local sound object, so its pointer is cleared first.
    ps->channels = nullptr;

    const std::string text = readWholeFile(path);
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(text.find("\ni 0 0 start\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" close\nend\n"), std::string::npos) << text;
    std::string error;
    const std::string replayed = replayRecordInProcess(dir.string(), text, error);
    ASSERT_FALSE(replayed.empty()) << error << "\n" << text;
    const auto a = snapshotFields(live);
    const auto b = snapshotFields(replayed);
    // Equal sizes are asserted first, as the loop indexes both lists by the length of one.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }
}

// P pauses a drive and goes on again, and so does a box of the window while it is open: no
// step runs meanwhile, the keys drive nothing, and the record holds each pause with its length,
// so that the replay in a window pauses as long and the headless replay ends in the same state.
TEST_F(DriveRecordThreadsTest, PausesHoldTheDriveAndAreReplayed) {
    OpenALChannels sound(true, true);
    ps->channels = &sound;
    QTemporaryDir drives;
    DriveArchive archive(drives.path(), 20);
    ps->train.TrainPrefix = "789";
    std::string path;
    const auto press = [](QWidget& window, int key, const char* text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
        QApplication::sendEvent(&window, &event);
    };
    const auto steps = [&] {
        std::lock_guard<std::mutex> guard(ps->lock);
        return std::pair{ps->train.StepCount, ps->train.ClockTicks};
    };
    {
        DrivingWindow window(*ps, host, nullptr, nullptr, &archive);
        path = window.recording()->path().toStdString();
        window.show();
        window.start1Click();
        pump(300);
        press(window, Qt::Key_P, "p");
        ASSERT_TRUE(window.paused());
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("Paused")))
            << window.windowTitle().toStdString();
        const auto atPause = steps();
        const int notch = ps->train.PowerNotch;
        press(window, Qt::Key_Z, "z"); // drives nothing while paused
        pump(400);
        EXPECT_EQ(steps(), atPause) << "steps ran while paused";
        EXPECT_EQ(ps->train.PowerNotch, notch);
        press(window, Qt::Key_P, "p");
        EXPECT_FALSE(window.paused());
        pump(300);
        EXPECT_GT(steps().first, atPause.first) << "the drive did not go on";

        // A box of the window pauses the drive while it is open.
        auto* box = new QDialog(&window);
        box->show();
        EXPECT_TRUE(window.paused());
        const auto atBox = steps();
        pump(300);
        EXPECT_EQ(steps(), atBox) << "steps ran while a box was open";
        box->hide();
        EXPECT_FALSE(window.paused());
        delete box;
        pump(200);
        window.close();
    }
    std::string live;
    {
        std::lock_guard<std::mutex> guard(ps->lock);
        live = stateSnapshotJson(*ps);
    }
    ps->channels = nullptr;
    const std::string text = readWholeFile(path);
    const std::size_t pause = text.find(" pause\n");
    ASSERT_NE(pause, std::string::npos) << text;
    const std::size_t resume = text.find(" resume ", pause);
    ASSERT_NE(resume, std::string::npos) << text;
    EXPECT_GE(std::atoi(text.c_str() + resume + 8), 350) << text;

    std::string error;
    const std::string replayed = replayRecordInProcess(dir.string(), text, error);
    ASSERT_FALSE(replayed.empty()) << error << "\n" << text;
    const auto a = snapshotFields(live);
    const auto b = snapshotFields(replayed);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }

    // The replay in a window holds as long as the drive was paused.
    DriveRecordFile record;
    ASSERT_TRUE(parseDriveRecord(text, record, error)) << error;
    long long fastSteps = 0;
    long long pausedMs = 0;
    for (const RecordItem& item : record.drives.back().items) {
        for (char c : item.tokens) {
            fastSteps += c == 'F' ? item.count : 0;
        }
        if (item.kind == RecordItem::Kind::Input && item.input.kind == DriveInput::Kind::Resume) {
            pausedMs += item.input.code;
        }
    }
    ProgramState fresh;
    fresh.dataDir = ps->dataDir;
    fresh.host = &host;
    fresh.train.TrainPrefix = "789";
    QElapsedTimer clock;
    clock.start();
    {
        DrivingWindow window(fresh, host, nullptr, nullptr, nullptr, nullptr,
                             &record.drives.back());
        window.showModal();
    }
    EXPECT_GE(clock.elapsed(), fastSteps * 33 * 9 / 10 + pausedMs * 9 / 10);
}

} // namespace

} // namespace evo
