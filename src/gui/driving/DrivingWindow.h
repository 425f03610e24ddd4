#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <QElapsedTimer>
#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/driving/Form1View.h"
#include "gui/driving/ViewScale.h"
#include "gui/driving/WideGlSurface.h"
#include "gui/driving/WideView.h"

#include <functional>

class QMenu;

namespace evo {

class DesktopSettings;
struct ProgramState;
class Host;
class GamePadPoller;
class QtSerialPort;
class QtStepTimers;
class TForm1;
class TForm3Window;
class TForm4Window;
struct MenuItem;
class DriveArchive;
class DriveRecording;
class ReplayChannels;
class ReplayPlayer;
class RemoteServer;
class RemoteCabDialog;
struct ScriptCommand;
struct RecordedDrive;

// The client area of the driving window: paints the control models and reports clicks on
// the back picture. The models keep their own size (640 x 440); the view scales them as a
// whole, repeating pixels at whole factors of the device's pixels and smoothing at others.
class Form1Canvas : public QWidget {
    Q_OBJECT
public:
    Form1Canvas(QWidget* parent, ProgramState& ps);

    // Schedules a repaint of what changed since the last one: nothing, the video area or all.
    void updateIfChanged();
    // The same for the video area alone, from the count of presented pictures.
    void updateVideoIfChanged();

    // The size of the models, and the scale they are shown at; 0 fills the widget, keeping
    // the aspect, with black bars (full screen).
    void setModelSize(QSize size) { model_ = size; }
    QSize modelSize() const { return model_; }
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    ViewScale view() const;

    // The wide view instead of the classic cab: the video at `videoFrame`'s aspect filling the
    // widget, the instruments over it at `opacity` (0..1).
    void setWide(bool on, double opacity, QSize videoFrame);
    bool wide() const { return wide_; }
    // Full screen, the wide view is laid out on the whole window: a menu bar shown above the
    // canvas covers the top of the picture instead of moving and shrinking it.
    void setUnderMenuBar(bool on);
    // In the canvas's own coordinates (the part under a menu bar above it at negative y).
    WideLayout wideView() const;
    // Told the size video pictures are to be converted to (0 x 0: the classic area).
    std::function<void(QSize)> pictureSizeChanged;
    // Where the wide view converts the video ("auto", "gpu", "cpu"); the wide view is drawn
    // with OpenGL when this chooses the graphics card and OpenGL starts, else as before.
    void setVideoConversion(const std::string& choice);
    // Whether the wide view is drawn with OpenGL now.
    bool onGraphicsCard() const;
    // Told whether the decoder is to hand out its planes instead of converted pictures.
    std::function<void(bool)> planesWanted;
    // Told where the pointer moves over the canvas (the wide view's full screen shows the
    // menu bar while the pointer stands at the top edge).
    std::function<void(QPoint)> pointerMoved;
    // Called on every change of the widget's size.
    std::function<void()> sizeChanged;

Q_SIGNALS:
    void backClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ProgramState& ps_;
    Form1Painter painter_;
    Form1Signature scheduled_; // the content of the last scheduled repaint
    bool anyScheduled_ = false;
    QSize model_{640, 440};
    double zoom_ = 1;
    QImage buffer_; // the models at their own size, when the view scales them
    void tellPictureSize();
    bool wide_ = false;
    bool underMenuBar_ = false;
    int hiddenTop() const;       // the rows of the wide view above the canvas
    QElapsedTimer videoRunning_; // since the last video frame painted (wide view)
    double opacity_ = 0.85;
    QSize videoFrame_;
    QSize pictureSize_{-1, -1}; // the size last told
    WidePainter widePainter_;
    void applySurface();
    std::string conversion_ = "auto";
    std::optional<GlRenderer> gl_;     // what OpenGL offers, once asked
    bool glFailed_ = false;            // OpenGL did not start in this window
    WideGlSurface* surface_ = nullptr; // over the canvas while it draws the wide view
    bool planesTold_ = false;
};

// The driving window TForm1. Making it runs the preparation; the menus are then built from
// the form's menu models. Closing it (close box or back picture) runs the closing first.
class DrivingWindow : public QMainWindow {
    Q_OBJECT
public:
    // With an archive the drive is recorded into it from the preparation to the closing.
    // With settings, the zoom, full screen, sound volume, serial port and window place are
    // taken from them and kept in them.
    // With `replay` the window plays that recorded drive at real time instead of running its
    // own steps; the driver's keys then change nothing.
    DrivingWindow(ProgramState& ps, Host& host, TForm3Window* form3 = nullptr,
                  TForm4Window* form4 = nullptr, DriveArchive* archive = nullptr,
                  DesktopSettings* settings = nullptr, const RecordedDrive* replay = nullptr);
    ~DrivingWindow() override;

    // Shows the window and returns when it has closed. A window whose preparation failed
    // (its error box has been shown) is not shown: it closes at once, recording no drive.
    void showModal();

    // Menu and window commands.
    void start1Click();
    void BackClick();

