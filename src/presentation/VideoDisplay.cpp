/*
 * Decides when a new video frame is due and hands its picture to the presentation state. The fast
 * step's published frame number is compared with the one last shown; a difference leads either to
 * decoding and presenting at once, or to presenting now and fetching the pixels later. Both ways
 * end in the same presenting step, which runs under ps.lock, while decoding stays outside it.
 */
#include "presentation/VideoDisplay.h"

#include <mutex>

#include "common/ProgramState.h"
#include "platform/VideoReader.h"
#include "route/Stations.h"

namespace evo {

void videoFramePublished(ProgramState& ps) {
    PresentationState& p = ps.presentation;
    // Relaxed is enough, as the fast step reads back the value it has just stored.
    const std::int32_t frame = ps.train.DisplayFrame.load(std::memory_order_relaxed);
    if (frame != p.PublishedFrame) {
        p.PublishedFrame = frame;
        p.VideoWake.bump();
    }
}

void videoDisplayPrepare(ProgramState& ps) {
    ps.presentation.ShownFrame = -1;
}

bool videoFrameDue(const ProgramState& ps) {
    return ps.presentation.ShownFrame != ps.train.DisplayFrame.load(std::memory_order_acquire);
}

void presentVideoFrame(ProgramState& ps, std::int32_t frame, std::shared_ptr<const Image> picture) {
    PresentationState& p = ps.presentation;
    // The generation rises only when the surface really changes, so a null or repeated picture
    // leaves it alone.
    if (picture != nullptr && picture != p.FrameSurface) {
        // The old picture goes back to its decoder when its last holder lets it go.
        p.FrameSurface = std::move(picture);
        ++p.FrameGeneration;
    }
    // Set even without a new picture; otherwise the frame would stay due and be presented on every
    // idle call.
    p.ShownFrame = frame;
    stationJumpPresented(ps);
}

bool AppIdle(ProgramState& ps, VideoReader* reader, std::shared_ptr<const Image>& FrameBitmap) {
    const std::int32_t frame = ps.train.DisplayFrame.load(std::memory_order_acquire);
    if (ps.presentation.ShownFrame == frame) {
        return false;
    }
    if (reader != nullptr && reader->isOpen()) {
        std::shared_ptr<const Image> decoded = reader->frameHandle(frame);
        if (decoded != nullptr && !decoded->empty()) {
            // A failed or empty decode keeps the previous picture, which is then presented for the
            // new frame number.
            FrameBitmap = std::move(decoded);
        }
    }
    std::lock_guard<std::mutex> guard(ps.lock);
    presentVideoFrame(ps, frame, FrameBitmap);
    return true;
}

bool AppIdleDeferred(ProgramState& ps, VideoReader* reader,
                     const std::shared_ptr<const Image>& FrameBitmap) {
    const std::int32_t frame = ps.train.DisplayFrame.load(std::memory_order_acquire);
    PresentationState& p = ps.presentation;
    if (p.ShownFrame == frame) {
        return false;
    }
    // A frame inside an open video is the one AppIdle would decode; any other keeps the
    // picture (and the frame it stands for) as it is.
    const bool open = reader != nullptr && reader->isOpen();
    std::lock_guard<std::mutex> guard(ps.lock);
    if (!open) {
        p.DeferredFrame = -1; // without a video the empty bitmap shows
    } else if (frame >= 0 && frame < reader->frameCount()) {
        p.DeferredFrame = frame;
    }
    // A pending frame passes null, so the surface and its generation stay unchanged until
    // decodeDeferredFrame. After frame 11, a frame past the end still leaves 11 pending.
    presentVideoFrame(ps, frame, p.DeferredFrame >= 0 ? nullptr : FrameBitmap);
    return true;
}

void decodeDeferredFrame(ProgramState& ps, VideoReader* reader,
                         std::shared_ptr<const Image>& FrameBitmap) {
    PresentationState& p = ps.presentation;
    if (p.DeferredFrame < 0 || reader == nullptr || !reader->isOpen()) {
        return;
    }
    std::shared_ptr<const Image> decoded = reader->frameHandle(p.DeferredFrame);
    std::lock_guard<std::mutex> guard(ps.lock);
    if (decoded != nullptr && !decoded->empty()) {
        FrameBitmap = std::move(decoded);
    }
    // Cleared even when decoding failed, so the same frame is not tried again; the last good
    // bitmap then becomes the surface.
    p.DeferredFrame = -1;
    if (FrameBitmap != p.FrameSurface) {
        p.FrameSurface = FrameBitmap;
        ++p.FrameGeneration;
    }
}

} // namespace evo
