#include "presentation/VideoDisplay.h"

#include <mutex>

#include "common/ProgramState.h"
#include "platform/VideoReader.h"

namespace evo {

void videoDisplayPrepare(ProgramState& ps) {
    ps.presentation.ShownFrame = -1;
}

bool videoFrameDue(const ProgramState& ps) {
    return ps.presentation.ShownFrame != ps.train.DisplayFrame.load(std::memory_order_acquire);
}

void presentVideoFrame(ProgramState& ps, std::int32_t frame, const Image* picture) {
    PresentationState& p = ps.presentation;
    if (picture != nullptr) {
        p.FrameSurface = *picture;
    }
    p.ShownFrame = frame;
    if (p.JumpPending == 1) {
        ps.train.RemainingDistance = 0;
        p.JumpPending = 0;
    }
}

bool AppIdle(ProgramState& ps, VideoReader* reader, Image& FrameBitmap) {
    const std::int32_t frame = ps.train.DisplayFrame.load(std::memory_order_acquire);
    if (ps.presentation.ShownFrame == frame) {
        return false;
    }
    if (reader != nullptr && reader->isOpen()) {
        const Image& decoded = reader->frame(frame);
        if (!decoded.empty()) {
            FrameBitmap = decoded;
        }
    }
    std::lock_guard<std::mutex> guard(ps.lock);
    presentVideoFrame(ps, frame, &FrameBitmap);
    return true;
}

} // namespace evo
