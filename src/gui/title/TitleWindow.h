#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "media/OpeningMovie.h"
#include "platform/Image.h"

class QLabel;
class QPushButton;
class QListWidget;
class QMenu;
class QToolButton;

namespace evo {

struct ProgramState;
class DesktopSettings;
class QtHost;
class PictureButton;
class DrivingWindow;
class RemoteServer;
class TForm3Window;
class TForm4Window;
class DriveArchive;
struct RecordedDrive;
class ReportWindow;

// The opening movie's display area: paints the current frame over its whole size and
// reports a click.
class MoviePanel : public QWidget {
    Q_OBJECT
public:
    explicit MoviePanel(QWidget* parent);
    void setFrame(const Image& frame);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage frame_;
};

// A plain picture of the window (Image1).
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent);
    void setPicture(const Image& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// The title window TForm5, the program's main window: the opening movie, the title picture
// with the sliding buttons, and the train choice that opens a driving window modally.
class TitleWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int MovieTimeoutTicks = 1200;
    // The train buttons come to rest at x 330 of the 640 pixels: their pictures are as wide as
    // the part of them inside the window, so that their border and corners show whole.
    static constexpr int TrainPictureWidth = 640 - 330;

    // With settings, the window's place and the scenario folders are remembered in them.
    TitleWindow(ProgramState& ps, QtHost& host, DesktopSettings* settings = nullptr);
    ~TitleWindow() override;

    // Handlers, as the window's events call them.
    void Panel1Click();
    void MMTimer1Timer();
    void Train1Click();
    void Train2Click();
    void helpclick();
    void QuitClick();
    // "Replay": chooses a recorded drive and plays it in a driving window at real time.
    void ReplayClick();
    // Plays the last drive of a record file; false (with the error box) when it cannot.
    bool replayDrive(const std::string& path);

    // The value display and help windows, made after this one; driving windows show them.
    // Where the drives are recorded (none: drives are not recorded and get no report).
    void setDriveArchive(DriveArchive* archive) { archive_ = archive; }
    // The remote cab the driving windows take their remote commands from (null: none).
    void setRemote(RemoteServer* remote) { remote_ = remote; }
    // The report of the last recorded drive, shown when it ended (null before).
    ReportWindow* reportWindow() const { return report_.get(); }

    void setSideWindows(TForm3Window* form3, TForm4Window* form4) {
        form3_ = form3;
        form4_ = form4;
    }

    // The status line label1 (below the 480-pixel client area).
    void setStatus(const std::string& text);

    // Makes the folder the scenario folder: its trains, title picture and help text. A folder
    // that is missing or holds no train is refused with a message; false then.
    bool openScenario(const std::string& folder);
    std::string scenarioFolder() const;
    // The folder dialog, then openScenario.
    void chooseScenarioFolder();
    // The scenario button's menu: open a folder, the recent folders, the trains of the folder.
    QToolButton* scenarioButton() const { return scenario_; }
    QMenu* scenarioMenu() const { return scenarioMenu_; }
    // The trains of the folder other than "789" and "701"; hidden when there is none.
    QListWidget* otherTrains() const { return otherTrains_; }
    // Chooses a train by its prefix, as the train buttons do for theirs.
    void chooseTrain(const std::string& prefix, const RecordedDrive* replay = nullptr);

    // The "Route studio…" button.
    QToolButton* studioButton() const { return studio_; }

    PictureButton* Train1() const { return train1_; }
    PictureButton* Train2() const { return train2_; }
    PictureButton* Quit() const { return quit_; }
    QPushButton* Replay() const { return replay_; }
    PictureButton* HELP() const { return help_; }
    QLabel* label1() const { return label1_; }
    MoviePanel* Panel1() const { return panel1_; }
    PictureView* Image1() const { return image1_; }
    int movieCounter() const { return movieCounter_; }
    bool timerActive() const { return timer_.isActive(); }
    bool moviePlaying() const { return movie_.isOpen(); }
    bool movieSoundPlaying() const { return movie_.soundPlaying(); }
    // The last driving window made (null before the first train choice).
    DrivingWindow* drivingWindow() const;
    int drivingWindowCount() const { return static_cast<int>(drivingWindows_.size()); }

Q_SIGNALS:
    // "Route studio…" was chosen.
    void studioRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void showNextMovieFrame();
    void buildScenarioControls();
    void refreshScenarioMenu();
    void refreshTrains();
    void refreshTrainButtons(const std::string& folder);
    void rememberPlace();
    void setClientSize(int width, int height);

    ProgramState& ps_;
    QtHost& host_;
    PictureView* image1_;
    PictureButton* train1_;
    PictureButton* train2_;
    PictureButton* quit_;
    PictureButton* help_;
    QPushButton* replay_;
    QLabel* label1_;
    MoviePanel* panel1_;
    DesktopSettings* settings_;
    QToolButton* scenario_ = nullptr;
    QToolButton* studio_ = nullptr;
    QMenu* scenarioMenu_ = nullptr;
    QListWidget* otherTrains_ = nullptr;
    QTimer timer_;      // MMTimer1: movie time-out and slide-in
    QTimer movieClock_; // one tick per movie frame
    OpeningMovie movie_;
    Image movieFrame_;
    void showDriveReport(DrivingWindow& form1);

    DriveArchive* archive_ = nullptr;
    RemoteServer* remote_ = nullptr;
    std::unique_ptr<ReportWindow> report_;
    TForm3Window* form3_ = nullptr;
    TForm4Window* form4_ = nullptr;
    int movieCounter_ = 0;
    bool shownOnce_ = false;
    bool movieEnded_ = false; // its last frame has shown
    // Where the window comes back after a drive, and since when.
    static constexpr int ReturnGuardMs = 1000;
    QPoint returnPlace_;
    QElapsedTimer returning_;
    // Every driving window made; they stay until the program ends.
    std::vector<std::unique_ptr<DrivingWindow>> drivingWindows_;
};

} // namespace evo
