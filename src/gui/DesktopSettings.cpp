/*
 * Loads the user's preferences from a QSettings store into a plain UserSettings value, repairs
 * what is out of range, and writes changes back. DesktopSettings reads the store once on
 * construction; afterwards its in-memory values are what callers see, and its setters update them
 * and then save the whole set. Volume and mute also go through applySound to the sound output, if
 * one is attached. PlaceKeeper, an event filter installed by keepWindowPlace, joins windows to
 * these settings: it restores a place on show and records it on hide, with placeOnScreen deciding
 * whether a saved place is still usable.
 */
#include "gui/DesktopSettings.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "audio/OpenALChannels.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

constexpr const char* Organisation = "evoruvozu";
constexpr const char* Application = "evoruvozu";
constexpr std::size_t RecentLimit = 8;
// Only places stored under these names are read back, so another window given to keepWindowPlace
// needs its name here to be remembered in the next run.
constexpr const char* WindowNames[] = {"Form5", "Form1", "Form3", "Form4"};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The accepted values must match those zoomFactor understands, because any other text is replaced
// by "1" on reading.
bool knownZoom(const QString& zoom) {
    return zoom == "1" || zoom == "1.5" || zoom == "2" || zoom == "3" || zoom == "fit";
}

} // namespace

// Starts from the defaults in UserSettings and treats the store as text a user may have edited:
// each missing or unusable value falls back or is clamped, so callers need no checks of their own.
UserSettings readUserSettings(QSettings& store) {
    UserSettings v;
    v.lastFolder = store.value("scenario/last").toString().toStdString();
    for (const QString& folder : store.value("scenario/recent").toStringList()) {
        if (!folder.isEmpty() && v.recentFolders.size() < RecentLimit) {
            v.recentFolders.push_back(folder.toStdString());
        }
    }
    v.serialPort = store.value("serial/port").toString().toStdString();
    // The baud rate key alone marks the port as configured. Without it v.serial stays unset,
    // whatever other serial keys exist.
    if (store.contains("serial/baudRate")) {
        SerialSettings s;
        s.baudRate = store.value("serial/baudRate", s.baudRate).toInt();
        s.dataBits = std::clamp(store.value("serial/dataBits", s.dataBits).toInt(), 5, 8);
        const QString parity = store.value("serial/parity", QString(QChar(s.parity))).toString();
        // The length is tested first because an empty text has no first character to look at. Any
        // other text leaves the default parity.
        if (parity.size() == 1 && QStringLiteral("NEOMS").contains(parity[0])) {
            s.parity = static_cast<char>(parity[0].toLatin1());
        }
        s.stopBits = store.value("serial/stopBits", s.stopBits).toInt() == 2 ? 2 : 1;
        s.hardwareFlow = store.value("serial/hardwareFlow", false).toBool();
        // The two kinds of flow control exclude each other; if both are stored as true, hardware
        // wins.
        s.softwareFlow = !s.hardwareFlow && store.value("serial/softwareFlow", false).toBool();
        // Text that is no number reads as 0, so a bad rate drops the whole serial group instead of
        // opening a port with it.
        if (s.baudRate > 0) {
            v.serial = s;
        }
    }
    const QString zoom = store.value("view/zoom", q(v.zoom)).toString();
    v.zoom = knownZoom(zoom) ? zoom.toStdString() : "1";
    v.fullScreen = store.value("view/fullScreen", false).toBool();
    v.wideView = store.value("view/wide", false).toBool();
    v.panelOpacity = std::clamp(store.value("view/panelOpacity", v.panelOpacity).toInt(), 10, 100);
    v.videoConversion = store.value("view/videoConversion", "auto").toString().toStdString();
    if (v.videoConversion != "gpu" && v.videoConversion != "cpu") {
        v.videoConversion = "auto";
    }
    v.volume = std::clamp(store.value("sound/volume", v.volume).toInt(), 0, 100);
    v.muted = store.value("sound/muted", false).toBool();
    v.keepDrives = std::clamp(store.value("recorder/keepDrives", v.keepDrives).toInt(), 1, 10000);
    for (const char* name : WindowNames) {
        const QVariant place = store.value(QStringLiteral("windows/%1").arg(name));
        // A missing key gives an invalid variant, so that window gets no entry and windowPosition
        // later returns nothing for it.
        if (place.canConvert<QPoint>() && !place.isNull()) {
            v.windowPositions.emplace_back(name, place.toPoint());
        }
    }
    return v;
}

