#include "gui/driving/DrivingWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "controls/Serial.h"
#include "devices/QtSerialPort.h"
#include "gui/DesktopSettings.h"
#include "gui/DriveArchive.h"
#include "gui/QtHost.h"
#include "gui/driving/Form1View.h"
#include "gui/driving/GamePadPoller.h"
#include "gui/driving/KeyMap.h"
#include "gui/driving/OtherWindows.h"
#include "gui/driving/QtStepTimers.h"
#include "gui/driving/ReplayPlayer.h"
#include "gui/driving/SerialSetupDialog.h"
#include "platform/Host.h"
#include "platform/VideoReader.h"
#include "record/DriveInput.h"
#include "record/DriveRecordFile.h"
#include "record/DriveRecorder.h"
#include "remote/RemoteServer.h"
#include "route/Stations.h"
#include "shell/Form1.h"

namespace evo {

namespace {

// A label that shows what fits of its text, ending in an ellipsis.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The menu bar gives a corner widget its size hint, whatever its maximum.
    QSize sizeHint() const override { return QLabel::sizeHint().boundedTo(maximumSize()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

Form1Canvas::Form1Canvas(QWidget* parent, ProgramState& ps) : QWidget(parent), ps_(ps) {
    // Only the cab is black: the menu bar, menus, boxes and dialogs keep the desktop's palette.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void Form1Canvas::setZoom(double zoom) {
    if (zoom != zoom_) {
        zoom_ = zoom;
        update();
    }
}

ViewScale Form1Canvas::view() const {
    if (zoom_ > 0) {
        return ViewScale{zoom_, QPointF()};
    }
    return fitView(model_, size());
}

// At 1:1 on a plain screen the models are painted straight into the window; otherwise into a
// picture of their own size, kept between paints, that is then drawn scaled.
void Form1Canvas::setWide(bool on, double opacity, QSize videoFrame) {
    wide_ = on;
    opacity_ = opacity;
    videoFrame_ = videoFrame;
    tellPictureSize();
    applySurface();
    update();
}

void Form1Canvas::setVideoConversion(const std::string& choice) {
    if (choice != conversion_) {
        conversion_ = choice;
        glFailed_ = false; // a new choice tries OpenGL again
        applySurface();
        update();
    }
}

bool Form1Canvas::onGraphicsCard() const {
    return surface_ != nullptr && surface_->isVisible() && !surface_->broken();
}

// The OpenGL surface covers the canvas while the wide view is drawn on the graphics card. It
// is made, hidden, before the window shows whenever the wide view would use it: a window that
// gets its first OpenGL widget while shown is made anew by Qt (another window for the window
// manager). OpenGL is asked once what it runs on.
void Form1Canvas::applySurface() {
    bool card = false;
    if (!glFailed_ && conversion_ != "cpu") {
        if (!gl_) {
            gl_ = probeOpenGl();
        }
        card = useGraphicsCard(conversion_, *gl_);
    }
    const bool gpu = card && wide_;
    if (card && surface_ == nullptr) {
        surface_ = new WideGlSurface(this, ps_);
        surface_->layout = [this] { return wideView(); };
        surface_->viewSize = [this] { return size() + QSize(0, hiddenTop()); };
        surface_->failed = [this] {
            glFailed_ = true;
            applySurface();
            update();
        };
    }
    if (surface_ != nullptr) {
        surface_->opacity = opacity_;
        surface_->setGeometry(rect());
        surface_->setVisible(gpu);
        if (gpu) {
            surface_->update();
        }
    }
    if (gpu != planesTold_) {
        planesTold_ = gpu;
        if (planesWanted) {
            planesWanted(gpu);
        }
    }
}

void Form1Canvas::setUnderMenuBar(bool on) {
    if (on != underMenuBar_) {
        underMenuBar_ = on;
        tellPictureSize();
        update();
    }
}

int Form1Canvas::hiddenTop() const {
    return underMenuBar_ ? std::max(0, y()) : 0;
}

WideLayout Form1Canvas::wideView() const {
    const int top = hiddenTop();
    WideLayout layout = wideLayout(size() + QSize(0, top), videoFrame_, model_);
    layout.video.translate(0, -top);
    for (WideLayout::Region& r : layout.regions) {
        r.at.ry() -= top;
    }
    return layout;
}

// The decoder converts each picture once, to the size it is shown at.
void Form1Canvas::tellPictureSize() {
    QSize wanted(0, 0);
    if (wide_) {
        const double ratio = devicePixelRatioF();
        wanted = (QSizeF(wideView().video.size()) * ratio).toSize();
    }
    if (wanted != pictureSize_) {
        pictureSize_ = wanted;
        if (pictureSizeChanged) {
            pictureSizeChanged(wanted);
        }
    }
}

void Form1Canvas::mouseMoveEvent(QMouseEvent* event) {
    if (pointerMoved) {
        pointerMoved(event->position().toPoint());
    }
    QWidget::mouseMoveEvent(event);
}

void Form1Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sizeChanged) {
        sizeChanged();
    }
    tellPictureSize();
    if (surface_ != nullptr) {
        surface_->setGeometry(rect());
    }
}

void Form1Canvas::paintEvent(QPaintEvent* event) {
    if (wide_ && onGraphicsCard()) {
        return; // the OpenGL surface covers the whole canvas
    }
    QPainter painter(this);
    if (wide_) {
        const WideLayout layout = wideView();
        std::shared_ptr<const Image> frame;
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            frame = ps_.presentation.FrameSurface;
        }
        widePainter_.paintVideo(painter, frame.get(), layout, size() + QSize(0, hiddenTop()));
        std::lock_guard<std::mutex> guard(ps_.lock);
        widePainter_.paintInstruments(painter, ps_, layout, opacity_);
        return;
    }
    const ViewScale v = view();
    const double ratio = devicePixelRatioF();
    // The video frame is painted from a handle taken under the lock, without it, so that the
    // steps never wait on the copy of its pixels; the rest is painted under the lock.
    std::shared_ptr<const Image> frame;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        frame = ps_.presentation.FrameSurface;
    }
    // Area by area: two needles far apart repaint two small areas, not the box of both.
    const auto paintAreas = [&](QPainter& into, const std::vector<QRect>& areas) {
        for (const QRect& area : areas) {
            into.save();
            painter_.paintVideoLayer(into, frame.get(), area);
            into.restore();
        }
        std::lock_guard<std::mutex> guard(ps_.lock);
        for (const QRect& area : areas) {
            into.save();
            painter_.paintOverVideo(into, ps_, area);
            into.restore();
        }
    };
    if (v.scale == 1 && v.offset.isNull() && ratio == 1) {
        const QRegion& region = event->region();
        paintAreas(painter, std::vector<QRect>(region.begin(), region.end()));
        return;
    }
    if (buffer_.size() != model_) {
        buffer_ = QImage(model_, QImage::Format_RGB32);
        QPainter into(&buffer_);
        paintAreas(into, {QRect(QPoint(0, 0), model_)});
    } else {
        std::vector<QRect> areas;
        for (const QRect& widgetArea : event->region()) {
            const QRect area = v.toModelArea(widgetArea) & QRect(QPoint(0, 0), model_);
            if (!area.isEmpty()) {
                areas.push_back(area);
            }
        }
        QPainter into(&buffer_);
        paintAreas(into, areas);
    }
    const QRectF target(v.offset, QSizeF(model_) * v.scale);
    if (target != QRectF(rect())) {
        painter.fillRect(rect(), Qt::black);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !v.wholeOn(ratio));
    painter.drawImage(target, buffer_);
}

