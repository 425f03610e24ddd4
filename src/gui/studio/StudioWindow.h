#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/Image.h"

class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;
class QListWidget;
class QDockWidget;

namespace evo {

class StudioFrameSource;
class StudioTimeline;
class StudioVideoView;

// What the studio needs of the program around it.
struct StudioServices {
    // Opens a driving window on train `prefix` of scenario folder `folder` and returns when it
    // has closed (null: "Drive from here" is not offered).
    std::function<void(const std::string& folder, const std::string& prefix)> drive;
    // The installed demo scenario, where a new route takes its train and controller files.
    std::string demoFolder;
};

// The route studio: the route video large with its slider and steps, the timeline of every
// list of the route under it.
class StudioWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StudioWindow(StudioServices services, QWidget* parent = nullptr);
    ~StudioWindow() override;

    // Opens a video to look at; false (and a message) when it cannot be read.
    bool openVideo(const std::string& path);

    // The frame shown (or being decoded), and going to another one (clamped to the video).
    int currentFrame() const { return frame_; }
    void goToFrame(int frame);
    // Steps by frames, by seconds or by minutes of the video.
    void stepFrames(int frames);
    void stepSeconds(int seconds);
    void setPlaying(bool on);
    bool playing() const { return play_.isActive(); }
    // Asks for a frame number and goes there.
    void askGoToFrame();

    StudioTimeline* timeline() const { return timeline_; }
    StudioVideoView* videoView() const { return video_; }
    QSlider* slider() const { return slider_; }
    QLabel* positionLabel() const { return position_; }
    int frameCount() const;
    double frameRate() const;

    // "12345 · 0:06:51.50" : the frame and the video time.
    static QString positionText(int frame, double fps);

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QHBoxLayout* buildTransport(QWidget* panel);
    void showPosition();
    void frameArrived(int frame, std::shared_ptr<const Image> picture);

    StudioServices services_;
    std::unique_ptr<StudioFrameSource> source_;
    StudioVideoView* video_ = nullptr;
    StudioTimeline* timeline_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* position_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QTimer play_;
    int frame_ = 0;
    bool sliderMoving_ = false;
};

} // namespace evo