void writeUserSettings(QSettings& store, const UserSettings& v) {
    store.setValue("scenario/last", q(v.lastFolder));
    QStringList recent;
    for (const std::string& folder : v.recentFolders) {
        recent << q(folder);
    }
    store.setValue("scenario/recent", recent);
    store.setValue("serial/port", q(v.serialPort));
    // Unset serial settings write no keys at all, which keeps the next read from taking defaults
    // for a confirmed choice.
    if (v.serial) {
        store.setValue("serial/baudRate", v.serial->baudRate);
        store.setValue("serial/dataBits", v.serial->dataBits);
        store.setValue("serial/parity", QString(QChar(v.serial->parity)));
        store.setValue("serial/stopBits", v.serial->stopBits);
        store.setValue("serial/hardwareFlow", v.serial->hardwareFlow);
        store.setValue("serial/softwareFlow", v.serial->softwareFlow);
    }
    store.setValue("view/zoom", q(v.zoom));
    store.setValue("view/fullScreen", v.fullScreen);
    store.setValue("view/wide", v.wideView);
    store.setValue("view/panelOpacity", v.panelOpacity);
    store.setValue("view/videoConversion", QString::fromStdString(v.videoConversion));
    store.setValue("sound/volume", v.volume);
    store.setValue("sound/muted", v.muted);
    store.setValue("recorder/keepDrives", v.keepDrives);
    for (const auto& [name, place] : v.windowPositions) {
        store.setValue(QStringLiteral("windows/%1").arg(q(name)), place);
    }
    // QSettings may otherwise hold changes back for a while; this pushes them out before
    // returning.
    store.sync();
}

DesktopSettings::DesktopSettings()
    : store_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                         Organisation, Application)) {
    values_ = readUserSettings(*store_);
}