void Form1Canvas::updateIfChanged() {
    Form1Signature now;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        now = form1Signature(ps_);
    }
    if (wide_) {
        // The instruments stand over the video: any change repaints the whole view. While
        // video frames arrive, the next one repaints it within a tick: the change waits for
        // it (and is looked at again at the next call, in case the video stopped).
        if (anyScheduled_ && now != scheduled_ && videoRunning_.isValid() &&
            videoRunning_.elapsed() < 60) {
            return;
        }
        if (!anyScheduled_ || now != scheduled_) {
            if (onGraphicsCard()) {
                surface_->update();
            } else {
                update();
            }
        }
    } else if (!anyScheduled_ || now.marks.size() != scheduled_.marks.size() ||
               now.marks.front() != scheduled_.marks.front()) {
        update(); // the first or another set of controls, or another client size
    } else if (now.controls != scheduled_.controls) {
        // Each changed control where it was and where it is now; Qt joins the areas.
        const ViewScale v = view();
        for (std::size_t i = 1; i < now.marks.size(); ++i) {
            const ControlMark& was = scheduled_.marks[i];
            const ControlMark& is = now.marks[i];
            if (was != is) {
                update(v.toWidget(QRect(was.left, was.top, was.width, was.height)));
                update(v.toWidget(QRect(is.left, is.top, is.width, is.height)));
            }
        }
    }
    if (anyScheduled_ && now.frame != scheduled_.frame && !wide_) {
        update(view().toWidget(QRect(0, 0, 480, 240)));
    }
    scheduled_ = std::move(now);
    anyScheduled_ = true;
}

