#pragma once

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
    // Frame n; an n outside the video returns the last decoded frame (empty before any).
    virtual const Image& frame(int n) = 0;
};

} // namespace evo
