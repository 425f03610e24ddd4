#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "platform/Image.h"
#include "platform/VideoPlanes.h"

namespace evo {

// A frame larger than the classic cab's 480 x 240 video area in either direction (an HD
// video, a camera's own, a portrait one): the wide view shows it whole; the classic cab shows
// its middle 2:1 part scaled into the area, as a 480 x 240 conversion of it keeps. A frame of
// that size or smaller shows there 1:1, as ever.
inline bool isLargerThanClassicArea(int width, int height) {
    return width > 480 || height > 240;
}

// An HD frame: 1280 pixels or more along its longer side, or more lines than standard
// definition's 576 along its shorter one, in either orientation.
inline bool isHdFrame(int width, int height) {
    return std::max(width, height) >= 1280 || std::min(width, height) > 576;
}

// Frame-exact reader of an AVI's first video stream. Pictures handed out are the part of the
// frame that the classic cab shows: the whole frame when it is 480 x 240 or smaller, a
// larger frame's middle 2:1 part scaled to 480 x 240, or, once a picture size is
// set, the whole frame scaled to that size (the wide view).
class VideoReader {
public:
    virtual ~VideoReader() = default;
    virtual bool open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual int frameCount() const = 0;
    // Frames per second as the file states it (0 when not known or nothing is open).
    virtual double frameRate() const { return 0; }
    // Frame n by handle: the picture is shared, never copied, and stays as it is while any
    // handle holds it (each frame gets a buffer of its own). An n outside the video returns
    // the last decoded frame (null before any).
    virtual std::shared_ptr<const Image> frameHandle(int n) = 0;
    // Frame n, valid until the next request; the same rule for an n outside the video
    // (empty before any frame).
    virtual const Image& frame(int n) = 0;

    // The stored frame's size (0 when not known or nothing is open); frames handed out may be
    // smaller, see above.
    virtual int frameWidth() const { return 0; }
    virtual int frameHeight() const { return 0; }
    // The longest distance, in frames, from one key frame to the next (or to the end of the
    // video after the last); a jump decodes up to this many frames. 0 when not known.
    virtual int longestKeyFrameGap() const { return 0; }
    // Why the last open() failed, when the reader can say more than that it does not open
    // (a picture larger than any camera writes, a file that is no regular file); "" otherwise.
    virtual std::string openProblem() const { return {}; }
    // For a slider being dragged: a picture near frame n at the cost of one key frame, the
    // key frame at or before n. `shown` (when not null) gets the frame number of the picture.
    // Asking frameHandle(n) next decodes on from there to the exact frame. The rule for an n
    // outside the video is that of frameHandle.
    // The size of the pictures handed out from now on: the whole frame scaled to w x h, or
    // with 0 x 0 the classic cab's area (the default). One conversion per picture handed out.
    virtual void setPictureSize(int /*w*/, int /*h*/) {}
    // Decodes frame n ahead of its request and keeps it decoded but not converted, so that
    // asking for it later only converts it. False when there was nothing to do (n is kept
    // already, lies outside the video, or the reader keeps no frames).
    virtual bool prefetch(int /*n*/) { return false; }
    // Frame n as the decoder's own planes, neither converted nor scaled, for a viewer that
    // converts it itself; the reader keeps and prefetches frames as for frameHandle. Null when
    // the reader cannot hand out planes of this video's pictures (ask frameHandle instead), or
    // for an n outside the video.
    virtual std::shared_ptr<const VideoPlanes> planesHandle(int /*n*/) { return nullptr; }
    virtual std::shared_ptr<const Image> keyFrameHandle(int n, int* shown = nullptr) {
        if (shown != nullptr) {
            *shown = n;
        }
        return frameHandle(n);
    }
};

} // namespace evo