void Form1Canvas::updateVideoIfChanged() {
    std::uint64_t frame = 0;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        frame = videoSignature(ps_);
    }
    if (anyScheduled_ && frame != scheduled_.frame) {
        // Painted at once: the frame arrived in an event of its own, and a posted update would
        // take the event loop round once more for each of thirty frames a second.
        if (wide_) {
            if (onGraphicsCard()) {
                surface_->repaint();
            } else {
                repaint();
            }
            videoRunning_.start();
        } else {
            repaint(view().toWidget(QRect(0, 0, 480, 240)));
        }
        scheduled_.frame = frame;
    } else if (!anyScheduled_) {
        updateIfChanged();
    }
}

void Form1Canvas::mousePressEvent(QMouseEvent* event) {
    bool onBack = false;
    QPointF at = view().toModel(event->position());
    if (wide_) {
        const std::optional<QPointF> model = wideView().toModel(event->position());
        if (!model) {
            return;
        }
        at = *model;
    }
    const QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        if (ps_.form1 && ps_.form1->back.visible) {
            const Place& p = ps_.form1->back.place;
            onBack = QRect(p.left, p.top, p.width, p.height).contains(pixel);
        }
    }
    if (onBack) {
        Q_EMIT backClicked();
    }
}

DrivingWindow::DrivingWindow(ProgramState& ps, Host& host, TForm3Window* form3, TForm4Window* form4,
                             DriveArchive* archive, DesktopSettings* settings,
                             const RecordedDrive* replay)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      ps_(ps), host_(host), form3_(form3), form4_(form4),
      // A replay is no drive of its own to keep: it leaves only its lines in the run's history.
      recording_(archive ? std::make_unique<DriveRecording>(ps, *archive, replay == nullptr)
                         : nullptr),
      timers_(replay ? std::make_unique<ReplayStepTimers>(ps) : std::make_unique<QtStepTimers>(ps)),
      settings_(settings) {
    setObjectName(QStringLiteral("Form1"));
    if (replay) {
        // The sounds end where they ended in the recorded drive (the recording, if any, wraps
        // these channels).
        std::lock_guard<std::mutex> guard(ps_.lock);
        realChannels_ = ps_.channels;
        if (realChannels_) {
            replayChannels_ = std::make_unique<ReplayChannels>(*realChannels_, replay->ends);
            ps_.channels = replayChannels_.get();
        }
    }
    if (recording_) {
        recording_->begin();
    }
    form_ = std::make_unique<TForm1>(ps, *timers_);
    form_->hideWindow = [this] { close(); };
    // ComPort1: closed until the Controller menu opens it; chunks arrive on this thread.
    serial_ = std::make_unique<QtSerialPort>();
    serial_->COMOpened = [&host] {
        host.messageBox(tr("Connected to the controller.").toStdString());
    };
    // The closing may close the port while the train state is locked: the box waits.
    serial_->COMClosed = [&host] {
        QTimer::singleShot(0, qApp, [&host] {
            host.messageBox(tr("Disconnected from the controller.").toStdString());
        });
    };
    // The device went away: the port is closed already; the box says why.
    serial_->COMLost = [this, &host](const std::string& reason) {
        // A hand leaving the handle: the emergency brake, as for a game controller unplugged;
        // the last notch the controller sent stays no longer.
        if (!player_) {
            {
                std::lock_guard<std::mutex> guard(ps_.lock);
                apply(DriveInput{DriveInput::Kind::SerialLost});
            }
            refresh();
        }
        updateControllerMenu();
        QTimer::singleShot(0, qApp, [&host, reason] {
            host.messageBox(tr("Disconnected from the controller.").toStdString() + "\n" + reason);
        });
    };
    serial_->onReceived([this](const std::string& chunk) {
        if (player_) {
            return; // a recorded drive plays: the driver's inputs change nothing
        }
        if (paused()) {
            // The controller's handle stands where its chunks put it: they take effect when
            // the drive goes on.
            if (heldSerial_.size() < 64) {
                heldSerial_.push_back(chunk.substr(0, MaxSerialChunkBytes));
            }
            return;
        }
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            DriveInput input;
            input.kind = DriveInput::Kind::Serial;
            input.text = chunk.substr(0, MaxSerialChunkBytes);
            apply(input);
        }
        refresh();
    });
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        ps_.serial = serial_.get();
    }
    // Keys typed into the value display or the help window drive this window.
    if (form3_) {
        form3_->keyTarget = this;
    }
    if (form4_) {
        form4_->keyTarget = this;
    }
    timers_->afterSlowStep = [this] {
        refresh();
        if (remote_) {
            remote_->publish();
        }
    };
    // Only the steps and the handlers change the controls (each refreshes); a new video
    // picture repaints the video area alone.
    timers_->afterVideoFrame = [this] { canvas_->updateVideoIfChanged(); };

    canvas_ = new Form1Canvas(this, ps);
    canvas_->pictureSizeChanged = [this](QSize size) {
        timers_->setPictureSize(size.width(), size.height());
    };
    canvas_->planesWanted = [this](bool on) { timers_->setPlanes(on); };
    // Full screen in the wide view, the video fills the screen: the menu bar shows only while
    // the pointer stands at the top edge.
    canvas_->setMouseTracking(true);
    canvas_->pointerMoved = [this](QPoint at) {
        if (!wide_ || !fullScreen_) {
            return;
        }
        if (!menuBar()->isVisible() && at.y() <= 1) {
            menuBar()->show();
        } else if (menuBar()->isVisible() && at.y() > 8) {
            menuBar()->hide();
        }
    };
    setCentralWidget(canvas_);
    connect(canvas_, &Form1Canvas::backClicked, this, &DrivingWindow::BackClick);
    setFocusPolicy(Qt::StrongFocus);

    // Notes of the preparation go to this window's status area.
    QtHost* qtHost = dynamic_cast<QtHost*>(&host);
    std::function<void(const std::string&)> otherNotices;
    if (qtHost) {
        otherNotices = std::move(qtHost->noticeLine);
        qtHost->noticeLine = [this](const std::string& text) { showNotice(text); };
    }
    form_->FormCreate();
    if (qtHost) {
        qtHost->noticeLine = std::move(otherNotices);
    }
    if (replay) {
        replayNote_ = replayNote(*replay);
        player_ = std::make_unique<ReplayPlayer>(ps, *this, *replay);
        player_->start();
    } else {
        pads_ = std::make_unique<GamePadPoller>(ps, host,
                                                GamePadPoller::defaultMappingFiles(ps.dataDir));
        pads_->changed = [this] { refresh(); };
    }

    int width = 640;
    int height = 440;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        width = ps_.form1->clientWidth;
        height = ps_.form1->clientHeight;
        setWindowTitle(windowCaption(ps_.form1->caption));
    }
    canvas_->setModelSize(QSize(width, height));
    canvas_->setFixedSize(width, height);
    buildMenus();
    buildViewMenus();
    buildPauseMenu();
    keepMenuKeysWithoutBar();
    if (player_) {
        // The note takes the room the menus leave, shortened with an ellipsis where it must
        // be (the caption and the tooltip carry it whole), so that no menu goes behind a ».
        auto* note = new ElidedLabel(replayNote_, this);
        note->setObjectName(QStringLiteral("ReplayNote"));
        note->setToolTip(replayNote_ + QStringLiteral("\n") +
                         tr("A recorded drive plays: the keys do not drive."));
        note->setContentsMargins(6, 0, 6, 0);
        note->setMaximumWidth(std::max(0, width - menuBar()->sizeHint().width()));
        menuBar()->setCornerWidget(note, Qt::TopRightCorner);
    }
    // A menu closed with Esc leaves the menu bar taking the keys, where a letter would open
    // another menu: once no menu is open any more, the keys go to the cab again.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToHide, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (QApplication::activePopupWidget() == nullptr && isActiveWindow()) {
                    setFocus(Qt::OtherFocusReason);
                    hideMenuBarAwayFromTop();
                }
            });
        });
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (settings_) {
        const UserSettings& saved = settings_->values();
        if (!saved.serialPort.empty()) {
            serial_->setPortName(saved.serialPort);
        }
        if (saved.serial) {
            serial_->setSettings(*saved.serial);
        }
        zoom_ = saved.zoom;
        fullScreen_ = saved.fullScreen;
        wide_ = saved.wideView;
        panelOpacity_ = saved.panelOpacity;
        canvas_->setVideoConversion(saved.videoConversion);
        applyView();
    }
    // A replay opens as its drive was shown; the settings stay as they are.
    if (replay != nullptr && replay->view.known) {
        const RecordedView& shown = replay->view;
        wide_ = shown.wide;
        fullScreen_ = shown.fullScreen;
        zoom_ = shown.zoom;
        if (shown.width > 0 && shown.height > 0) {
            wideSize_ = QSize(shown.width, shown.height);
        }
        applyView();
    }
    for (const auto& [name, on] :
         {std::pair{"WideView", wide_}, std::pair{"FullScreen", fullScreen_}}) {
        if (QAction* a = findChild<QAction*>(QLatin1String(name))) {
            a->setChecked(on);
        }
    }
    // The view is written down with the drive (the picture's size settles after the window
    // manager's answer), so that its replay opens so.
    viewRecordTimer_.setSingleShot(true);
    viewRecordTimer_.setInterval(300);
    connect(&viewRecordTimer_, &QTimer::timeout, this, &DrivingWindow::recordView);
    canvas_->sizeChanged = [this] { viewRecordTimer_.start(); };
    viewRecordTimer_.start();
}

