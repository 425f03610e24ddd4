/*
 * Feeds game controller input into the train state and keeps a submenu for choosing the
 * controller. A timer calls poll(), which reads SDL first, then handles the events under ps.lock,
 * and only after releasing it adjusts the timer, rebuilds the menu, calls `changed` and queues
 * message boxes. The menu is built from a copy of the device list in ps.pads, and picking an item
 * writes the choice back there. The lock is a plain std::mutex, so rebuildMenu(), which takes it
 * itself, must be called without it.
 */
#include "gui/driving/GamePadPoller.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QStandardPaths>

#include <mutex>

#include "common/ProgramState.h"
#include "controls/GamePad.h"
#include "data/PadMapFile.h"
#include "devices/SdlPads.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "record/DriveInput.h"
#include "record/DriveRecorder.h"

namespace evo {

namespace {

QString menuTitle(const std::string& inUse) {
    return inUse.empty()
               ? QCoreApplication::translate("evo::GamePadPoller", "Game controller: none")
               : QCoreApplication::translate("evo::GamePadPoller", "Game controller: %1")
                     .arg(QString::fromStdString(inUse));
}

// A controller's action as the drive recorder writes it down: the input it became.
void recordPadAction(ProgramState& ps, const PadAction& a) {
    using K = PadAction::Kind;
    DriveInput input;
    // Kinds without a case here return before recordInput, so they leave nothing in the recording.
    switch (a.kind) {
    case K::Line:
        input = {.kind = DriveInput::Kind::MasconLine, .code = a.value};
        break;
    case K::Char:
        input = {.kind = DriveInput::Kind::Char, .key = static_cast<char>(a.value)};
        break;
    case K::VKey:
        input = {.kind = DriveInput::Kind::VKey,
                 .code = a.value,
                 .shift = ShiftState{a.shift, a.ctrl, a.alt, false}};
        break;
    case K::WheelUp:
        input = {.kind = DriveInput::Kind::WheelUp};
        break;
    case K::WheelDown:
        input = {.kind = DriveInput::Kind::WheelDown};
        break;
    case K::Unplugged:
        input = {.kind = DriveInput::Kind::PadLost};
        break;
    default:
        return;
    }
    recordInput(ps, input);
}

} // namespace

// The order is the precedence: the user's configuration folder, then the scenario's data folder,
// then the share folder beside the program's own folder.
std::vector<std::string> GamePadPoller::defaultMappingFiles(const std::string& dataDir) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString appDir = QCoreApplication::applicationDirPath();
    return {
        (config + QStringLiteral("/evoruvozu/") + QString::fromUtf8(PadMapFileName)).toStdString(),
        resolveDataPath(dataDir, PadMapFileName),
        (appDir + QStringLiteral("/../share/evoruvozu/") + QString::fromUtf8(PadMapFileName))
            .toStdString(),
    };
}

GamePadPoller::GamePadPoller(ProgramState& ps, Host& host,
                             const std::vector<std::string>& mappingFiles, QObject* parent)
    : QObject(parent), ps_(ps), host_(host), pads_(std::make_unique<SdlPads>()) {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        padForgetDevices(ps_.pads); // this source reports every controller afresh
        // From here on the actions can reach the recorder; the destructor takes the hook away
        // again.
        ps_.pads.performed = recordPadAction;
    }
    // Reading may show an error box: without the lock.
    loadPadMappings(ps_, mappingFiles);
    // The clock must run before the first poll, which takes its time stamp from it.
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GamePadPoller::poll);
    // Without SDL the timer never starts, and setPaused(false) checks the same condition so as not
    // to start it later.
    if (pads_->available()) {
        timer_.start(IdleInterval);
        // At this point there is no submenu and no `changed` callback yet, so this poll only
        // updates the train state; addMenuItems() queues a rebuild that shows what was found.
        poll(); // the controllers present now
    }
}

GamePadPoller::~GamePadPoller() {
    timer_.stop();
    // Devices and hook are removed under the lock because ps outlives this object and other
    // threads may be using it.
    std::lock_guard<std::mutex> guard(ps_.lock);
    padForgetDevices(ps_.pads);
    ps_.pads.performed = nullptr;
}

void GamePadPoller::setPaused(bool paused) {
    if (paused) {
        timer_.stop();
    } else if (pads_->available() && !timer_.isActive()) {
        // Started without an argument, the timer goes on with the interval poll() last chose. The
        // isActive() test keeps a repeated call from restarting a running period.
        timer_.start();
    }
}

