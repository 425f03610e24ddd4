#pragma once

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Image.h"

namespace evo {

class VideoReader;

// Decodes the studio's video on a thread of its own: the window asks for a frame and goes on;
// the picture comes back in frameReady on the window thread. Only the latest request counts:
// frames asked for while one decodes are skipped, so dragging the slider never queues up.
class StudioFrameSource : public QObject {
    Q_OBJECT
public:
    explicit StudioFrameSource(QObject* parent = nullptr);
    ~StudioFrameSource() override;

    // Opens the video (on the calling thread, so that the answer is at hand); false when the
    // video cannot be read. The frame count and rate are those of the opened file.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return frameCount_ > 0; }
    int frameCount() const { return frameCount_; }
    double frameRate() const { return frameRate_; }
    const std::string& path() const { return path_; }

    // Asks for frame n (clamped to the video). `nearKeyFrame` (a slider being dragged) is
    // answered with the key frame at or before n, at the cost of one key frame.
    void request(int frame, bool nearKeyFrame = false);

Q_SIGNALS:
    void frameReady(int frame, std::shared_ptr<const Image> picture);

private:
    void run();

    std::string path_;
    int frameCount_ = 0;
    double frameRate_ = 30;

    std::mutex lock_;
    std::condition_variable wake_;
    std::unique_ptr<VideoReader> reader_; // used by the thread only once it runs
    int wanted_ = -1;
    bool rough_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace evo
