/*
 * Builds the studio's main window and moves it through the video. Slider, keys, timeline clicks,
 * the play timer and the go-to box end in goToFrame, which clamps the frame, keeps it in frame_,
 * asks the frame source for the picture and brings the slider, timeline and labels into line; the
 * picture comes back through frameReady to frameArrived. openVideo settles and closes an open
 * route before it opens the file, and videoOpened then fits the controls to the new length and
 * rate. The constructor builds the menus before the docks and only then lets eventFilter see the
 * application's events.
 */
#include "gui/studio/StudioWindow.h"

#include <QCoreApplication>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "gui/OpenFileDialog.h"
#include "gui/studio/StudioFrameSource.h"
#include "gui/studio/StudioInspector.h"
#include "gui/studio/StudioLanes.h"
#include "gui/studio/StudioTimeline.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioVideoView.h"
#include "studio/RouteEdits.h"

namespace evo {

namespace {

// The keys that move through the video: the step in frames, seconds or minutes.
struct StepKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    // Zero means that the step is given in seconds; keyPressEvent looks at this field first, so an
    // entry sets just one of the two.
    int frames;  // frames, or
    int seconds; // seconds of the video
};

// Modifiers are compared exactly, so the same arrow key can stand here several times with
// different steps.
constexpr StepKey StepKeys[] = {
    {Qt::Key_Right, Qt::NoModifier, 1, 0},       {Qt::Key_Left, Qt::NoModifier, -1, 0},
    {Qt::Key_Right, Qt::ShiftModifier, 0, 1},    {Qt::Key_Left, Qt::ShiftModifier, 0, -1},
    {Qt::Key_Right, Qt::ControlModifier, 0, 60}, {Qt::Key_Left, Qt::ControlModifier, 0, -60},
    {Qt::Key_PageDown, Qt::NoModifier, 0, 60},   {Qt::Key_PageUp, Qt::NoModifier, 0, -60},
};

// The Add menu's item of a list, with its key letter.
QString addLabel(RouteList list) {
    switch (list) {
    case RouteList::Station:
        return QCoreApplication::translate("evo::StudioWindow", "&Station");
    case RouteList::Signal:
        return QCoreApplication::translate("evo::StudioWindow", "Si&gnal");
    case RouteList::SpeedLimit:
        return QCoreApplication::translate("evo::StudioWindow", "Speed &limit");
    case RouteList::Slope:
        return QCoreApplication::translate("evo::StudioWindow", "Sl&ope");
    case RouteList::Tunnel:
        return QCoreApplication::translate("evo::StudioWindow", "&Tunnel");
    case RouteList::Sign:
        return QCoreApplication::translate("evo::StudioWindow", "Sig&n");
    case RouteList::Sound:
        return QCoreApplication::translate("evo::StudioWindow", "Line-side so&und");
    case RouteList::StopSound:
        return QCoreApplication::translate("evo::StudioWindow", "Stop soun&d");
    case RouteList::SpeedUnit:
        return QCoreApplication::translate("evo::StudioWindow", "&Film speed");
    // A list without a case above still gets a menu item, under its plain, untranslated name and
    // without a key letter.
    default:
        return QString::fromStdString(std::string(routeListName(list)));
    }
}

} // namespace

// Frame 12345 at 30 frames a second is 411.5 s: whole is 411 and hundredths 50, which gives
// 0:06:51.50. Both parts are rounded down, so the hundredths cannot reach 100 and the text does
// not run ahead of the frame.
QString StudioWindow::positionText(int frame, double fps) {
    // Guards the division below against a rate that is not known.
    if (fps <= 0) {
        fps = 30;
    }
    const double seconds = frame / fps;
    const int whole = static_cast<int>(std::floor(seconds));
    const int hundredths = static_cast<int>(std::floor((seconds - whole) * 100));
    return tr("frame %1   %2:%3:%4.%5")
        .arg(frame)
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths, 2, 10, QLatin1Char('0'));
}

