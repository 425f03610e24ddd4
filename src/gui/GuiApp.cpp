#include "gui/GuiApp.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/OpenALChannels.h"
#include "common/ProgramState.h"
#include "gui/DesktopSettings.h"
#include "gui/DriveArchive.h"
#include "gui/QtHost.h"
#include "gui/SmokeScript.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/driving/OtherWindows.h"
#include "gui/driving/RemoteCabDialog.h"
#include "gui/studio/StudioWindow.h"
#include "gui/title/TitleWindow.h"
#include "i18n/ProgramTexts.h"
#include "media/FFmpegVideoReader.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

bool verboseFromEnvironment() {
    const QByteArray v = qgetenv("EVO_VERBOSE");
    return !v.isEmpty() && v != "0";
}

// Qt's own notes are shown only when asked for. A platform that cannot start (no display)
// ends the program with one line of its own instead of Qt's abort.
bool showLibraryMessages = false;
bool applicationMade = false;

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg && !applicationMade) {
        std::fputs("evoruvozu: cannot open a window: no display (the window program needs a "
                   "desktop session; without one use the headless runner, see evoruvozu "
                   "--help)\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (showLibraryMessages || type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

std::string scenarioFolder(const GuiOptions& options, const DesktopSettings& settings) {
    if (!options.scenarioDir.empty()) {
        return firstScenarioFolder({options.scenarioDir});
    }
    std::vector<std::string> candidates{settings.values().lastFolder};
    for (const std::string& demo :
         demoFolders(QCoreApplication::applicationDirPath().toStdString())) {
        candidates.push_back(demo);
    }
    candidates.push_back(QDir::currentPath().toStdString());
    return firstScenarioFolder(candidates);
}

// "Drive from here" of the route studio: a driving window on a folder and train of the
// studio's choosing; the title window's folder and train are put back afterwards.
StudioServices studioServices(ProgramState& ps, QtHost& host, TForm3Window& form3,
                              TForm4Window& form4, DesktopSettings& settings,
                              std::vector<std::unique_ptr<DrivingWindow>>& windows) {
    StudioServices services;
    services.drive = [&ps, &host, &form3, &form4, &settings, &windows](const std::string& folder,
                                                                       const std::string& prefix) {
        std::string oldFolder;
        std::string oldPrefix;
        {
            std::lock_guard<std::mutex> guard(ps.lock);
            oldFolder = ps.dataDir;
            oldPrefix = ps.train.TrainPrefix;
            ps.dataDir = folder;
            ps.train.TrainPrefix = prefix;
        }
        windows.push_back(
            std::make_unique<DrivingWindow>(ps, host, &form3, &form4, nullptr, &settings));
        {
            // The window opens on the place chosen in the studio, not on the frame the last
            // drive (or none: frame 0) published before its first step.
            std::lock_guard<std::mutex> guard(ps.lock);
            ps.train.DisplayFrame.store(ps.train.FrameIndex, std::memory_order_release);
        }
        ps.presentation.VideoWake.bump();
        if (!host.terminating()) {
            windows.back()->showModal();
        }
        windows.back()->hide();
        std::lock_guard<std::mutex> guard(ps.lock);
        ps.dataDir = oldFolder;
        ps.train.TrainPrefix = oldPrefix;
    };
    for (const std::string& demo :
         demoFolders(QCoreApplication::applicationDirPath().toStdString())) {
        std::error_code ec;
        if (services.demoFolder.empty() && std::filesystem::is_directory(demo, ec)) {
            services.demoFolder = demo;
        }
    }
    return services;
}

// Closing the title window ends the program: the studio's unsaved changes are asked about
// first, and the title window stays when the user cancels.
class StudioCloseGuard : public QObject {
public:
    explicit StudioCloseGuard(std::unique_ptr<StudioWindow>& studio) : studio_(studio) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && studio_ && !studio_->settleChanges()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::unique_ptr<StudioWindow>& studio_;
};

// Opens what the command line named: a scenario folder or a video.
void openInStudio(StudioWindow& studio, const GuiOptions& options) {
    std::error_code ec;
    if (!options.studioTrain.empty() && std::filesystem::is_directory(options.studioPath, ec)) {
        studio.openScenario(options.studioPath, options.studioTrain);
    } else if (!options.studioPath.empty()) {
        studio.openPath(options.studioPath);
    }
}

// Runs `work` once the window is on the screen (first exposed), after the window manager has
// placed it: a box the work shows is then centred on the window, not on where it stood before.
// A window that is never exposed still gets it after a few seconds.
class WhenExposed : public QObject {
public:
    WhenExposed(QWidget& widget, std::function<void()> work)
        : QObject(&widget), window_(widget.windowHandle()), work_(std::move(work)) {
        if (window_ == nullptr || window_->isExposed()) {
            run();
            return;
        }
        window_->installEventFilter(this);
        QTimer::singleShot(3000, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            run();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run() {
        if (done_) {
            return;
        }
        done_ = true;
        if (window_ != nullptr) {
            window_->removeEventFilter(this);
        }
        // After the exposure's own painting.
        QTimer::singleShot(0, parent(), work_);
        deleteLater();
    }

    QWindow* window_;
    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

int runGui(const char* argv0, const GuiOptions& options) {
    showLibraryMessages = options.verbose || verboseFromEnvironment();
    qInstallMessageHandler(messageHandler);
    if (!showLibraryMessages && qEnvironmentVariableIsEmpty("ALSOFT_LOGLEVEL")) {
        qputenv("ALSOFT_LOGLEVEL", "0"); // OpenAL Soft reads it when it first opens a device
    }
    // Qt sees only the program's name: the command line is the program's own.
    int argc = 1;
    char* argv[] = {const_cast<char*>(argv0), nullptr};
    QApplication app(argc, argv);
    applicationMade = true;
    QApplication::setApplicationName(QStringLiteral("Viziz Evoruvozu"));
    // No display name: Qt would append it to every window title, and the windows' captions
    // are the data files' own texts.
    QApplication::setDesktopFileName(QStringLiteral("org.evoruvozu.Evoruvozu"));
    // The program ends when the title window closes, not when its last visible window does
    // (the title window is hidden while a driving window is shown).
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's texts and Qt's own dialogs in the language the user chose, else the
    // system's.
    ProgramTexts texts(chosenLanguage(savedLanguageChoice()),
                       QCoreApplication::applicationDirPath().toStdString());
    texts.install();

    DesktopSettings settings;
    ProgramState ps;
    ps.dataDir = scenarioFolder(options, settings);
    if (ps.dataDir.empty()) {
        ps.dataDir = QDir::currentPath().toStdString();
    }
    settings.folderUsed(ps.dataDir);
    QtHost host;
    host.texts = &texts;
    ps.host = &host;
    FFmpegVideoReader video;
    ps.video = &video;
    OpenALChannels channels(false, !showLibraryMessages);
    ps.channels = &channels;
    settings.setSoundOutput(&channels);

    int result = 0;
    {
        // Made before the windows whose drives it keeps, gone after them.
        DriveArchive archive(DriveArchive::defaultFolder(), settings.values().keepDrives);
        // The remote cab listens only when asked: --remote, or its box in the View menu. Made
        // before the driving windows that take its commands, gone after them.
        RemoteServer remote(ps);
        TForm4Window form4(ps);
        TForm3Window form3(ps);
        keepWindowPlace(form3, "Form3", settings);
        keepWindowPlace(form4, "Form4", settings);
        // The studio's driving windows stay until the program ends, as the title window's do.
        std::vector<std::unique_ptr<DrivingWindow>> studioDrives;
        std::unique_ptr<StudioWindow> studio;
        auto makeStudio = [&] {
            if (!studio) {
                studio = std::make_unique<StudioWindow>(
                    studioServices(ps, host, form3, form4, settings, studioDrives));
                keepWindowPlace(*studio, "Studio", settings);
            }
            return studio.get();
        };
        if (options.studio) {
            // The studio alone: the program ends when it closes.
            StudioWindow* window = makeStudio();
            QObject::connect(window, &StudioWindow::closed, &app, &QCoreApplication::quit);
            window->show();
            new WhenExposed(*window, [window, &options] { openInStudio(*window, options); });
            result = app.exec();
            studio.reset();
            studioDrives.clear();
            settings.setSoundOutput(nullptr);
            ps.channels = nullptr;
            ps.host = nullptr;
            ps.video = nullptr;
            return result;
        }
        TitleWindow form5(ps, host, &settings);
        StudioCloseGuard guard(studio);
        form5.installEventFilter(&guard);
        QObject::connect(&form5, &TitleWindow::studioRequested, &form5, [&] {
            StudioWindow* window = makeStudio();
            window->show();
            window->raise();
            window->activateWindow();
            if (window->editor() == nullptr) {
                // The scenario of the title window: the route of the train last driven, else
                // its first train; the studio's Open dialog then starts in that folder.
                const std::string folder = form5.scenarioFolder();
                std::string train;
                {
                    std::lock_guard<std::mutex> guard(ps.lock);
                    train = ps.train.TrainPrefix;
                }
                const std::vector<std::string> trains = findTrains(folder);
                if (std::find(trains.begin(), trains.end(), train) == trains.end()) {
                    train = trains.empty() ? std::string() : trains.front();
                }
                if (!train.empty()) {
                    new WhenExposed(*window, [window, folder, train] {
                        if (window->editor() == nullptr) {
                            window->openScenario(folder, train);
                        }
                    });
                }
            }
        });
        form5.setSideWindows(&form3, &form4);
        form5.setDriveArchive(&archive);
        form5.setRemote(&remote);
        if (options.remote) {
            RemoteSettings saved = readRemoteSettings();
            if (options.remotePort >= 0) {
                saved.port = options.remotePort;
            }
            // Started from the command line it listens on this computer alone, as the help
            // says; the box's "allow other devices" applies when the box turns it on.
            saved.allowOthers = false;
            std::string error;
            if (!startRemoteCab(remote, saved, error)) {
                std::cerr << "evoruvozu: "
                          << QCoreApplication::translate("evo::RemoteCabDialog", "remote cab: %1")
                                 .arg(QString::fromStdString(error))
                                 .toStdString()
                          << "\n";
            }
        }
        form5.show();
        if (options.remote && !remote.running()) {
            // Said on the status line too; the box says it when opened.
            form5.setStatus(RemoteCabDialog::startProblem(remote).toStdString());
        }
        if (findTrains(ps.dataDir).empty()) {
            // Said once the window is up; the scenario button opens another folder.
            QTimer::singleShot(0, &form5, [&host, &ps] {
                host.messageBox(
                    QCoreApplication::translate(
                        "evo::TitleWindow",
                        "No train in %1\nA scenario folder holds PREFIX_train.txt files, each "
                        "with its PREFIX_line.txt beside it. Choose another with Scenario… or "
                        "Ctrl+O.")
                        .arg(QString::fromStdString(ps.dataDir))
                        .toStdString());
            });
        }
        SmokeScript smoke(form5);
        if (!host.terminating()) {
            result = app.exec();
        }
    }
    settings.setSoundOutput(nullptr);
    ps.channels = nullptr;
    ps.host = nullptr;
    ps.video = nullptr;
    return result;
}

} // namespace evo
