#include "presentation/VideoDisplay.h"

#include <mutex>

#include "common/ProgramState.h"
#include "platform/VideoReader.h"
#include "route/Stations.h"

namespace evo {

void videoFramePublished(ProgramState& ps) {
    PresentationState& p = ps.presentation;
    const std::int32_t frame = ps.train.DisplayFrame.load(std::memory_order_relaxed);
    if (frame != p.PublishedFrame) {
        p.PublishedFrame = frame;
        p.VideoWake.fetch_add(1, std::memory_order_release);
        p.VideoWake.notify_all();
    }
}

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
    stationJumpPresented(ps);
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
