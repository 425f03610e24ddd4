/*
 * The calling thread opens the video and reads its frame count and rate, then a worker takes over
 * the reader and sleeps until request leaves a frame number in wanted_. The worker decodes without
 * holding the lock and posts the picture back as frameReady. wanted_, rough_ and quit_ are shared
 * under lock_; the path, count and rate change only while no worker runs.
 */
#include "gui/studio/StudioFrameSource.h"

#include <QMetaObject>

#include <algorithm>

#include "media/FFmpegVideoReader.h"

namespace evo {

StudioFrameSource::StudioFrameSource(QObject* parent) : QObject(parent) {
    qRegisterMetaType<std::shared_ptr<const Image>>("std::shared_ptr<const Image>");
}

StudioFrameSource::~StudioFrameSource() {
    close();
}

bool StudioFrameSource::open(const std::string& path) {
    close();
    auto reader = std::make_unique<FFmpegVideoReader>();
    if (!reader->open(path) || reader->frameCount() <= 0) {
        return false;
    }
    path_ = path;
    frameCount_ = reader->frameCount();
    frameRate_ = reader->frameRate() > 0 ? reader->frameRate() : 30;
    reader_ = std::move(reader);
    // An earlier close leaves quit_ true, which would end the new thread at once.
    quit_ = false;
    wanted_ = -1;
    thread_ = std::thread([this] { run(); });
    return true;
}

void StudioFrameSource::close() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    reader_.reset();
    frameCount_ = 0;
    path_.clear();
}

void StudioFrameSource::request(int frame, bool nearKeyFrame) {
    if (!isOpen()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // isOpen has ensured at least one frame, so the upper bound is never below 0. In a video
        // of 500 frames, asking for 600 gives 499.
        wanted_ = std::clamp(frame, 0, frameCount_ - 1);
        rough_ = nearKeyFrame;
    }
    wake_.notify_one();
}

void StudioFrameSource::run() {
    for (;;) {
        int frame = -1;
        bool rough = false;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return quit_ || wanted_ >= 0; });
            if (quit_) {
                return;
            }
            frame = wanted_;
            rough = rough_;
            // Marks the request as taken; otherwise the loop would decode the same frame again
            // without end.
            wanted_ = -1;
        }
        std::shared_ptr<const Image> picture =
            rough ? reader_->keyFrameHandle(frame, &frame) : reader_->frameHandle(frame);
        if (picture) {
            QMetaObject::invokeMethod(
                this, [this, frame, picture] { Q_EMIT frameReady(frame, picture); },
                Qt::QueuedConnection);
        }
    }
}

} // namespace evo