void GamePadPoller::poll() {
    std::vector<PadEvent> events;
    // SDL is read before the lock is taken, so the steps are not held up by it.
    pads_->poll(events);
    const long long now = clock_.elapsed();
    std::vector<std::string> messages;
    bool devicesChanged = false;
    bool held = false;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        // With no event and nothing held there is nothing to apply or repeat, so interval, menu
        // and callback stay as they are. A held control gets past this test even without events,
        // because its repeats depend on time alone.
        if (events.empty() && ps_.pads.held.empty()) {
            return;
        }
        for (const PadEvent& e : events) {
            std::string m = padEvent(ps_, e, now);
            if (!m.empty()) {
                messages.push_back(std::move(m));
            }
            devicesChanged = devicesChanged || e.kind == PadEvent::Kind::Added ||
                             e.kind == PadEvent::Kind::Removed;
        }
        padRepeat(ps_, now);
        // Copied while locked, since the interval is chosen after the lock is released.
        held = !ps_.pads.held.empty();
    }
    // One attached controller gives 8 ms; none attached and nothing held gives 250 ms. Something
    // still held keeps the fast rate even when the count is 0.
    const int want = pads_->count() > 0 || held ? BusyInterval : IdleInterval;
    // Setting the interval of a running QTimer restarts its period, so it is set only when it
    // differs.
    if (timer_.interval() != want) {
        timer_.setInterval(want);
    }
    if (devicesChanged) {
        rebuildMenu();
    }
    if (changed) {
        changed();
    }
    // A box waits for the user: shown after this poll, outside the lock.
    for (const std::string& m : messages) {
        // The lambda owns a copy of the text, because `messages` is gone by the time it runs. With
        // `this` as context, the call is dropped if the poller is destroyed first.
        QTimer::singleShot(0, this, [this, m] { host_.messageBox(m); });
    }
}

void GamePadPoller::addMenuItems(QMenu* menu) {
    // At the top: the serial port's items keep their places at the end of the menu.
    QAction* first = menu->actions().value(0, nullptr);
    submenu_ = new QMenu(menuTitle({}), menu);
    submenu_->setObjectName(QStringLiteral("GamePad1"));
    submenu_->menuAction()->setObjectName(QStringLiteral("GamePad1"));
    menu->insertMenu(first, submenu_);
    menu->insertSeparator(first);
    connect(submenu_, &QMenu::aboutToShow, this, &GamePadPoller::rebuildMenu);
    // The submenu's title names the controller in use and is visible as soon as the parent menu
    // opens, so that moment needs a rebuild too.
    connect(menu, &QMenu::aboutToShow, this, &GamePadPoller::rebuildMenu);
    QAction* none = submenu_->addAction(tr("No game controller"));
    none->setEnabled(false);
    // Controllers found before the menu existed; the caller may hold the train-state lock.
    QTimer::singleShot(0, this, &GamePadPoller::rebuildMenu);
}

// One checkable item per controller attached; one without a mapping cannot be picked.
void GamePadPoller::rebuildMenu() {
    if (!submenu_) {
        return;
    }
    struct Item {
        int id;
        QString text;
        bool mapped;
    };
    std::vector<Item> items;
    int inUse = -1;
    std::string inUseName;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        // Only plain values are copied under the lock; the Qt actions are built from them
        // afterwards.
        for (const PadDevice& d : ps_.pads.devices) {
            QString text = QString::fromStdString(d.info.name);
            if (d.mapping < 0) {
                text += tr(" (no mapping)");
            }
            items.push_back({d.info.id, text, d.mapping >= 0});
        }
        inUse = ps_.pads.inUse;
        inUseName = padInUseName(ps_.pads);
    }
    submenu_->clear();
    submenu_->setTitle(menuTitle(inUseName));
    if (items.empty()) {
        QAction* none = submenu_->addAction(tr("No game controller"));
        none->setEnabled(false);
        return;
    }
    // A QActionGroup is exclusive by default, so checking one controller unchecks the others.
    auto* group = new QActionGroup(submenu_);
    for (const Item& item : items) {
        QAction* a = submenu_->addAction(item.text);
        a->setObjectName(QStringLiteral("GamePad_%1").arg(item.id));
        a->setCheckable(true);
        // setChecked() does not emit triggered(), so a rebuild never selects a controller by
        // itself.
        a->setChecked(item.id == inUse);
        a->setEnabled(item.mapped);
        group->addAction(a);
        const int id = item.id;
        connect(a, &QAction::triggered, this, [this, id] {
            {
                std::lock_guard<std::mutex> guard(ps_.lock);
                padSelect(ps_, id);
            }
            rebuildMenu();
            if (changed) {
                changed();
            }
        });
    }
}

} // namespace evo