DrivingWindow::~DrivingWindow() {
    canvas_->sizeChanged = nullptr; // the timer it starts goes before the canvas
    setRemote(nullptr);
    // The steps must not outlive the window that paints their results.
    timers_->stopFast();
    timers_->stopSlow();
    if (player_) {
        player_->stop();
    }
    if (recording_) {
        recording_->end();
    }
    releaseReplayChannels();
    std::lock_guard<std::mutex> guard(ps_.lock);
    if (ps_.serial == serial_.get()) {
        ps_.serial = nullptr;
    }
}

// The recorded ends of a replay's sounds belong to the replay alone: once its window has
// closed (the window itself stays until the program ends), the next drive's sounds end as the
// real channels end them. The recording, which wraps these channels, has let go of them first.
void DrivingWindow::releaseReplayChannels() {
    if (!replayChannels_) {
        return;
    }
    std::lock_guard<std::mutex> guard(ps_.lock);
    if (ps_.channels == replayChannels_.get()) {
        ps_.channels = realChannels_;
    }
    replayChannels_.reset();
}

void DrivingWindow::showNotice(const std::string& text) {
    notice_ = QString::fromStdString(text);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->showMessage(notice_);
}

void DrivingWindow::apply(const DriveInput& input) {
    applyDriveInput(ps_, input);
    recordInput(ps_, input);
}

