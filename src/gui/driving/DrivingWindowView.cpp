// The driving window's view and sound menus: zoom, full screen, volume and mute.
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "common/ProgramState.h"
#include "gui/DesktopSettings.h"
#include "gui/LanguageMenu.h"
#include "gui/driving/DrivingWindow.h"
#include "platform/VideoReader.h"
#include "record/DriveRecordFile.h"
#include "record/DriveRecorder.h"
#include "shell/Form1.h"

namespace evo {

namespace {

struct ZoomChoice {
    const char* zoom;
    const char* caption;
    const char* name;
    QKeySequence key;
};

const ZoomChoice ZoomChoices[] = {
    {"1", "1x", "Zoom1", QKeySequence(Qt::CTRL | Qt::Key_1)},
    {"1.5", "1.5x", "Zoom15", QKeySequence()},
    {"2", "2x", "Zoom2", QKeySequence(Qt::CTRL | Qt::Key_2)},
    {"3", "3x", "Zoom3", QKeySequence(Qt::CTRL | Qt::Key_3)},
    {"fit", QT_TRANSLATE_NOOP("evo::DrivingWindow", "Fit the screen"), "ZoomFit",
     QKeySequence(Qt::CTRL | Qt::Key_0)},
};

constexpr int VolumeStep = 10;

} // namespace

// The keys are ones the driving keys do not use; a shortcut takes its key before the window's
// key handlers see it.
void DrivingWindow::buildViewMenus() {
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->menuAction()->setObjectName(QStringLiteral("ViewMenu"));
    auto* zooms = new QActionGroup(view);
    for (const ZoomChoice& choice : ZoomChoices) {
        QAction* action = view->addAction(tr(choice.caption));
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setShortcut(choice.key);
        zooms->addAction(action);
        const std::string zoom = choice.zoom;
        connect(action, &QAction::triggered, this, [this, zoom] { setZoom(zoom); });
    }
    view->addSeparator();
    // Ctrl+Shift+V: no cab key uses Ctrl, and Ctrl+W closes windows on many desktops.
    QAction* wide = view->addAction(tr("Wide view"));
    wide->setObjectName(QStringLiteral("WideView"));
    wide->setCheckable(true);
    wide->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    connect(wide, &QAction::triggered, this, [this](bool on) { setWideView(on); });
    QMenu* opacity = view->addMenu(tr("Panel opacity"));
    opacity->setObjectName(QStringLiteral("PanelOpacity"));
    auto* opacities = new QActionGroup(opacity);
    for (int percent : PanelOpacities) {
        QAction* a = opacity->addAction(tr("%1%").arg(percent));
        a->setObjectName(QStringLiteral("PanelOpacity%1").arg(percent));
        a->setCheckable(true);
        opacities->addAction(a);
        connect(a, &QAction::triggered, this, [this, percent] { setPanelOpacity(percent); });
    }
    connect(opacity, &QMenu::aboutToShow, this, [this, opacity] {
        for (QAction* a : opacity->actions()) {
            a->setChecked(a->objectName() == QStringLiteral("PanelOpacity%1").arg(panelOpacity_));
        }
    });
    view->addSeparator();
    QAction* full = view->addAction(tr("Full screen"));
    full->setObjectName(QStringLiteral("FullScreen"));
    full->setCheckable(true);
    full->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    connect(full, &QAction::triggered, this, [this](bool on) { setFullScreen(on); });
    view->addSeparator();
    addLanguageMenu(view, this);
    // Where the wide view converts and scales the video.
    QMenu* conversion = view->addMenu(tr("Video conversion"));
    conversion->setObjectName(QStringLiteral("VideoConversion"));
    auto* conversions = new QActionGroup(conversion);
    const std::pair<const char*, const char*> choices[] = {
        {"auto", QT_TR_NOOP("Automatic")},
        {"gpu", QT_TR_NOOP("On the graphics card")},
        {"cpu", QT_TR_NOOP("On the processor")},
    };
    for (const auto& [choice, caption] : choices) {
        QAction* a = conversion->addAction(tr(caption));
        a->setObjectName(QStringLiteral("VideoConversion_") + QLatin1String(choice));
        a->setCheckable(true);
        conversions->addAction(a);
        const std::string name = choice;
        connect(a, &QAction::triggered, this, [this, name] { setVideoConversion(name); });
    }
    connect(conversion, &QMenu::aboutToShow, this, [this, conversion] {
        const std::string chosen = settings_ ? settings_->values().videoConversion : "auto";
        for (QAction* a : conversion->actions()) {
            a->setChecked(a->objectName() ==
                          QStringLiteral("VideoConversion_") + QString::fromStdString(chosen));
        }
    });
    QAction* remote = view->addAction(tr("Remote cab…"));
    remote->setObjectName(QStringLiteral("RemoteCabMenu"));
    connect(remote, &QAction::triggered, this, &DrivingWindow::showRemoteCab);
    connect(view, &QMenu::aboutToShow, this, [this, view, wide, opacity, full] {
        wide->setChecked(wide_);
        full->setChecked(fullScreen_); // also when the settings made the window full screen
        opacity->setEnabled(wide_);
        offerFittingZooms();
        for (QAction* a : view->actions()) {
            for (const ZoomChoice& choice : ZoomChoices) {
                if (a->objectName() == QLatin1String(choice.name)) {
                    a->setChecked(zoom_ == choice.zoom);
                }
            }
        }
    });

    QMenu* sound = menuBar()->addMenu(tr("S&ound"));
    sound->setObjectName(QStringLiteral("SoundMenu"));
    sound->menuAction()->setObjectName(QStringLiteral("SoundMenu"));
    sound->setEnabled(settings_ != nullptr);
    QAction* level = sound->addAction(QString());
    level->setObjectName(QStringLiteral("VolumeLevel"));
    level->setEnabled(false);
    QAction* up = sound->addAction(tr("Volume up"));
    up->setObjectName(QStringLiteral("VolumeUp"));
    up->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    connect(up, &QAction::triggered, this, [this] { changeVolume(VolumeStep); });
    QAction* down = sound->addAction(tr("Volume down"));
    down->setObjectName(QStringLiteral("VolumeDown"));
    down->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(down, &QAction::triggered, this, [this] { changeVolume(-VolumeStep); });
    QAction* mute = sound->addAction(tr("Mute"));
    mute->setObjectName(QStringLiteral("Mute"));
    mute->setCheckable(true);
    mute->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(mute, &QAction::triggered, this, [this](bool on) {
        if (settings_) {
            settings_->setMuted(on);
        }
    });
    // The volume shows in the menu as it stands when the menu opens.
    connect(sound, &QMenu::aboutToShow, this, [this, mute, level] {
        if (settings_) {
            mute->setChecked(settings_->values().muted);
            level->setText(tr("Volume %1%").arg(settings_->values().volume));
        }
    });
}

// Full screen in the wide view the menu bar is hidden, and a hidden bar takes neither its
// menus' shortcuts nor its Alt keys. The window takes every shortcut of the bar's menus, and
// an Alt+letter that names an entry of the bar opens that menu on the bar, shown for it, or
// runs the bar's command (Start, Pause), as the shown bar does.
void DrivingWindow::keepMenuKeysWithoutBar() {
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        if (!a->shortcut().isEmpty()) {
            addAction(a);
        }
    }
}