DesktopSettings::DesktopSettings(const QString& file)
    : store_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {
    values_ = readUserSettings(*store_);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
DesktopSettings::~DesktopSettings() = default;

void DesktopSettings::save() {
    writeUserSettings(*store_, values_);
}

void DesktopSettings::folderUsed(const std::string& folder) {
    values_.lastFolder = folder;
    addRecentFolder(values_.recentFolders, folder, RecentLimit);
    save();
}

std::optional<QPoint> DesktopSettings::windowPosition(const std::string& name) const {
    for (const auto& [n, place] : values_.windowPositions) {
        if (n == name) {
            return place;
        }
    }
    return std::nullopt;
}

void DesktopSettings::setWindowPosition(const std::string& name, QPoint place) {
    auto it = std::find_if(values_.windowPositions.begin(), values_.windowPositions.end(),
                           [&name](const auto& entry) { return entry.first == name; });
    if (it != values_.windowPositions.end()) {
        // Hiding a window reports its place even when it has not moved, so an equal place returns
        // early and spares a write of the store.
        if (it->second == place) {
            return;
        }
        it->second = place;
    } else {
        values_.windowPositions.emplace_back(name, place);
    }
    save();
}

// The output is not owned and every later volume change uses it, so it must stay valid until it is
// replaced or set to null. A new output gets the current gain at once.
void DesktopSettings::setSoundOutput(OpenALChannels* sound) {
    sound_ = sound;
    applySound();
}

void DesktopSettings::setVolume(int percent) {
    values_.volume = std::clamp(percent, 0, 100);
    applySound();
    save();
}

void DesktopSettings::setMuted(bool muted) {
    values_.muted = muted;
    applySound();
    save();
}

// The volume is a loudness: the gain falls with its square, so equal steps sound about equal.
void DesktopSettings::applySound() const {
    if (sound_ == nullptr) {
        return;
    }
    // A volume of 50 gives level 0.5 and gain 0.25. Muting gives gain 0 but leaves the stored
    // volume alone, so unmuting brings it back.
    const double level = values_.muted ? 0.0 : values_.volume / 100.0;
    sound_->setMasterGain(static_cast<float>(level * level));
}

namespace {

// Owned by its window through the QObject parent, so it goes when the window does. The settings
// are held by reference and must outlive the window.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget& window, std::string name, DesktopSettings& settings)
        : QObject(&window), window_(window), name_(std::move(name)), settings_(settings) {
        window.installEventFilter(this);
        // Put there before the window system makes the window: it then places the frame there
        // when the window first shows. A window made first (the side windows are made to be tied
        // to the driving window) would take every place before it is framed as its inside's,
        // and come back a frame's height higher at every program start.
        if (!window.testAttribute(Qt::WA_WState_Created)) {
            if (const std::optional<QPoint> saved = settings_.windowPosition(name_)) {
                if (const std::optional<QPoint> place = placeOnScreen(*saved, window.size())) {
                    window.move(*place);
                }
            }
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            // Forgetting the previous place switches the move guard off when this showing finds no
            // usable saved place.
            place_.reset();
            if (const std::optional<QPoint> saved = settings_.windowPosition(name_)) {
                // The frame can be measured now, so title bar and borders count in the fit; the
                // constructor had only the inner size to go by.
                place_ = placeOnScreen(*saved, window_.frameGeometry().size());
                if (place_) {
                    window_.move(*place_);
                    shown_.start();
                }
            }
        } else if (event->type() == QEvent::Move && place_ && shown_.isValid() &&
                   shown_.elapsed() < PlaceGuardMs && window_.pos() != *place_) {
            // A window manager may place a window anew when it maps it again (one tied to
            // another window, in the middle of that one): for a moment such a move is undone.
            window_.move(*place_);
        } else if (event->type() == QEvent::Hide) {
            // pos() is the corner of the frame, the same point move() takes, so saving and
            // restoring do not shift the window.
            settings_.setWindowPosition(name_, window_.pos());
        }
        // Events are only observed; returning false lets the window handle them as usual.
        return false;
    }

private:
    // A move 400 ms after showing is undone, while one after 1200 ms stands, so the window can
    // then be dragged freely.
    static constexpr int PlaceGuardMs = 1000;
    QWidget& window_;
    std::string name_;
    DesktopSettings& settings_;
    std::optional<QPoint> place_; // where the window was put when last shown
    QElapsedTimer shown_;
};

} // namespace

void keepWindowPlace(QWidget& window, const std::string& name, DesktopSettings& settings) {
    new PlaceKeeper(window, name, settings);
}

double zoomFactor(const std::string& zoom) {
    if (zoom == "fit") {
        return 0;
    }
    if (zoom == "1.5") {
        return 1.5;
    }
    if (zoom == "2") {
        return 2;
    }
    if (zoom == "3") {
        return 3;
    }
    return 1;
}

// Only the saved top-left corner decides which screen is meant. If no screen contains it, for
// example after a monitor was unplugged, the caller leaves the window where it is.
std::optional<QPoint> placeOnScreen(QPoint saved, QSize frame) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(saved)) {
            continue;
        }
        // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and
        // a frame 800 wide, the largest x is 1120, so a saved 1500 becomes 1120. The inner max
        // keeps the clamp range valid when the frame is wider than the screen; the window then
        // starts at the left edge.
        const int x = std::clamp(saved.x(), area.left(),
                                 std::max(area.left(), area.right() + 1 - frame.width()));
        const int y = std::clamp(saved.y(), area.top(),
                                 std::max(area.top(), area.bottom() + 1 - frame.height()));
        return QPoint(x, y);
    }
    return std::nullopt;
}

} // namespace evo
