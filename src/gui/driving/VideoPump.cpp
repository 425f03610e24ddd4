/*
 * Turns changes of DisplayFrame into pictures on the window thread. run() gets the picture for a
 * new target from take(), queues present() and checks the target again; while the target stays the
 * same it fills the cache through prefetch(), one frame a pass. It sleeps on VideoWake only when
 * nothing is left to decode, so a new DisplayFrame needs a bump of that counter to be seen.
 */
#include "gui/driving/VideoPump.h"

#include <QMetaObject>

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
    // The flag goes up before the bump, so the woken thread finds it set and leaves its loop.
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

std::shared_ptr<const Image> VideoPump::take(std::int32_t frame) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->frame == frame) {
            auto picture = it->picture;
            cache_.erase(it);
            return picture;
        }
    }
    return decode(frame);
}

// Decodes the first frame ahead of `from` that the cache lacks; false when all are there.
bool VideoPump::prefetch(std::int32_t from, int direction) {
    // Frames behind the train are of no more use.
    std::erase_if(cache_, [&](const Cached& c) {
        // With from = 100 and direction -1, frame 98 is 2 ahead and stays, while 101 gives -1 and
        // goes.
        const int ahead = (c.frame - from) * direction;
        return ahead <= 0 || ahead > CacheAhead;
    });
    for (int k = 1; k <= CacheAhead; ++k) {
        const std::int32_t n = from + k * direction;
        if (n < 0 || n >= frameCount_) {
            return false;
        }
        bool have = false;
        for (const Cached& c : cache_) {
            have = have || c.frame == n;
        }
        if (!have) {
            // A null picture is stored too, so a frame that fails to decode is not tried again on
            // each pass.
            cache_.push_back({n, decode(n)});
            return true;
        }
    }
    return false;
}

void VideoPump::run() {
    WakeCounter& wake = ps_.presentation.VideoWake;
    std::int32_t shown = firstShown_;
    int direction = 1;
    while (!stopping_.load()) {
        // Read before DisplayFrame: a bump that arrives after this line makes the counter differ
        // from `seen`, and the wait below cannot miss it.
        const std::uint32_t seen = wake.value();
        const std::int32_t target = ps_.train.DisplayFrame.load(std::memory_order_acquire);
        if (target != shown) {
            if (shown >= 0) {
                direction = target < shown ? -1 : 1;
            }
            auto picture = take(target);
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

void VideoPump::present(std::int32_t frame, std::shared_ptr<const Image> picture) {
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        recordPresent(ps_, frame);
        presentVideoFrame(ps_, frame, std::move(picture));
    }
    // Called after the lock is released, so the callback may take ps_.lock itself.
    if (presented) {
        presented();
    }
}

} // namespace evo