// The menu bar's captions. In Japanese they are the form's: the design captions, or the ones
// the scenario's string.txt gives. In English they are the program's own.
QString DrivingWindow::menuCaption(const MenuItem& item) const {
    static const std::pair<const char*, const char*> English[] = {
        {"start1", QT_TR_NOOP("&Start")},           {"GoTo1", QT_TR_NOOP("&Move to station")},
        {"Show1", QT_TR_NOOP("&Display")},          {"menu_d1", QT_TR_NOOP("&Key help")},
        {"Controller1", QT_TR_NOOP("&Controller")}, {"Setup1", QT_TR_NOOP("Setup")},
        {"Connect1", QT_TR_NOOP("Connect")},
    };
    if (QLocale().language() != QLocale::Japanese) {
        for (const auto& [name, caption] : English) {
            if (item.name == name) {
                return tr(caption);
            }
        }
    }
    return QString::fromStdString(item.caption);
}

void DrivingWindow::addItems(QMenu* menu, const MenuItem& model) {
    for (const MenuItem& item : model.items) {
        QAction* action = menu->addAction(menuCaption(item));
        action->setObjectName(QString::fromStdString(item.name));
        action->setEnabled(item.enabled);
        const std::string name = item.name;
        connect(action, &QAction::triggered, this, [this, name] {
            MenuItem command;
            command.name = name;
            menuCommand(command);
        });
    }
}

