#include "gui/title/TitleWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "common/ProgramState.h"
#include "gui/ButtonArt.h"
#include "gui/DesktopSettings.h"
#include "gui/DriveArchive.h"
#include "gui/OpenFileDialog.h"
#include "gui/PictureButton.h"
#include "gui/QtHost.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/report/ReportChart.h"
#include "gui/report/ReportWindow.h"
#include "media/JpegFile.h"
#include "platform/FilePaths.h"
#include "record/DriveRecordFile.h"

namespace evo {

namespace {

constexpr const char* MovieFile = "move\\opening.avi";
constexpr const char* TitleFile = "image\\title\\title.jpg";
constexpr const char* ReadmeFile = "readme.html";

QImage toQImage(const Image& image) {
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  image.width * 4, QImage::Format_ARGB32)
        .copy();
}

// The error text for a file that could not be opened.
std::string openError(const std::string& path, const char* name) {
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        return QCoreApplication::translate("evo::TitleWindow", "The file cannot be found")
            .toStdString();
    }
    return QCoreApplication::translate("evo::TitleWindow", "The file %1 cannot be opened")
        .arg(QString::fromUtf8(name))
        .toStdString();
}

} // namespace

// The panel takes the keys while the movie plays: a key skips it as a click does, and the
// buttons under it get none.
MoviePanel::MoviePanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void MoviePanel::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Q_EMIT clicked();
}

void MoviePanel::setFrame(const Image& frame) {
    frame_ = toQImage(frame);
    update();
}

void MoviePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!frame_.isNull()) {
        p.drawImage(rect(), frame_);
    }
}

void MoviePanel::mousePressEvent(QMouseEvent*) {
    Q_EMIT clicked();
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::setPicture(const Image& picture) {
    picture_ = toQImage(picture);
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    if (!picture_.isNull()) {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }
}

TitleWindow::TitleWindow(ProgramState& ps, QtHost& host, DesktopSettings* settings)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), ps_(ps), host_(host),
      settings_(settings) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QCoreApplication::applicationName());

    // Design controls at their design places, bottom to top.
    image1_ = new PictureView(this);
    image1_->setGeometry(0, 0, 640, 480);
    train1_ = new PictureButton(
        this, titleButtonPicture(TitleButton::Train1, TrainPictureWidth, 41), true);
    train1_->setGeometry(328, 352, 313, 41);
    train2_ = new PictureButton(
        this, titleButtonPicture(TitleButton::Train2, TrainPictureWidth, 41), true);
    train2_->setGeometry(328, 400, 313, 41);
    quit_ = new PictureButton(this, titleButtonPicture(TitleButton::Quit, 49, 25), true);
    quit_->setGeometry(584, 447, 49, 25);
    help_ = new PictureButton(this, titleButtonPicture(TitleButton::Help, 56, 25), true);
    help_->setGeometry(512, 447, 56, 25);
    replay_ = new QPushButton(tr("Replay"), this);
    replay_->setObjectName(QStringLiteral("Replay"));
    replay_->setToolTip(tr("Play a recorded drive"));
    replay_->setGeometry(432, 447, 72, 25);
    label1_ = new QLabel(this);
    label1_->setGeometry(0, 480, 640, 18);
    label1_->setAutoFillBackground(true);
    QPalette statusPal = label1_->palette();
    statusPal.setColor(QPalette::Window, Qt::white);
    statusPal.setColor(QPalette::WindowText, Qt::black);
    label1_->setPalette(statusPal);
    buildScenarioControls();
    panel1_ = new MoviePanel(this);
    panel1_->setGeometry(0, 0, 352, 240);
    setFocusProxy(panel1_);
    panel1_->setFocus();
    setClientSize(640, 480);

    connect(train1_, &QAbstractButton::clicked, this, &TitleWindow::Train1Click);
    connect(train2_, &QAbstractButton::clicked, this, &TitleWindow::Train2Click);
    connect(quit_, &QAbstractButton::clicked, this, &TitleWindow::QuitClick);
    connect(help_, &QAbstractButton::clicked, this, &TitleWindow::helpclick);
    connect(replay_, &QAbstractButton::clicked, this, &TitleWindow::ReplayClick);
    connect(panel1_, &MoviePanel::clicked, this, &TitleWindow::Panel1Click);
    connect(&movieClock_, &QTimer::timeout, this, &TitleWindow::showNextMovieFrame);

    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &TitleWindow::MMTimer1Timer);
    timer_.start(); // enabled at design

    host_.owner = this;
    host_.statusLine = [this](const std::string& text) { setStatus(text); };
    FormCreate();
}

