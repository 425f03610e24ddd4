#pragma once

#include <memory>
#include <string>

#include "platform/Image.h"

namespace evo {

// Frame-exact reader of an AVI's first video stream.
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
};

} // namespace evo