// How the window shows the drive now, for its replay.
void DrivingWindow::recordView() {
    if (form_->closed()) {
        return; // a closed drive's record has ended; another drive may be recording
    }
    RecordedView view;
    view.wide = wide_;
    view.fullScreen = fullScreen_;
    view.zoom = zoom_;
    view.width = canvas_->width();
    view.height = canvas_->height();
    std::lock_guard<std::mutex> guard(ps_.lock);
    if (ps_.recorder != nullptr) {
        ps_.recorder->view(formatRecordedView(view));
    }
}

// Full screen in the wide view, the bar goes again once no menu is open and the pointer has
// left the top edge.
void DrivingWindow::hideMenuBarAwayFromTop() {
    if (!wide_ || !fullScreen_ || !menuBar()->isVisible() ||
        QApplication::activePopupWidget() != nullptr || mapFromGlobal(QCursor::pos()).y() <= 8) {
        return;
    }
    menuBar()->hide();
}

bool DrivingWindow::menuKeyWithoutBar(const QKeyEvent& event) {
    if (menuBar()->isVisible() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) {
        return false;
    }
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(event.key())));
    for (QAction* a : menuBar()->actions()) {
        if (!a->isVisible() || !a->isEnabled() || QKeySequence::mnemonic(a->text()) != pressed) {
            continue;
        }
        if (a->menu() != nullptr) {
            menuBar()->show();
            menuBar()->setActiveAction(a);
        } else {
            a->trigger();
        }
        return true;
    }
    return false;
}

