/*
 * Decodes video on a thread of its own and hands each picture to the window thread. run() compares
 * the wanted frame, picture size and planes setting with what it handled last, decodes when they
 * differ, and otherwise decodes ahead or sleeps on the wake counter. Results travel as queued
 * calls to present() for a new frame or repicture() for the same frame with new pixels. Those two
 * change the shared presentation state under ps_.lock and call `presented` after releasing it.
 */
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
        // Without an open reader the thread still follows the frame numbers, and decode() returns
        // empty pictures.
        reader_ = nullptr;
    }
    thread_ = std::thread([this] { run(); });
}

VideoPump::~VideoPump() {
    stopping_.store(true);
    ps_.presentation.VideoWake.bump();
    thread_.join();
}

VideoPump::Shown VideoPump::decode(std::int32_t frame, bool planes) {
    if (reader_ == nullptr || frame < 0 || frame >= frameCount_) {
        return {}; // the surface keeps the last picture
    }
    // Shared with the reader's pool or the decoder's buffers, never copied.
    if (planes) {
        // When the reader has no planes for this frame, the converted picture is used instead.
        if (auto handed = reader_->planesHandle(frame)) {
            return Shown{nullptr, std::move(handed)};
        }
    }
    return Shown{reader_->frameHandle(frame), nullptr};
}

// Decodes the first frame ahead of `from` that the reader does not keep yet, without
// converting it; false when all are kept.
bool VideoPump::prefetch(std::int32_t from, int direction) {
    // Looks at the nearest frames first: from 100 with direction -1 it tries 99, then 98. It
    // returns after one decoded frame, so run() can check for a new target in between.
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
    // Width and height share one atomic value, so the decoder thread cannot see the new width with
    // the old height. Negative sizes become 0.
    const std::uint64_t packed = (static_cast<std::uint64_t>(std::max(w, 0)) << 32) |
                                 static_cast<std::uint32_t>(std::max(h, 0));
    if (pictureSize_.exchange(packed) != packed) {
        ps_.presentation.VideoWake.bump();
    }
}

void VideoPump::setPlanes(bool on) {
    if (planes_.exchange(on) != on) {
        ps_.presentation.VideoWake.bump();
    }
}

void VideoPump::run() {
    WakeCounter& wake = ps_.presentation.VideoWake;
    std::int32_t shown = firstShown_;
    std::uint64_t size = 0;
    bool planes = false;
    int direction = 1;
    while (!stopping_.load()) {
        // Read before the size and the planes setting: a change made after that raises the counter
        // past `seen`, and waitWhile() does not sleep through it.
        const std::uint32_t seen = wake.value();
        const std::int32_t target = ps_.train.DisplayFrame.load(std::memory_order_acquire);
        const std::uint64_t wanted = pictureSize_.load();
        bool resized = false;
        if (wanted != size && reader_ != nullptr) {
            size = wanted;
            // The reader gets the size on this thread, between two decodes, rather than from
            // setPictureSize().
            reader_->setPictureSize(static_cast<int>(size >> 32),
                                    static_cast<int>(size & 0xFFFFFFFFu));
            resized = true;
        }
        if (planes_.load() != planes) {
            planes = !planes;
            resized = reader_ != nullptr;
        }
        if (target != shown || (resized && shown >= 0)) {
            if (shown >= 0 && target != shown) {
                // A move from frame 100 to 90 makes the decoding ahead go on to 89 and 88.
                direction = target < shown ? -1 : 1;
            }
            Shown picture = decode(target, planes);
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

namespace {

// Planes replace the converted picture (which stays as the last one converted) and count as
// a new picture; a converted picture ends the planes.
bool showPlanes(PresentationState& p, std::shared_ptr<const VideoPlanes> planes) {
    // The same handle again, or null when no planes are set, changes nothing and leaves the
    // generation as it is.
    if (planes == p.FramePlanes) {
        return false;
    }
    p.FramePlanes = std::move(planes);
    ++p.FrameGeneration;
    return true;
}

} // namespace

void VideoPump::repicture(std::int32_t frame, Shown shown) {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        PresentationState& p = ps_.presentation;
        // Another frame may be shown by the time this queued call runs; its picture must not be
        // replaced by an older one.
        if (p.ShownFrame != frame) {
            return;
        }
        if (shown.planes != nullptr) {
            if (!showPlanes(p, std::move(shown.planes))) {
                return;
            }
        } else {
            // The same picture still counts as a change when planes are set, because they have to
            // be cleared for it to show.
            if (shown.picture == nullptr ||
                (shown.picture == p.FrameSurface && p.FramePlanes == nullptr)) {
                return;
            }
            p.FramePlanes.reset();
            p.FrameSurface = std::move(shown.picture);
            ++p.FrameGeneration;
        }
    }
    if (presented) {
        presented();
    }
}

void VideoPump::present(std::int32_t frame, Shown shown) {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        recordPresent(ps_, frame);
        // When decode() returned neither, the planes stay as they are and only the frame number is
        // presented, with a null picture.
        if (shown.planes != nullptr) {
            showPlanes(ps_.presentation, std::move(shown.planes));
        } else if (shown.picture != nullptr) {
            showPlanes(ps_.presentation, nullptr);
        }
        presentVideoFrame(ps_, frame, std::move(shown.picture));
    }
    if (presented) {
        presented();
    }
}

} // namespace evo