// The menu bar from the form's menu models: "Start" is a command of the bar itself, the
// others are menus of their items.
void DrivingWindow::buildMenus() {
    std::lock_guard<std::mutex> guard(ps_.lock);
    Form1Model& f = *ps_.form1;
    for (const MenuItem* top : {&f.start1, &f.GoTo1, &f.Show1, &f.Controller1}) {
        const QString caption = menuCaption(*top);
        if (top->items.empty() && top->name == "start1") {
            QAction* action = menuBar()->addAction(caption);
            action->setObjectName(QString::fromStdString(top->name));
            connect(action, &QAction::triggered, this, [this] {
                if (!player_) {
                    start1Click();
                }
            });
            continue;
        }
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromStdString(top->name));
        menu->menuAction()->setObjectName(QString::fromStdString(top->name));
        addItems(menu, *top);
        if (top == &f.Controller1) {
            for (const char* port : {"COM11", "COM21"}) {
                if (QAction* a = menu->findChild<QAction*>(QString::fromLatin1(port))) {
                    a->setCheckable(true);
                }
            }
            connect(menu, &QMenu::aboutToShow, this, [this] { updateControllerMenu(); });
            if (pads_) {
                pads_->addMenuItems(menu);
            }
        }
    }
    updateControllerMenu();
}

// The Controller menu shows the port's state: the open port ticked, and "Connect" turned into
// "Disconnect" while it is open, each with the port it acts on.
void DrivingWindow::updateControllerMenu() {
    if (!serial_) {
        return;
    }
    const bool open = serial_->isOpen();
    const std::string port = serial_->portName();
    for (const auto& [action, name] : {std::pair{"COM11", "COM1"}, std::pair{"COM21", "COM2"}}) {
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(action))) {
            a->setChecked(open && port == name);
        }
    }
    if (QAction* toggle = findChild<QAction*>(QStringLiteral("Connect1"))) {
        toggle->setText(
            (open ? tr("Disconnect (%1)") : tr("Connect (%1)")).arg(QString::fromStdString(port)));
    }
}

void DrivingWindow::menuCommand(const MenuItem& item) {
    const std::string& name = item.name;
    if ((player_ || paused()) && (name.rfind("Sta", 0) == 0 || name == "menu_d1")) {
        return;
    }
    if (name.rfind("Sta", 0) == 0 || name == "menu_d1") {
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            DriveInput input;
            input.kind = DriveInput::Kind::Menu;
            input.text = name;
            apply(input);
        }
        refresh();
    }
    if (name == "COM11" || name == "COM21" || name == "Setup1" || name == "Connect1") {
        controllerCommand(name);
    }
}

// The Controller menu: port selection, the setup dialog, opening and closing. A port that
// cannot open shows the error box and stays closed. The settings keep the line settings of
// the dialog and only a port that opened, so that the next drive does not start from a port
// that failed.
void DrivingWindow::controllerCommand(const std::string& name) {
    if (name == "Setup1") {
        if (showSerialSetupDialog(this, *serial_) && settings_) {
            settings_->values().serial = serial_->settings();
            settings_->save();
        }
        updateControllerMenu();
        return;
    }
    if (name == "COM11") {
        serial_->setPortName("COM1");
    } else if (name == "COM21") {
        serial_->setPortName("COM2");
    }
    if (serial_->isOpen()) {
        serial_->close();
    } else if (std::string error; serial_->open(error)) {
        if (settings_) {
            settings_->values().serialPort = serial_->portName();
            settings_->save();
        }
    } else {
        host_.errorBox(error);
    }
    updateControllerMenu();
}