void DrivingWindow::changeVolume(int step) {
    if (settings_) {
        settings_->setMuted(false);
        settings_->setVolume(settings_->values().volume + step);
    }
}

void DrivingWindow::setZoom(const std::string& zoom) {
    const std::string chosen = zoomFactor(zoom) == 1 && zoom != "1" ? "1" : zoom;
    if (chosen != "1" && zoom_ == "1" && !fullScreen_ && isVisible()) {
        placeAtOne_ = pos(); // a larger window may be moved to stay on the screen
    }
    zoom_ = chosen;
    if (settings_) {
        settings_->values().zoom = zoom_;
        settings_->save();
    }
    if (fullScreen_) {
        setFullScreen(false); // choosing a zoom leaves full screen
        return;
    }
    applyView();
}

void DrivingWindow::setWideView(bool on) {
    wide_ = on;
    if (settings_) {
        settings_->values().wideView = on;
        settings_->save();
    }
    if (QAction* a = findChild<QAction*>(QStringLiteral("WideView"))) {
        a->setChecked(on);
    }
    applyView();
}

void DrivingWindow::setVideoConversion(const std::string& choice) {
    if (settings_) {
        settings_->values().videoConversion = choice;
        settings_->save();
    }
    canvas_->setVideoConversion(choice);
}

void DrivingWindow::setPanelOpacity(int percent) {
    panelOpacity_ = std::clamp(percent, 10, 100);
    if (settings_) {
        settings_->values().panelOpacity = panelOpacity_;
        settings_->save();
    }
    // Only the panel's shade changes: the window keeps the size the user gave it.
    canvas_->setWide(wide_, panelOpacity_ / 100.0, videoFrameSize());
}

void DrivingWindow::setFullScreen(bool on) {
    if (on && !fullScreen_ && isVisible()) {
        placeBeforeFullScreen_ = pos();
    }
    fullScreen_ = on;
    if (settings_) {
        settings_->values().fullScreen = on;
        settings_->save();
    }
    if (QAction* full = findChild<QAction*>(QStringLiteral("FullScreen"))) {
        full->setChecked(on);
    }
    applyView();
}

// The largest scale at which the whole window, frame and menu bar included, fits the
// available area of its screen.
double DrivingWindow::fitScale() const {
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr) {
        return 1;
    }
    const QRect area = shown->availableGeometry();
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const int menu = menuBar()->isVisible() ? menuBar()->sizeHint().height() : 0;
    // The status area below the cab, when a note of the preparation made one.
    const QStatusBar* bar = findChild<QStatusBar*>();
    const int status = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
    const QSize model = canvas_->modelSize();
    const double scale = std::min(
        static_cast<double>(area.width() - frame.width()) / model.width(),
        static_cast<double>(area.height() - frame.height() - menu - status) / model.height());
    return std::max(scale, 0.25);
}

