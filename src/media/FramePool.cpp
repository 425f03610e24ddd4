/*
 * Recycles picture buffers through a locked free list that the pool shares with each handle's
 * deleter, so a late release still finds the list.
 */
#include "media/FramePool.h"

namespace evo {

std::shared_ptr<Image> FramePool::take(int w, int h) {
    std::unique_ptr<Image> buffer;
    {
        std::lock_guard<std::mutex> guard(free_->lock);
        if (!free_->buffers.empty()) {
            buffer = std::move(free_->buffers.back());
            free_->buffers.pop_back();
        }
    }
    if (!buffer) {
        buffer = std::make_unique<Image>();
    }
    // A reused buffer that already fits skips the resize.
    if (buffer->width != w || buffer->height != h) {
        buffer->width = w;
        buffer->height = h;
        buffer->pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    }
    // The lock orders the last reader's use of the pixels before the decoder's next write.
    return std::shared_ptr<Image>(buffer.release(), [free = free_](Image* released) {
        // Declared before the guard, so a surplus image is freed after the lock is released.
        std::unique_ptr<Image> owned(released);
        std::lock_guard<std::mutex> guard(free->lock);
        if (free->buffers.size() < Spare) {
            free->buffers.push_back(std::move(owned));
        }
    });
}

} // namespace evo