void DrivingWindow::showModal() {
    shownClosed_ = false;
    if (!form_->prepared()) {
        // A window with no cab and no video, driven on the values of the last train, would
        // only mislead: the error box has said what is wrong.
        close();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    if (fullScreen_) {
        showFullScreen();
    } else {
        // The saved place is the frame's. Moved before it is shown, the window manager puts
        // the frame there; moved once shown but not yet framed, the inside would go there.
        const std::optional<QPoint> saved =
            settings_ ? settings_->windowPosition("Form1") : std::nullopt;
        const std::optional<QPoint> place =
            saved ? placeOnScreen(*saved, frameGeometry().size()) : std::nullopt;
        if (place) {
            move(*place);
        }
        show();
        // The frame around the window is known now. A saved factor too large for this
        // screen (one kept from a larger screen) is shown as "fit" and stays saved.
        if (zoom_ != "fit" && zoomFactor(zoom_) > fitScale() + 1e-9) {
            zoom_ = "fit";
        }
        if (zoom_ == "fit") {
            applyView();
        }
        if (!place) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                const QSize outer = frameGeometry().size();
                move(area.x() + (area.width() - outer.width()) / 2,
                     area.y() + (area.height() - outer.height()) / 2);
            }
        }
        // The frame's real size is known once the window manager has framed the window.
        QTimer::singleShot(150, this, [this] {
            if (!fullScreen_ && isVisible()) {
                keepOnScreen();
                offerFittingZooms(); // the frame's size decides what fits
            }
        });
    }
    activateWindow();
    setFocus();
    refresh(); // a side window still open from the last drive comes up above this one
    if (shownClosed_) {
        return;
    }
    QEventLoop loop;
    connect(this, &DrivingWindow::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void DrivingWindow::start1Click() {
    if (!form_->closed()) {
        std::lock_guard<std::mutex> guard(ps_.lock);
        recordInput(ps_, DriveInput{DriveInput::Kind::Start});
    }
    form_->start1Click();
    refresh();
}

// A replay says so before the form's caption, with the recorded drive's train and date.
QString DrivingWindow::windowCaption(const std::string& caption) const {
    QString own = QString::fromStdString(caption);
    if (paused()) {
        own += QStringLiteral(" \u2014 ") + tr("Paused");
    }
    return replayNote_.isEmpty() ? own : replayNote_ + QStringLiteral(" \u2014 ") + own;
}

QString replayNote(const RecordedDrive& drive) {
    QString note = QCoreApplication::translate("evo::DrivingWindow", "Replay: train %1")
                       .arg(QString::fromStdString(drive.train));
    const QDateTime started =
        QDateTime::fromString(QString::fromStdString(drive.started), Qt::ISODate);
    if (started.isValid()) {
        note += QStringLiteral(", %1").arg(
            started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    return note;
}

void DrivingWindow::BackClick() {
    form_->BackClick();
}

void DrivingWindow::refresh() {
    canvas_->updateIfChanged();
    bool help = false;
    bool values = false;
    QString caption;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        help = ps_.presentation.helpVisible;
        values = ps_.presentation.valueDisplayVisible;
        caption = windowCaption(ps_.form1->caption);
    }
    if (caption != windowTitle()) {
        setWindowTitle(caption);
    }
    if (form4_) {
        showSideWindow(form4_, help);
    }
    if (form3_) {
        showSideWindow(form3_, values);
    }
    if (form3_ && values) {
        form3_->refreshValues();
    }
}

// A side window belongs to this window while shown: the window manager keeps it above, and
// this window's modality does not block its mouse and wheel. One left open by an earlier
// drive is tied to this window anew (shown again, so that the window manager restacks it).
void DrivingWindow::showSideWindow(QWidget* side, bool visible) {
    if (visible) {
        side->winId(); // makes the native window, so that it can be tied to this one
        QWindow* window = side->windowHandle();
        if (window && window->transientParent() != windowHandle()) {
            side->hide();
            window->setTransientParent(windowHandle());
        }
    }
    if (side->isVisible() != visible) {
        // Shown by the drive (F2, F3, or again with the next drive), never given the keys:
        // they stay with the driving window until the driver clicks the side window.
        side->setAttribute(Qt::WA_ShowWithoutActivating, true);
        // A window manager that focuses a new window of the focused one anyway (openbox for a
        // transient window) gets the keys handed back at once: for a short while after the
        // show, the side window's activation gives them back to this window (eventFilter).
        if (visible && isActiveWindow()) {
            side->setProperty("evoKeysStayWithDrive", true);
            QPointer<QWidget> guard(side);
            QTimer::singleShot(1000, this, [guard] {
                if (guard) {
                    guard->setProperty("evoKeysStayWithDrive", false);
                }
            });
        }
        side->setVisible(visible);
    }
}

// The side windows go with the drive whose values they show. Their shown flags stay, so that
// the next drive opens again those that were open.
void DrivingWindow::releaseSideWindows() {
    for (QWidget* side : {static_cast<QWidget*>(form3_), static_cast<QWidget*>(form4_)}) {
        if (side == nullptr) {
            continue;
        }
        side->hide();
        if (side->windowHandle() && side->windowHandle()->transientParent() == windowHandle()) {
            side->windowHandle()->setTransientParent(nullptr);
        }
    }
}

// The window has the size of its zoom: the window manager's maximise (its title bar button or
// a double click there) chooses the zoom that fits the screen, and again the zoom before it.
void DrivingWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The wide view takes any size: maximised, it fills the screen as any window does.
    if (event->type() != QEvent::WindowStateChange || !isMaximized() || fullScreen_ || wide_) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (!isMaximized()) {
            return;
        }
        setWindowState(windowState() & ~Qt::WindowMaximized);
        if (zoom_ == "fit") {
            setZoom(zoomBeforeFit_);
        } else {
            zoomBeforeFit_ = zoom_;
            setZoom("fit");
        }
    });
}

