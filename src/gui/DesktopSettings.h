#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "devices/QtSerialPort.h"

class QSettings;
class QWidget;

namespace evo {

class OpenALChannels;

// The user's settings that stay between runs, in the desktop's usual place
// (~/.config/evoruvozu/evoruvozu.conf, or under $XDG_CONFIG_HOME).
struct UserSettings {
    std::string lastFolder;                 // the scenario folder used last
    std::vector<std::string> recentFolders; // most recent first
    std::string serialPort;                 // "" until a port was chosen
    std::optional<SerialSettings> serial;   // unset until the setup dialog was confirmed
    std::string zoom = "1";                 // "1", "1.5", "2", "3" or "fit"
    bool fullScreen = false;
    bool wideView = false; // the driving window shows the wide view instead of the classic cab
    int panelOpacity = 85; // percent: the wide view's instrument panel over the video
    // Where the wide view converts and scales the video: "auto" (on the graphics card when
    // OpenGL runs on one, else on the processor), "gpu" or "cpu".
    std::string videoConversion = "auto";
    int volume = 100; // percent of full loudness
    bool muted = false;
    int keepDrives = 20; // recorded drives kept in the user's data folder
    // Window positions by window name ("Form5", "Form1", "Form3", "Form4").
    std::vector<std::pair<std::string, QPoint>> windowPositions;
};

UserSettings readUserSettings(QSettings& store);
void writeUserSettings(QSettings& store, const UserSettings& values);

// The desktop side of one run of the window program: the user's settings, written back at
// once whenever they change, and the program-wide sound volume applied to the sound output.
class DesktopSettings {
public:
    // Reads the settings from the desktop's usual place.
    DesktopSettings();
    // Reads from and writes to the given file instead (tests).
    explicit DesktopSettings(const QString& file);
    ~DesktopSettings();
    DesktopSettings(const DesktopSettings&) = delete;
    DesktopSettings& operator=(const DesktopSettings&) = delete;

    UserSettings& values() { return values_; }
    const UserSettings& values() const { return values_; }
    // Writes every value to the settings store now.
    void save();

    // A scenario folder was opened: it becomes the last folder and heads the recent list.
    void folderUsed(const std::string& folder);

    // The saved place of a window, if any, and its recording.
    std::optional<QPoint> windowPosition(const std::string& name) const;
    void setWindowPosition(const std::string& name, QPoint place);

    // Volume and mute, applied to the sound output at once and remembered.
    void setSoundOutput(OpenALChannels* sound);
    void setVolume(int percent);
    void setMuted(bool muted);
    void applySound() const;

private:
    std::unique_ptr<QSettings> store_;
    UserSettings values_;
    OpenALChannels* sound_ = nullptr;
};

// Keeps a side window's place: each time it is shown it goes to its saved place (when that is
// on a screen now present), and each time it is hidden its place is saved.
void keepWindowPlace(QWidget& window, const std::string& name, DesktopSettings& settings);

// Zoom factors offered for the driving window, and "fit".
double zoomFactor(const std::string& zoom); // 0 for "fit"; 1 for anything unknown

// The place of a window when its saved place lies on a screen now present: the saved place
// moved so that the window's whole frame is on that screen; otherwise nothing.
std::optional<QPoint> placeOnScreen(QPoint saved, QSize frame);

} // namespace evo
