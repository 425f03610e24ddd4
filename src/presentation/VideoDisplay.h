#pragma once

#include <cstdint>
#include <memory>

#include "platform/Image.h"

namespace evo {

struct ProgramState;
class VideoReader;

// The idle-time route video display (AppIdle). The fast step publishes DisplayFrame; the
// display presents that frame whenever it differs from ShownFrame. The window program decodes
// on a thread of its own and presents on the window thread; the headless runner presents
// without decoding and decodes the shown frame only when its pixels are needed.
// Pictures move by handle: presenting one never copies its pixels.

// Called by the fast step after it publishes DisplayFrame: wakes the decoder thread when the
// frame changed. Arithmetic and one wake-up only.
void videoFramePublished(ProgramState& ps);

// A new driving window: nothing presented yet, so the first idle call always draws.
void videoDisplayPrepare(ProgramState& ps);

// True when DisplayFrame differs from the frame last presented.
bool videoFrameDue(const ProgramState& ps);

// Presents frame `frame`: `picture` becomes the surface (null keeps the surface, as for a
// frame outside the video), ShownFrame := frame, and the first frame after a station jump
// clears the remaining distance once more. The caller holds ps.lock.
void presentVideoFrame(ProgramState& ps, std::int32_t frame, std::shared_ptr<const Image> picture);

// One idle call done in place: decodes DisplayFrame into FrameBitmap (a frame outside the
// video, or no video, leaves it as it is) and presents it. Takes ps.lock only to present.
// Returns true when a frame was presented.
bool AppIdle(ProgramState& ps, VideoReader* reader, std::shared_ptr<const Image>& FrameBitmap);

// AppIdle with the same presentation and the same effects on the train state, but without
// decoding: the surface stands for the frame that AppIdle would have decoded, until
// `decodeDeferredFrame` fetches its pixels.
bool AppIdleDeferred(ProgramState& ps, VideoReader* reader,
                     const std::shared_ptr<const Image>& FrameBitmap);

// Decodes the picture that the deferred display stands for, so FrameSurface holds exactly
// what AppIdle would have presented. Nothing to do when it holds it already. Takes ps.lock
// only to set the surface.
void decodeDeferredFrame(ProgramState& ps, VideoReader* reader,
                         std::shared_ptr<const Image>& FrameBitmap);

} // namespace evo