    Form1Canvas* canvas() const { return canvas_; }
    QtStepTimers& timers() { return *timers_; }
    TForm1& form() { return *form_; }
    GamePadPoller* gamePads() const { return pads_.get(); }
    // The drive's recording (null when not recorded).
    DriveRecording* recording() const { return recording_.get(); }
    // The player of a recorded drive (null in a drive of the driver's own).
    ReplayPlayer* player() const { return player_.get(); }
    ProgramState& state() const { return ps_; }
    // A note of the preparation shown in the status area below the cab (the status area
    // shows only when there is one).
    void showNotice(const std::string& text);
    const QString& notice() const { return notice_; }
    // Repaints the client area and shows or hides the value and help windows to match.
    void refresh();

    // The view: "1", "1.5", "2", "3" or "fit" (the screen), and full screen on or off.
    void setZoom(const std::string& zoom);
    const std::string& zoom() const { return zoom_; }
    void setFullScreen(bool on);
    bool fullScreen() const { return fullScreen_; }
    // The wide view on or off, and its panel's opacity in percent.
    void setWideView(bool on);
    bool wideView() const { return wide_; }
    // Where the wide view converts the video: "auto", "gpu" or "cpu" (kept in the settings).
    void setVideoConversion(const std::string& choice);
    void setPanelOpacity(int percent);

    // The remote cab: its commands drive this window while it is open, as the keys, the
    // wheel, the serial controller and the menus do, and it hears of every slow step.
    void setRemote(RemoteServer* remote);
    // Carries out one remote command; "" or why it was refused.
    std::string remoteCommand(const ScriptCommand& cmd);
    void showRemoteCab();

    // The pause: P or the menu bar's "Pause" by the driver, and every box opened from this
    // window while it is open. Neither step runs, the clock stands, the sounds hold, and the
    // driver's inputs do nothing (a serial controller's chunks wait for the drive to go on).
    // The recording writes it down, so that a replay pauses as long.
    void togglePause();
    bool paused() const { return pauseReasons_ != 0; }
    // Holds the sounds (or lets them go on) for a replay's pause.
    void holdSounds(bool held);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum PauseReason : unsigned { PausedByDriver = 1, PausedByBox = 2 };
    void buildPauseMenu();
    void setPauseReason(unsigned reason, bool on);
    void applyPause(bool paused);
    void buildMenus();
    void buildViewMenus();
    void keepMenuKeysWithoutBar();
    bool menuKeyWithoutBar(const QKeyEvent& event);
    void hideMenuBarAwayFromTop();
    void recordView();
    void applyView();
    double fitScale() const;
    QSize videoFrameSize() const;
    void keepOnScreen();
    void offerFittingZooms();
    void changeVolume(int step);
    void addItems(QMenu* menu, const MenuItem& model);
    QString menuCaption(const MenuItem& item) const;
    void menuCommand(const MenuItem& item);
    void controllerCommand(const std::string& name);
    void updateControllerMenu();
    QString windowCaption(const std::string& caption) const;
    void showSideWindow(QWidget* side, bool visible);
    void releaseSideWindows();
    void releaseReplayChannels();
    // Applies a driver's input to the train state and records it (ps.lock held).
    void apply(const struct DriveInput& input);

    ProgramState& ps_;
    Host& host_;
    TForm3Window* form3_;
    TForm4Window* form4_;
    Form1Canvas* canvas_;
    std::unique_ptr<ReplayChannels> replayChannels_; // the recorded ends of sounds (replay)
    class SoundChannels* realChannels_ = nullptr;
    std::unique_ptr<DriveRecording> recording_; // made before the timers, gone after them
    std::unique_ptr<QtStepTimers> timers_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<ReplayPlayer> player_;
    std::unique_ptr<QtSerialPort> serial_; // ComPort1, the master controller's port
    std::unique_ptr<GamePadPoller> pads_;  // USB game controllers, while the window is open
    bool shownClosed_ = false;             // the window has closed since it was last shown
    QString notice_;
    int wheelRest_ = 0; // wheel angle not yet turned into whole steps
    DesktopSettings* settings_;
    std::string zoom_ = "1";
    bool fullScreen_ = false;
    bool wide_ = false;
    int panelOpacity_ = DefaultPanelOpacity;
    QSize wideSize_{1280, 720}; // the wide view's picture in a window: a replay's as recorded
    QTimer viewRecordTimer_;    // a view changed: written down once it has settled
    RemoteServer* remote_ = nullptr;
    RemoteCabDialog* remoteDialog_ = nullptr;     // a child of this window once made
    std::optional<QPoint> placeBeforeFullScreen_; // where the window stood before full screen
    std::optional<QPoint> placeAtOne_; // where it stood at 1x before a larger zoom moved it
    QString replayNote_;               // "Replay: train 789, ..." while a recorded drive plays
    std::string zoomBeforeFit_ = "1";  // the zoom the window manager's maximise left
    unsigned pauseReasons_ = 0;
    QElapsedTimer pausedFor_;              // since the pause began
    std::vector<QPointer<QWidget>> boxes_; // boxes of this window that are open
    std::vector<std::string> heldSerial_;  // chunks received while paused
    class QAction* pauseAction_ = nullptr;
};

// "Replay: train 789, 2026-12-25 20:05" (the drive's start in local time; without it when
// the record does not give it).
QString replayNote(const RecordedDrive& drive);

} // namespace evo