// The route video's own frame size, or none while no video is open.
QSize DrivingWindow::videoFrameSize() const {
    return ps_.video != nullptr && ps_.video->isOpen()
               ? QSize(ps_.video->frameWidth(), ps_.video->frameHeight())
               : QSize();
}

// Windowed, the client area has the model's size times the zoom and the window fits it;
// full screen, the client area fills the screen and the models are fitted into it.
void DrivingWindow::applyView() {
    canvas_->setWide(wide_, panelOpacity_ / 100.0, videoFrameSize());
    canvas_->setUnderMenuBar(wide_ && fullScreen_);
    menuBar()->setVisible(!(wide_ && fullScreen_));
    if (fullScreen_) {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        canvas_->setMinimumSize(1, 1);
        canvas_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        canvas_->setZoom(0);
        if (isVisible() && !isFullScreen()) {
            showFullScreen();
        }
        return;
    }
    // Back from full screen the window stands where it stood before; a resize while the window
    // is still full screen would take the screen's corner as its place.
    const bool leaving = isFullScreen();
    const QRect before = normalGeometry();
    if (leaving) {
        showNormal();
    }
    if (wide_) {
        // Any size: 1280 x 720 to begin with, or less on a small screen.
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        canvas_->setMinimumSize(320, 180);
        canvas_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        canvas_->setZoom(0);
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        QSize size = wideSize_;
        if (shown != nullptr) {
            const QSize area = shown->availableGeometry().size() * 9 / 10;
            size = size.boundedTo(area);
        }
        // Counted also before the window first shows (the bar is hidden only full screen).
        const int menu = !menuBar()->isHidden() ? menuBar()->sizeHint().height() : 0;
        const QStatusBar* bar = findChild<QStatusBar*>();
        const int status = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
        const QSize outer(size.width(), size.height() + menu + status);
        if (leaving && before.isValid()) {
            setGeometry(QRect(before.topLeft(), outer));
        } else {
            resize(outer);
        }
        offerFittingZooms();
        return;
    }
    double scale = zoomFactor(zoom_);
    if (scale == 0) {
        scale = fitScale();
    }
    const QSize model = canvas_->modelSize();
    canvas_->setZoom(scale);
    canvas_->setFixedSize(static_cast<int>(std::lround(model.width() * scale)),
                          static_cast<int>(std::lround(model.height() * scale)));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    // Once the window manager has framed the new size: back where it stood before full
    // screen, and inside the screen, title bar included.
    QTimer::singleShot(150, this, [this] {
        if (fullScreen_ || !isVisible()) {
            return;
        }
        if (placeBeforeFullScreen_) {
            move(*placeBeforeFullScreen_);
            placeBeforeFullScreen_.reset();
        } else if (placeAtOne_ && zoom_ == "1") {
            move(*placeAtOne_); // back at 1x where it stood before it grew
            placeAtOne_.reset();
        }
        keepOnScreen();
        offerFittingZooms();
    });
    offerFittingZooms();
}

// The View menu offers only the factors at which the whole window fits its screen (1x and
// "fit" always); a factor not offered has no shortcut either.
void DrivingWindow::offerFittingZooms() {
    const double fit = fitScale();
    for (const ZoomChoice& choice : ZoomChoices) {
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(choice.name))) {
            const double factor = zoomFactor(choice.zoom);
            a->setEnabled(!wide_ && (factor <= 1 || factor <= fit + 1e-9));
        }
    }
}

// A window grown by a zoom moves so that its frame lies inside the available area of its
// screen, as far as it fits; its top-left corner stays on the screen in any case.
void DrivingWindow::keepOnScreen() {
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr) {
        return;
    }
    const QRect area = shown->availableGeometry();
    const QRect outer = frameGeometry();
    const int x =
        std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y =
        std::clamp(outer.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (x != outer.x() || y != outer.y()) {
        move(x, y);
    }
}

} // namespace evo