TitleWindow::~TitleWindow() {
    host_.statusLine = nullptr;
    host_.owner = nullptr;
}

DrivingWindow* TitleWindow::drivingWindow() const {
    return drivingWindows_.empty() ? nullptr : drivingWindows_.back().get();
}

void TitleWindow::setClientSize(int width, int height) {
    setFixedSize(width, height);
}

// Starts the opening movie; when it cannot be opened the error is shown and the window keeps
// its design size with the timer running, so the title still comes after the time-out.
void TitleWindow::FormCreate() {
    const std::string path = resolveDataPath(ps_.dataDir, MovieFile);
    std::string reason;
    // The movie's sound shares the channels' mixer; without a sound card that mixer renders
    // behind the clock until it is asked.
    const auto refresh = [this] {
        if (ps_.channels != nullptr) {
            ps_.channels->refresh();
        }
    };
    if (!movie_.open(path, reason, refresh)) {
        host_.errorBox(openError(path, MovieFile));
        return;
    }
    showNextMovieFrame();
    movieClock_.setTimerType(Qt::PreciseTimer);
    movieClock_.start(static_cast<int>(1000.0 / movie_.frameRate() + 0.5));
    movieCounter_ = 0;
    timer_.start();
    setClientSize(352, 240);
}

void TitleWindow::showNextMovieFrame() {
    if (movie_.nextFrame(movieFrame_)) {
        panel1_->setFrame(movieFrame_);
    } else {
        // The movie is over: the title comes once its sound has ended too (the timer looks),
        // instead of the last frame standing until the time-out.
        movieClock_.stop();
        movieEnded_ = true;
        if (!movie_.soundPlaying()) {
            Panel1Click();
        }
    }
}

void TitleWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // The saved place is the title's; the movie stands 160, 120 further in (the title
        // moves there when the movie ends).
        const std::optional<QPoint> saved =
            settings_ ? settings_->windowPosition("Form5") : std::nullopt;
        const std::optional<QPoint> place =
            saved ? placeOnScreen(*saved, QSize(640, 480)) : std::nullopt;
        if (place) {
            move(*place + (panel1_->isHidden() ? QPoint(0, 0) : QPoint(160, 120)));
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2,
                 area.y() + (area.height() - height()) / 2);
        }
    }
}

// The black shows behind the pictures only; boxes owned by this window keep the desktop's
// palette, which a black window palette would pass on to them.
void TitleWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void TitleWindow::Panel1Click() {
    // The key that skipped the movie does nothing else: the rest of it (its release) reaches
    // the window itself, not the first button that would take the focus from the panel.
    setFocusProxy(nullptr);
    setFocus(Qt::OtherFocusReason);
    panel1_->hide();
    movieClock_.stop();
    movie_.close();
    setClientSize(640, 480);
    const std::string path = resolveDataPath(ps_.dataDir, TitleFile);
    Image title;
    std::string reason;
    if (!loadJpegFile(path, title, reason)) {
        host_.errorBox(openError(path, TitleFile));
        return;
    }
    image1_->setPicture(title);
    move(x() - 160, y() - 120);
    train1_->move(640, train1_->y());
    train2_->move(795, train2_->y());
    quit_->move(quit_->x(), 638);
    help_->move(help_->x(), 638);
    replay_->move(replay_->x(), 638);
}

void TitleWindow::MMTimer1Timer() {
    movieCounter_ += 1;
    for (PictureButton* b : {train1_, train2_}) {
        if (b->x() > 330) {
            b->move(b->x() - 31, b->y());
        }
    }
    for (QWidget* b : std::initializer_list<QWidget*>{quit_, help_, replay_}) {
        if (b->y() > 448) {
            b->move(b->x(), b->y() - 10);
        }
    }
    if (quit_->y() == 448) {
        timer_.stop();
    }
    // The panel's own visibility: a title window not (yet) on screen still cuts its movie.
    if (!panel1_->isHidden() &&
        (movieCounter_ == MovieTimeoutTicks || (movieEnded_ && !movie_.soundPlaying()))) {
        Panel1Click();
    }
}

void TitleWindow::setStatus(const std::string& text) {
    label1_->setText(QString::fromStdString(text));
    label1_->repaint();
}

void TitleWindow::Train1Click() {
    chooseTrain("789");
}

void TitleWindow::Train2Click() {
    chooseTrain("701");
}

