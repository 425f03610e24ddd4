// The driving window's pause: by the driver (P, the menu bar's "Pause") and while a box opened
// from the window is open, so that no step runs while the driver reads it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <mutex>

#include "common/ProgramState.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/driving/GamePadPoller.h"
#include "gui/driving/QtStepTimers.h"
#include "gui/driving/ReplayPlayer.h"
#include "platform/SoundChannels.h"
#include "record/DriveInput.h"
#include "record/DriveRecorder.h"
#include "shell/Form1.h"

namespace evo {

namespace {

// At most this many serial chunks wait for the end of a pause; the controller's last ones
// (its handle's position now) are what counts.
constexpr std::size_t MaxHeldChunks = 64;

} // namespace

void DrivingWindow::buildPauseMenu() {
    pauseAction_ = menuBar()->addAction(tr("&Pause (P)"));
    pauseAction_->setObjectName(QStringLiteral("PauseMenu"));
    connect(pauseAction_, &QAction::triggered, this, &DrivingWindow::togglePause);
    // Boxes of this window are seen as they show and hide.
    qApp->installEventFilter(this);
}

void DrivingWindow::togglePause() {
    setPauseReason(PausedByDriver, (pauseReasons_ & PausedByDriver) == 0);
}

void DrivingWindow::setPauseReason(unsigned reason, bool on) {
    const bool was = paused();
    pauseReasons_ = on ? pauseReasons_ | reason : pauseReasons_ & ~reason;
    if (paused() != was) {
        applyPause(paused());
    }
}

void DrivingWindow::holdSounds(bool held) {
    std::lock_guard<std::mutex> guard(ps_.lock);
    if (ps_.channels) {
        ps_.channels->holdAll(held);
    }
}

void DrivingWindow::applyPause(bool paused) {
    pauseAction_->setText(paused ? tr("&Resume (P)") : tr("&Pause (P)"));
    if (player_) {
        player_->hold(paused); // a replay holds its own steps and sounds
    } else if (paused) {
        // The fast-step thread has made its last run when this returns: the record's pause
        // stands after it.
        timers_->setPaused(true);
        if (pads_) {
            pads_->setPaused(true);
        }
        pausedFor_.start();
        std::lock_guard<std::mutex> guard(ps_.lock);
        recordInput(ps_, DriveInput{DriveInput::Kind::Pause});
        if (ps_.channels) {
            ps_.channels->holdAll(true);
        }
    } else {
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            DriveInput resume{DriveInput::Kind::Resume};
            resume.code = static_cast<int>(std::min<qint64>(pausedFor_.elapsed(), 1 << 30));
            recordInput(ps_, resume);
            if (ps_.channels) {
                ps_.channels->holdAll(false);
            }
            for (const std::string& chunk : heldSerial_) {
                DriveInput input;
                input.kind = DriveInput::Kind::Serial;
                input.text = chunk;
                apply(input);
            }
            heldSerial_.clear();
        }
        timers_->setPaused(false);
        if (pads_) {
            pads_->setPaused(false);
        }
    }
    refresh();
}

// A box (any dialog) whose owner is this window pauses the drive while it is shown.
bool DrivingWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A side window just shown by the drive and activated by the window manager: the keys
    // go back to this window (see showSideWindow).
    if (type == QEvent::WindowActivate && watched->property("evoKeysStayWithDrive").toBool()) {
        watched->setProperty("evoKeysStayWithDrive", false);
        activateWindow();
    }
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
        qobject_cast<QDialog*>(watched) != nullptr) {
        auto* box = static_cast<QWidget*>(watched);
        bool ours = false;
        for (QWidget* p = box->parentWidget(); p && !ours; p = p->parentWidget()) {
            ours = p == this;
        }
        if (ours) {
            boxes_.erase(std::remove_if(boxes_.begin(), boxes_.end(),
                                        [box](const QPointer<QWidget>& b) {
                                            return b.isNull() || b == box || !b->isVisible();
                                        }),
                         boxes_.end());
            if (type == QEvent::Show && !form_->closed()) {
                boxes_.emplace_back(box);
                if (!box->property("evoPausesDrive").toBool()) {
                    box->setProperty("evoPausesDrive", true);
                    // A box deleted while shown may say nothing else.
                    connect(box, &QObject::destroyed, this, [this] {
                        QTimer::singleShot(0, this, [this] {
                            boxes_.erase(std::remove_if(boxes_.begin(), boxes_.end(),
                                                        [](const QPointer<QWidget>& b) {
                                                            return b.isNull() || !b->isVisible();
                                                        }),
                                         boxes_.end());
                            setPauseReason(PausedByBox, !boxes_.empty());
                        });
                    });
                }
            }
            setPauseReason(PausedByBox, !boxes_.empty());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace evo
