#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace evo {

struct ProgramState;
class Host;
class SdlPads;

// The driving window's game controllers: SDL polled on the window thread by a timer (often
// while a controller is attached, rarely while none is), every event handled under the
// train-state lock like a key, and the Controller menu's "Game controller" submenu that names
// the controller in use and lets the user pick another. Reads the controller mappings when
// made (the files of `mappingFiles`, the most important first).
class GamePadPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int BusyInterval = 8;   // ms, with a controller attached
    static constexpr int IdleInterval = 250; // ms, with none: only plugging in is noticed

    GamePadPoller(ProgramState& ps, Host& host, const std::vector<std::string>& mappingFiles,
                  QObject* parent = nullptr);
    ~GamePadPoller() override;

    // Puts the "Game controller" submenu and a separator at the top of the Controller menu.
    // Does not lock.
    void addMenuItems(QMenu* menu);
    // One poll, as the timer does it.
    void poll();
    int interval() const { return timer_.interval(); }
    QMenu* menu() const { return submenu_; }
    // While the drive is paused the controllers are not read; what they did meanwhile is
    // read when it goes on.
    void setPaused(bool paused);

    // Called after events changed the train state (the window repaints).
    std::function<void()> changed;

    // The mapping files the window program reads: the user's, the scenario's, the shipped one.
    static std::vector<std::string> defaultMappingFiles(const std::string& dataDir);

private:
    void rebuildMenu();

    ProgramState& ps_;
    Host& host_;
    std::unique_ptr<SdlPads> pads_;
    QTimer timer_;
    QElapsedTimer clock_;
    QMenu* submenu_ = nullptr;
};

} // namespace evo
