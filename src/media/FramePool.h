#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/Image.h"

namespace evo {

// Picture buffers that the decoder writes and every other thread only reads: `take` hands out
// a buffer that nobody else holds, and a released handle gives its buffer back, so a drive
// allocates a few buffers once instead of one per frame. Handles may be released on any
// thread and may outlive the pool.
class FramePool {
public:
    // A w x h picture held by nobody else; its pixels are whatever was left in the buffer.
    std::shared_ptr<Image> take(int w, int h);

    // Buffers kept for reuse at most (more are freed when they come back).
    static constexpr std::size_t Spare = 8;

private:
    struct Free {
        std::mutex lock;
        std::vector<std::unique_ptr<Image>> buffers;
    };
    std::shared_ptr<Free> free_ = std::make_shared<Free>();
};

} // namespace evo
