#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <chrono>
#include <thread>
#include <utility>

#include "gui/GuiFixture.h"
#include "gui/driving/QtStepTimers.h"
#include "shell/Form1.h"

namespace evo {

namespace {

using GuiThreadsTest = GuiFixture;

// Both steps run while keys, the wheel and repaints come in on the window thread; closing
// stops the fast-step thread before anything it uses goes away.
TEST_F(GuiThreadsTest, DrivingWithBothStepsKeysAndClosing) {
    ps->train.TrainPrefix = "789";
    DrivingWindow window(*ps, host);
    window.show();
    window.start1Click();
    ASSERT_TRUE(window.timers().fastRunning());
    const struct {
        int key;
        const char* text;
    } keys[] = {{Qt::Key_Z, "z"},
                {Qt::Key_A, "a"},
                {Qt::Key_F12, ""},
                {Qt::Key_F6, ""},
                {Qt::Key_Return, "\r"}};
    for (int round = 0; round < 4; ++round) {
        for (const auto& k : keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromUtf8(k.text));
            QApplication::sendEvent(&window, &press);
        }
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &wheel);
        window.canvas()->repaint();
        pump(120);
    }
    window.close();
    EXPECT_FALSE(window.timers().fastRunning());
    EXPECT_FALSE(window.timers().slowRunning());
    std::lock_guard<std::mutex> guard(ps->lock);
    EXPECT_GT(ps->train.StepCount, 0);
}

// At a faster pace a window thread held up past many slow periods makes its timer drop them,
// while the fast step runs all of its own: the slow step runs those already due, so the two
// keep their ratio of 33 to 100 ms and the train moves as in a headless run.
TEST_F(GuiThreadsTest, APacedSlowStepCatchesUpAfterTheWindowThreadWasHeldUp) {
    ps->train.TrainPrefix = "789";
    DrivingWindow window(*ps, host);
    window.timers().setPace(10);
    window.show();
    window.start1Click();
    pump(50);
    const auto counts = [&] {
        std::lock_guard<std::mutex> guard(ps->lock);
        return std::pair<long long, long long>(ps->train.StepCount, ps->train.ClockTicks);
    };
    const auto [slowBefore, fastBefore] = counts();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // 30 slow periods
    pump(30);
    const auto [slowAfter, fastAfter] = counts();
    window.close();
    const long long fast = fastAfter - fastBefore;
    const long long slow = slowAfter - slowBefore;
    ASSERT_GE(fast, 90);
    // A timer that dropped the periods would have run about 3 steps.
    EXPECT_NEAR(slow, fast * 33 / 100, 8) << "fast steps " << fast;
}

} // namespace

} // namespace evo
