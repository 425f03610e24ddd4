/*
 * Records a short live drive through the window, then replays the recorded text without a window
 * and compares the two final states field by field. The record is read only after the window has
 * closed, when its closing lines are expected to be there. The live snapshot is likewise taken
 * after the window is gone, so no step can change it afterwards.
 */
#include <QApplication>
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

} // namespace

} // namespace evo