// The closing always goes ahead.
void DrivingWindow::closeEvent(QCloseEvent* event) {
    pads_.reset(); // controllers act only while the window is open
    if (player_) {
        // A replay ends with its window: none of its steps or inputs reach a later drive.
        player_->stop();
    }
    const bool wasOpen = !form_->closed();
    qApp->removeEventFilter(this);
    if (paused()) {
        // The drive goes on for its closing, as the record says.
        pauseReasons_ = 0;
        applyPause(false);
    }
    if (settings_ && isVisible() && !isFullScreen()) {
        settings_->setWindowPosition("Form1", frameGeometry().topLeft());
    }
    viewRecordTimer_.stop();
    if (wasOpen) {
        recordView(); // as the drive was shown at its end
    }
    form_->CloseQuery();
    if (remote_) {
        remote_->setDrive(false, {}); // the panel shows that no drive runs
    }
    releaseSideWindows();
    if (recording_) {
        if (wasOpen) {
            std::lock_guard<std::mutex> guard(ps_.lock);
            recordInput(ps_, DriveInput{DriveInput::Kind::Close});
        }
        recording_->end();
    }
    releaseReplayChannels();
    event->accept();
    shownClosed_ = true;
    Q_EMIT closed();
}

// A key goes to keydowns as a Windows virtual key, then, when it types a character, to
// AsciiDown, as the original's key-down and key-press events did.
void DrivingWindow::keyPressEvent(QKeyEvent* event) {
    if (fullScreen_ && event->key() == Qt::Key_Escape) {
        setFullScreen(false); // the desktop's usual way out; Esc drives nothing
        return;
    }
    if (menuKeyWithoutBar(*event)) {
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // P pauses and goes on; no key of the cab is P, so it drives nothing.
    if (event->key() == Qt::Key_P &&
        (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
        if (!form_->closed()) {
            togglePause();
        }
        return;
    }
    if (player_ || paused()) {
        return;
    }
    const int vk = windowsVirtualKey(event->key(), mods.testFlag(Qt::KeypadModifier));
    const QString text = event->text();
    const bool typed = text.size() == 1 && text[0].unicode() > 0 && text[0].unicode() < 0x80;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        if (vk != 0) {
            DriveInput input;
            input.kind = DriveInput::Kind::VKey;
            input.code = vk;
            input.shift = ShiftState{
                mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                mods.testFlag(Qt::AltModifier), QGuiApplication::mouseButtons() != Qt::NoButton};
            apply(input);
        }
        if (typed) {
            DriveInput input;
            input.kind = DriveInput::Kind::Char;
            input.key = static_cast<char>(text[0].unicode());
            apply(input);
        }
    }
    refresh();
}

// One step per 120 units of wheel angle: towards the user is WheelD, away is WheelU.
void DrivingWindow::wheelEvent(QWheelEvent* event) {
    if (player_ || paused()) {
        event->accept();
        return;
    }
    wheelRest_ += event->angleDelta().y();
    bool turned = false;
    while (wheelRest_ >= 120 || wheelRest_ <= -120) {
        std::lock_guard<std::mutex> guard(ps_.lock);
        if (wheelRest_ > 0) {
            apply(DriveInput{DriveInput::Kind::WheelUp});
            wheelRest_ -= 120;
        } else {
            apply(DriveInput{DriveInput::Kind::WheelDown});
            wheelRest_ += 120;
        }
        turned = true;
    }
    event->accept();
    if (turned) {
        refresh();
    }
}

} // namespace evo