StudioWindow::StudioWindow(StudioServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)),
      source_(std::make_unique<StudioFrameSource>()) {
    setObjectName(QStringLiteral("Studio"));
    setWindowTitle(tr("Route studio"));
    connect(source_.get(), &StudioFrameSource::frameReady, this, &StudioWindow::frameArrived);

    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    video_ = new StudioVideoView(panel);
    column->addWidget(video_, 1);
    column->addLayout(buildTransport(panel));
    timeline_ = new StudioTimeline(panel);
    column->addWidget(timeline_);
    setCentralWidget(panel);
    connect(timeline_, &StudioTimeline::frameClicked, this, &StudioWindow::goToFrame);

    play_.setTimerType(Qt::PreciseTimer);
    // Playing is a timer that goes one frame on at each tick; at the last frame it stops itself
    // through setPlaying, so that the button's icon changes too.
    connect(&play_, &QTimer::timeout, this, [this] {
        if (frame_ + 1 >= frameCount()) {
            setPlaying(false);
            return;
        }
        goToFrame(frame_ + 1);
    });

    // The menus create undo_ and redo_, which eventFilter dereferences, so they have to exist
    // before the filter is installed below.
    buildMenus();
    buildDocks();
    // Route undo and redo from every part of the window: a text field keeps its own only while
    // its text is being typed.
    qApp->installEventFilter(this);
    statusBar()->showMessage(tr("Ready"));
    showPosition();
    resize(1100, 820);
}

// Defined here and not in the header, where the classes behind the unique_ptr members are only
// declared: deleting them needs the full types.
StudioWindow::~StudioWindow() = default;

QHBoxLayout* StudioWindow::buildTransport(QWidget* panel) {
    auto* row = new QHBoxLayout;
    playButton_ = new QToolButton(panel);
    playButton_->setObjectName(QStringLiteral("Play"));
    playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    playButton_->setToolTip(tr("Play or pause (Space)"));
    connect(playButton_, &QToolButton::clicked, this, [this] { setPlaying(!playing()); });
    row->addWidget(playButton_);

    slider_ = new QSlider(Qt::Horizontal, panel);
    slider_->setObjectName(QStringLiteral("FrameSlider"));
    // Without focus the slider does not take the arrow and page keys, which keyPressEvent uses for
    // its own steps.
    slider_->setFocusPolicy(Qt::NoFocus);
    // A single position until videoOpened sets the real length.
    slider_->setRange(0, 0);
    // While the slider is held the picture is the nearest key frame (quick in a long camera
    // video); letting go shows the exact frame.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // When the slider already stands at frame_ there is nowhere to go.
        if (value != frame_) {
            goToFrame(value);
        }
    });
    // Asks for the frame directly, since goToFrame would return at once: frame_ already holds this
    // number from the drag.
    connect(slider_, &QSlider::sliderReleased, this, [this] { source_->request(frame_); });
    row->addWidget(slider_, 1);

    position_ = new QLabel(panel);
    position_->setObjectName(QStringLiteral("Position"));
    // Room for a seven-digit frame number, so that the buttons beside the label do not shift as
    // the digits grow.
    position_->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("frame 0000000   0:00:00.00")) + 8);
    position_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(position_);

    auto* go = new QToolButton(panel);
    go->setObjectName(QStringLiteral("GoToFrame"));
    go->setText(tr("Go to…"));
    go->setToolTip(tr("Go to a frame (Ctrl+G)"));
    connect(go, &QToolButton::clicked, this, &StudioWindow::askGoToFrame);
    row->addWidget(go);

    auto* zoomIn = new QToolButton(panel);
    zoomIn->setText(QStringLiteral("+"));
    zoomIn->setToolTip(tr("Zoom the timeline in (Ctrl+wheel, Ctrl++)"));
    auto* zoomOut = new QToolButton(panel);
    zoomOut->setText(QStringLiteral("−"));
    zoomOut->setToolTip(tr("Zoom the timeline out (Ctrl+-)"));
    row->addWidget(zoomIn);
    row->addWidget(zoomOut);
    connect(zoomIn, &QToolButton::clicked, this, [this] { timeline_->zoomIn(); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { timeline_->zoomOut(); });
    return row;
}

void StudioWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* newRoute = file->addAction(tr("&New route from a video…"));
    newRoute->setObjectName(QStringLiteral("NewRoute"));
    newRoute->setShortcut(QKeySequence::New);
    // The lambda drops the bool that triggered carries; newRouteFromVideo has a QString parameter,
    // which a bool cannot fill, and is to be called with its default.
    connect(newRoute, &QAction::triggered, this, [this] { newRouteFromVideo(); });
    QAction* openRoute = file->addAction(tr("&Open route…"));
    openRoute->setObjectName(QStringLiteral("OpenRoute"));
    openRoute->setShortcut(QKeySequence::Open);
    connect(openRoute, &QAction::triggered, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, tr("Open the route of a scenario folder"),
                                              QString::fromStdString(folder_.string()));
        // The dialog gives an empty string when it is cancelled, and then the studio stays as it
        // is.
        if (!folder.isEmpty()) {
            openScenario(folder.toStdString());
        }
    });
    QAction* openVideoAction = file->addAction(tr("Open &video…"));
    openVideoAction->setObjectName(QStringLiteral("OpenVideo"));
    connect(openVideoAction, &QAction::triggered, this, [this] {
        const QString path =
            chooseFileToOpen(this, tr("Open a video"), QString(),
                             tr("Videos (*.avi *.mp4 *.mkv *.mov *.webm *.m4v);;All files (*)"));
        if (!path.isEmpty()) {
            openVideo(path.toStdString());
        }
    });
    save_ = file->addAction(QStringLiteral("&Save"));
    save_->setObjectName(QStringLiteral("Save"));
    save_->setShortcut(QKeySequence::Save);
    // Disabled to begin with, like the other route actions below, as no route is open while the
    // window is being built.
    save_->setEnabled(false);
    connect(save_, &QAction::triggered, this, &StudioWindow::save);
    saveAs_ = file->addAction(tr("Save &as…"));
    saveAs_->setObjectName(QStringLiteral("SaveAs"));
    // The desktop's own key where it has one; without a desktop (a bare window manager) Qt
    // knows none, and Ctrl+Shift+S is the one people expect.
    const QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    saveAs_->setShortcuts(saveAsKeys.isEmpty()
                              ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}
                              : saveAsKeys);
    saveAs_->setEnabled(false);
    connect(saveAs_, &QAction::triggered, this, [this] { saveAs(); });
    file->addSeparator();
    closeRoute_ = file->addAction(tr("&Close the route"));
    closeRoute_->setObjectName(QStringLiteral("CloseRoute"));
    closeRoute_->setShortcut(QKeySequence::Close);
    connect(closeRoute_, &QAction::triggered, this, &StudioWindow::closeRouteAsked);
    QAction* quit = file->addAction(tr("&Quit the studio"));
    quit->setObjectName(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence::Quit);
    // Goes through close and so through closeEvent, which asks about unsaved changes before the
    // window may go.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    undo_ = editMenu->addAction(QStringLiteral("&Undo"));
    undo_->setObjectName(QStringLiteral("Undo"));
    undo_->setShortcut(QKeySequence::Undo);
    undo_->setEnabled(false);
    connect(undo_, &QAction::triggered, this, &StudioWindow::undo);
    redo_ = editMenu->addAction(QStringLiteral("&Redo"));
    redo_->setObjectName(QStringLiteral("Redo"));
    // Ctrl+Shift+Z and Ctrl+Y on every desktop, with the platform's own redo key.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                 QKeySequence(Qt::CTRL | Qt::Key_Y)};
    // Adds only platform keys not yet in the list. The first entry, Ctrl+Shift+Z, stays the one
    // the menu shows, and eventFilter reads this same list to know which keys to keep from a text
    // field.
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(k)) {
            redoKeys.push_back(k);
        }
    }
    redo_->setShortcuts(redoKeys);
    redo_->setEnabled(false);
    connect(redo_, &QAction::triggered, this, &StudioWindow::redo);
    editMenu->addSeparator();
    addMenu_ = editMenu->addMenu(tr("&Add at the current frame"));
    addMenu_->setObjectName(QStringLiteral("AddMenu"));
    addMenu_->setEnabled(false);
    for (RouteList list : timelineLists()) {
        QAction* add = addMenu_->addAction(addLabel(list));
        // The name carries the list's enum value, so reordering RouteList renames these actions
        // for whoever looks them up by name.
        add->setObjectName(QStringLiteral("Add_%1").arg(static_cast<int>(list)));
        // The list is captured by value, as the loop variable is gone when the action fires.
        connect(add, &QAction::triggered, this, [this, list] { addEntry(list); });
    }
    delete_ = editMenu->addAction(tr("&Delete the selected entry"));
    delete_->setObjectName(QStringLiteral("Delete"));
    delete_->setShortcut(QKeySequence::Delete);
    delete_->setEnabled(false);
    connect(delete_, &QAction::triggered, this, &StudioWindow::deleteSelected);
    QAction* inspect = editMenu->addAction(tr("&Edit the selected entry's fields"));
    inspect->setObjectName(QStringLiteral("EditFields"));
    inspect->setShortcut(Qt::Key_F2);
    connect(inspect, &QAction::triggered, this, [this] {
        // Looked up when the action fires and not here, because buildDocks runs after buildMenus;
        // inspector_ is likewise read through this at that moment.
        if (auto* dock = findChild<QDockWidget*>(QStringLiteral("InspectorDock"))) {
            dock->raise(); // it may lie behind the Route tab
        }
        inspector_->focusFirstField();
    });

    QMenu* videoMenu = menuBar()->addMenu(QStringLiteral("&Video"));
    QAction* play = videoMenu->addAction(tr("&Play / pause"));
    play->setShortcut(Qt::Key_Space);
    connect(play, &QAction::triggered, this, [this] { setPlaying(!playing()); });
    QAction* go = videoMenu->addAction(tr("&Go to frame…"));
    go->setShortcut(Qt::CTRL | Qt::Key_G);
    connect(go, &QAction::triggered, this, &StudioWindow::askGoToFrame);
    videoMenu->addSeparator();
    QAction* zin = videoMenu->addAction(tr("Zoom timeline &in"));
    // On keyboards where "+" is typed as Shift with "=", Ctrl+= zooms in without the Shift.
    zin->setShortcuts({QKeySequence::ZoomIn, Qt::CTRL | Qt::Key_Equal});
    connect(zin, &QAction::triggered, this, [this] { timeline_->zoomIn(); });
    QAction* zout = videoMenu->addAction(tr("Zoom timeline &out"));
    zout->setShortcut(QKeySequence::ZoomOut);
    connect(zout, &QAction::triggered, this, [this] { timeline_->zoomOut(); });
    QAction* fit = videoMenu->addAction(tr("Whole route in the &timeline"));
    fit->setShortcut(Qt::CTRL | Qt::Key_0);
    connect(fit, &QAction::triggered, this, [this] { timeline_->zoomToFit(); });

    QMenu* routeMenu = menuBar()->addMenu(QStringLiteral("&Route"));
    QAction* check = routeMenu->addAction(tr("&Check the route"));
    check->setObjectName(QStringLiteral("Check"));
    check->setShortcut(Qt::Key_F7);
    connect(check, &QAction::triggered, this, &StudioWindow::checkNow);
    QAction* track = routeMenu->addAction(tr("&Import GPS track…"));
    track->setObjectName(QStringLiteral("ImportTrack"));
    track->setShortcut(Qt::CTRL | Qt::Key_I);
    connect(track, &QAction::triggered, this, [this] {
        const QString file = chooseFileToOpen(
            this, tr("Import a GPS track"), QString::fromStdString(folder_.string()),
            tr("GPS tracks (*.gpx *.nmea *.nma *.txt *.log);;All files (*)"));
        if (!file.isEmpty()) {
            importTrack(file.toStdString());
        }
    });
    QAction* openDataAction = routeMenu->addAction(tr("Open &data…"));
    openDataAction->setObjectName(QStringLiteral("OpenDataAction"));
    openDataAction->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    connect(openDataAction, &QAction::triggered, this, &StudioWindow::openData);
    QAction* apply = routeMenu->addAction(tr("&Put the track into the route"));
    apply->setObjectName(QStringLiteral("ApplyTrackAction"));
    apply->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
    connect(apply, &QAction::triggered, this, [this] { applyTrack(); });
    // Nudging the sync: the frame shown is tied to a track time a little earlier or later.
    QMenu* syncMenu = routeMenu->addMenu(tr("&Sync with the track"));
    struct Nudge {
        const char* name;
        QString text;
        QKeyCombination key;
        double seconds;
    };
    // The keys use Alt, which no entry of StepKeys has, so they do not clash with the steps
    // through the video. Positive seconds make the track time later.
    for (const Nudge& n : {
             Nudge{"SyncLater", tr("Track time 1 s &later"), Qt::ALT | Qt::Key_Right, 1},
             Nudge{"SyncEarlier", tr("Track time 1 s &earlier"), Qt::ALT | Qt::Key_Left, -1},
             Nudge{"SyncLaterTenth", tr("Track time 0.1 s l&ater"), Qt::ALT | Qt::Key_Period, 0.1},
             Nudge{"SyncEarlierTenth", tr("Track time 0.1 s ea&rlier"), Qt::ALT | Qt::Key_Comma,
                   -0.1},
         }) {
        QAction* a = syncMenu->addAction(n.text);
        a->setObjectName(QString::fromLatin1(n.name));
        a->setShortcut(QKeySequence(n.key));
        // The seconds are copied into the lambda, since n refers to an element of a temporary list
        // that ends with the loop.
        connect(a, &QAction::triggered, this, [this, s = n.seconds] { nudgeSync(s); });
    }
    QAction* stood = syncMenu->addAction(tr("The frame shown &stood here (middle of the stand)"));
    connect(stood, &QAction::triggered, this, &StudioWindow::syncToStand);
    QAction* typeTime = syncMenu->addAction(tr("&Type the track time of this frame"));
    typeTime->setShortcut(Qt::CTRL | Qt::Key_T);
    connect(typeTime, &QAction::triggered, this, [this] {
        // While the field is disabled the shortcut does nothing, rather than putting the focus
        // where nothing can be typed.
        if (syncTime_->isEnabled()) {
            syncTime_->setFocus(Qt::ShortcutFocusReason);
            syncTime_->selectAll();
        }
    });
    routeMenu->addSeparator();
    drive_ = routeMenu->addAction(tr("&Drive from here"));
    drive_->setObjectName(QStringLiteral("DriveFromHere"));
    drive_->setShortcut(Qt::Key_F5);
    drive_->setEnabled(false);
    connect(drive_, &QAction::triggered, this, &StudioWindow::driveFromHere);
}

