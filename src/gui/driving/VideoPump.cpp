#include "gui/driving/VideoPump.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>

#include "common/ProgramState.h"
#include "platform/VideoReader.h"
#include "presentation/VideoDisplay.h"
#include "record/DriveRecorder.h"

namespace evo {

VideoPump::VideoPump(ProgramState& ps, VideoReader* reader)
    : ps_(ps), reader_(reader), firstShown_(ps.presentation.ShownFrame) {
    if (reader_ != nullptr && reader_->isOpen()) {
        frameCount_ = reader_->frameCount();
    } else {
        reader_ = nullptr;
    }
    thread_ = std::thread([this] { run(); });
}

VideoPump::~VideoPump() {
    stopping_.store(true);
    ps_.presentation.VideoWake.bump();
    thread_.join();
}

std::shared_ptr<const Image> VideoPump::decode(std::int32_t frame) {
    if (reader_ == nullptr || frame < 0 || frame >= frameCount_) {
        return nullptr; // the surface keeps the last picture
    }
    return reader_->frameHandle(frame); // shared with the reader's pool, never copied
}

// Decodes the first frame ahead of `from` that the reader does not keep yet, without
// converting it; false when all are kept.
bool VideoPump::prefetch(std::int32_t from, int direction) {
    for (int k = 1; k <= CacheAhead; ++k) {
        const std::int32_t n = from + k * direction;
        if (n < 0 || n >= frameCount_) {
            return false;
        }
        if (reader_->prefetch(n)) {
            return true;
        }
    }
    return false;
}

void VideoPump::setPictureSize(int w, int h) {
    const std::uint64_t packed = (static_cast<std::uint64_t>(std::max(w, 0)) << 32) |
                                 static_cast<std::uint32_t>(std::max(h, 0));
    if (pictureSize_.exchange(packed) != packed) {
        ps_.presentation.VideoWake.bump();
    }
}

void VideoPump::run() {
    WakeCounter& wake = ps_.presentation.VideoWake;
    std::int32_t shown = firstShown_;
    std::uint64_t size = 0;
    int direction = 1;
    while (!stopping_.load()) {
        const std::uint32_t seen = wake.value();
        const std::int32_t target = ps_.train.DisplayFrame.load(std::memory_order_acquire);
        const std::uint64_t wanted = pictureSize_.load();
        bool resized = false;
        if (wanted != size && reader_ != nullptr) {
            size = wanted;
            reader_->setPictureSize(static_cast<int>(size >> 32),
                                    static_cast<int>(size & 0xFFFFFFFFu));
            resized = true;
        }
        if (target != shown || (resized && shown >= 0)) {
            if (shown >= 0 && target != shown) {
                direction = target < shown ? -1 : 1;
            }
            auto picture = decode(target);
            if (target == shown) {
                // The shown frame at the new size: the same presentation, only new pixels.
                QMetaObject::invokeMethod(
                    this, [this, target, picture] { repicture(target, picture); },
                    Qt::QueuedConnection);
                continue;
            }
            QMetaObject::invokeMethod(
                this, [this, target, picture] { present(target, picture); }, Qt::QueuedConnection);
            shown = target;
            continue;
        }
        if (reader_ != nullptr && prefetch(shown, direction)) {
            continue;
        }
        wake.waitWhile(seen);
    }
}

void VideoPump::repicture(std::int32_t frame, std::shared_ptr<const Image> picture) {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        PresentationState& p = ps_.presentation;
        if (picture == nullptr || p.ShownFrame != frame || picture == p.FrameSurface) {
            return;
        }
        p.FrameSurface = std::move(picture);
        ++p.FrameGeneration;
    }
    if (presented) {
        presented();
    }
}

void VideoPump::present(std::int32_t frame, std::shared_ptr<const Image> picture) {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        recordPresent(ps_, frame);
        presentVideoFrame(ps_, frame, std::move(picture));
    }
    if (presented) {
        presented();
    }
}

} // namespace evo
