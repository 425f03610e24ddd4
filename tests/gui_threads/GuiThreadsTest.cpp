#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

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

} // namespace

} // namespace evo