// Stops playing first, as the timer would go on ticking while a message box is open.
bool StudioWindow::openVideo(const std::string& path) {
    setPlaying(false);
    // A video to look at (and to make a new route of) stands alone: the route open so far
    // is closed, its changes asked about first.
    if (editor_ && !settleChanges()) {
        return false;
    }
    closeRoute();
    if (!source_->open(path)) {
        QMessageBox::warning(
            this, windowTitle(),
            tr("%1: this video cannot be read.").arg(QString::fromStdString(path)));
        return false;
    }
    videoOpened();
    // No real frame has this number, so goToFrame(0) does its whole work even when the previous
    // video also stood at frame 0; otherwise it would return early and the new first picture would
    // not be requested.
    frame_ = -1;
    goToFrame(0);
    return true;
}

// Fits slider, timeline and play timer to the video that source_ has just opened; it has to be
// open already, as length and rate are read from it.
void StudioWindow::videoOpened() {
    const std::string& path = source_->path();
    // If the slider stood beyond the new end, Qt moves it back and emits valueChanged, so
    // goToFrame may run from within this call. From frame 500 with a new video of 100 frames it
    // goes to 99.
    slider_->setRange(0, source_->frameCount() - 1);
    timeline_->setFrameRate(source_->frameRate());
    timeline_->setFrameCount(source_->frameCount());
    // The timer takes whole milliseconds: 25 frames a second give 40, and 30 give 33.33, rounded
    // to 33.
    play_.setInterval(static_cast<int>(std::lround(1000 / source_->frameRate())));
    statusBar()->showMessage(tr("%1: %2 frames at %3 frames a second")
                                 .arg(QString::fromStdString(path))
                                 .arg(source_->frameCount())
                                 .arg(source_->frameRate(), 0, 'g', 4));
}