void TitleWindow::chooseTrain(const std::string& prefix, const RecordedDrive* replay) {
    timer_.stop();
    train1_->move(330, train1_->y());
    train2_->move(330, train2_->y());
    quit_->move(quit_->x(), 448);
    help_->move(help_->x(), 448);
    replay_->move(replay_->x(), 448);
    host_.status(tr("Making the window").toStdString());
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        ps_.train.TrainPrefix = prefix;
    }
    setClientSize(640, 498);
    // The driving window prepares itself as it is made; it reports its own errors.
    drivingWindows_.push_back(
        std::make_unique<DrivingWindow>(ps_, host_, form3_, form4_, archive_, settings_, replay));
    DrivingWindow& form1 = *drivingWindows_.back();
    form1.setRemote(remote_);
    // A window manager may place a window that is shown again anew: it comes back here.
    const QPoint place = pos();
    rememberPlace();
    if (!host_.terminating()) {
        hide();
        form1.showModal();
    }
    // Whatever happened while it was shown, the title window comes back.
    form1.hide();
    setClientSize(640, 480);
    if (host_.terminating()) {
        close();
        return;
    }
    move(place);
    show();
    move(place);
    // The window manager may still place the window anew once it maps it: for a moment,
    // such a move is undone (moveEvent).
    returnPlace_ = place;
    returning_.start();
    showDriveReport(form1);
}

void TitleWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (returning_.isValid() && returning_.elapsed() < ReturnGuardMs && pos() != returnPlace_) {
        move(returnPlace_);
    }
}

// Writes the report of a recorded drive beside its record (chart PNG, figures CSV) and shows
// it in a window of its own.
void TitleWindow::showDriveReport(DrivingWindow& form1) {
    DriveRecording* recording = form1.recording();
    if (!recording || !recording->kept()) {
        return;
    }
    DriveReport report;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        report = makeDriveReport(ps_, recording->log());
    }
    QString base = recording->path();
    if (base.endsWith(QStringLiteral(".drive"))) {
        base.chop(6);
    }
    const std::string png = (base + QStringLiteral(".png")).toStdString();
    const QImage chart = driveChart(report);
    QString files = tr("Drive: %1").arg(recording->path());
    std::string error;
    if (writeDriveReport(report, png, error)) {
        files += tr("\nChart: %1\nFigures: %2")
                     .arg(QString::fromStdString(png), QString::fromStdString(reportCsvPath(png)));
    } else {
        files += QStringLiteral("\n") + QString::fromStdString(error);
    }
    report_ = std::make_unique<ReportWindow>(report, chart, files);
    report_->show();
    report_->raise();
}

void TitleWindow::ReplayClick() {
    const QString folder = archive_ ? archive_->folder() : QString();
    if (!folder.isEmpty()) {
        // A dialog on a folder not made yet would open in the working folder instead, with
        // the folder's name typed in as a file's.
        QDir().mkpath(folder);
    }
    // Wide enough for the size and date columns of the records.
    const QString path = chooseFileToOpen(this, tr("Replay a recorded drive"), folder,
                                          tr("Recorded drives (*.drive);;All files (*)"));
    if (!path.isEmpty()) {
        replayDrive(path.toStdString());
    }
}

bool TitleWindow::replayDrive(const std::string& path) {
    DriveRecordFile record;
    std::string error;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        host_.errorBox(path + ": " + file.errorString().toStdString());
        return false;
    }
    const QByteArray text = file.read(static_cast<qint64>(MaxDriveRecordBytes) + 1);
    if (!parseDriveRecord(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                          record, error)) {
        host_.errorBox(path + ": " + error);
        return false;
    }
    // The last drive of the record plays on the scenario open now; earlier drives of its run
    // are not played again (their values are not restored).
    const RecordedDrive drive = record.drives.back();
    if (!record.dataDir.empty() && record.dataDir != ps_.dataDir) {
        host_.messageBox(
            tr("The drive was recorded on the scenario %1; it plays on the scenario "
               "open now, %2.")
                .arg(QString::fromStdString(record.dataDir), QString::fromStdString(ps_.dataDir))
                .toStdString());
    }
    chooseTrain(drive.train, &drive);
    return true;
}

void TitleWindow::helpclick() {
    host_.openDocument(resolveDataPath(ps_.dataDir, ReadmeFile));
}

void TitleWindow::QuitClick() {
    if (!drivingWindows_.empty()) {
        drivingWindows_.back().release()->deleteLater();
        drivingWindows_.pop_back();
    }
    close();
}

// Closing the main window ends the program.
void TitleWindow::closeEvent(QCloseEvent* event) {
    rememberPlace();
    timer_.stop();
    movieClock_.stop();
    movie_.close(); // its sound stops with the window
    event->accept();
    QCoreApplication::quit();
}

} // namespace evo