int StudioWindow::frameCount() const {
    return source_->frameCount();
}

double StudioWindow::frameRate() const {
    // With no video open, 30 stands in, so that the position text and the steps in seconds have a
    // rate to work with.
    return source_->isOpen() ? source_->frameRate() : 30;
}

// The one way to change the frame shown. Out-of-range numbers are welcome, since callers such as
// stepFrames rely on the clamping here; a frame that is already current costs nothing.
void StudioWindow::goToFrame(int frame) {
    // At least 0, because std::clamp needs its upper bound not to lie below the lower one, as it
    // would with no frames.
    const int last = std::max(frameCount() - 1, 0);
    frame = std::clamp(frame, 0, last);
    if (frame == frame_) {
        return;
    }
    // Set before the controls are told, so that a signal coming back with the same number finds
    // nothing to do.
    frame_ = frame;
    // The second argument says that the slider is being dragged, when a nearby key frame will do;
    // the release handler in buildTransport asks for the exact one.
    source_->request(frame, slider_->isSliderDown());
    {
        // The slider only follows here: with its signals blocked, a move that came from the keys,
        // timeline or timer is not reported as a new one.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(frame);
    }
    timeline_->setCurrentFrame(frame);
    showPosition();
    showTrackPosition();
}

void StudioWindow::stepFrames(int frames) {
    goToFrame(frame_ + frames);
}

void StudioWindow::stepSeconds(int seconds) {
    // Rounded to the nearest frame: at 29.97 frames a second one second is 30 frames and a minute,
    // 1798.2, is 1798. A step past either end stops there, in goToFrame.
    goToFrame(frame_ + static_cast<int>(std::lround(seconds * frameRate())));
}

// Button, menu, end of video and closing all come through here. Asking to play with no video open
// counts as stopping.
void StudioWindow::setPlaying(bool on) {
    if (on && source_->isOpen()) {
        play_.start();
    } else {
        play_.stop();
    }
    // The icon follows the timer's real state and not the argument, so a refused start still shows
    // the play sign.
    playButton_->setIcon(
        style()->standardIcon(play_.isActive() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void StudioWindow::askGoToFrame() {
    // Without a video there is no range of frames to offer.
    if (!source_->isOpen()) {
        return;
    }
    bool ok = false;
    const int frame =
        QInputDialog::getInt(this, tr("Go to frame"), tr("Frame (0 to %1):").arg(frameCount() - 1),
                             frame_, 0, frameCount() - 1, 1, &ok);
    if (ok) {
        goToFrame(frame);
    }
}

void StudioWindow::showPosition() {
    // frame_ is briefly -1 while a video is being opened; the label shows 0 rather than a negative
    // time.
    position_->setText(positionText(std::max(frame_, 0), frameRate()));
}

// The number that comes with the picture is not compared with frame_: during a drag the picture is
// a key frame nearby, and it is to be shown all the same.
void StudioWindow::frameArrived(int, std::shared_ptr<const Image> picture) {
    video_->setPicture(std::move(picture));
}

void StudioWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first showing sets the dock heights, so sizes the user has dragged survive hiding
    // and showing the window again.
    if (!shownOnce_) {
        shownOnce_ = true;
        // Once the window has its size: the map gets the room to be read, the inspector keeps
        // a signal's seven fields in view.
        auto* inspector = findChild<QDockWidget*>(QStringLiteral("InspectorDock"));
        auto* checker = findChild<QDockWidget*>(QStringLiteral("CheckerDock"));
        auto* track = findChild<QDockWidget*>(QStringLiteral("TrackDock"));
        if (inspector && checker && track) {
            // A zero timer runs when control is back in the event loop, after this event has been
            // handled. The three heights are wishes in pixels, which Qt fits to the room there is.
            QTimer::singleShot(0, this, [this, inspector, checker, track] {
                resizeDocks({inspector, checker, track}, {330, 110, 380}, Qt::Vertical);
            });
        }
    }
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    setPlaying(false);
    // Cancelling the question ignores the event, which keeps the window open with the route
    // untouched.
    if (!settleChanges()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The base class has the last word on closing, so closed is emitted only when the event is
    // still accepted after it.
    if (event->isAccepted()) {
        Q_EMIT closed();
    }
}

// Before a shortcut fires, Qt sends the focused widget a ShortcutOverride; a QLineEdit accepts it
// for undo and redo and so keeps the key for itself. Stopping that event here lets the route's own
// undo and redo have the key. The filter sits on the whole application, so every other event is
// passed on.
bool StudioWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return QMainWindow::eventFilter(watched, event);
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Leaves alone a field whose text the user has edited since it was last set, so that undo
    // works on the typing, and fields that belong to other windows.
    if (!field || field->isModified() || (field->window() != this && !isAncestorOf(field))) {
        return QMainWindow::eventFilter(watched, event);
    }
    // Key and modifiers together, in the form the actions keep their shortcuts in.
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* a : {undo_, redo_}) {
        if (a->shortcuts().contains(pressed)) {
            // Not taken by the field: the shortcut goes to the window's action.
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Gets the keys that the focused child has not used itself. Ctrl+Right at 25 frames a second finds
// the entry with 60 seconds and so moves 1500 frames on.
void StudioWindow::keyPressEvent(QKeyEvent* event) {
    // Masks out the keypad flag, which macOS also sets for the arrow keys and which would spoil
    // the exact comparison. Alt stays in, so that Alt with an arrow is not taken for a plain step.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    for (const StepKey& k : StepKeys) {
        if (event->key() == k.key && mods == k.modifiers) {
            k.frames != 0 ? stepFrames(k.frames) : stepSeconds(k.seconds);
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Home) {
        goToFrame(0);
    } else if (event->key() == Qt::Key_End) {
        goToFrame(frameCount() - 1);
    } else {
        // Whatever is not a step is left to the base class, which may pass it on.
        QMainWindow::keyPressEvent(event);
    }
}

} // namespace evo
