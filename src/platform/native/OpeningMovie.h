#pragma once

#include <memory>
#include <string>

#include "platform/Image.h"

namespace evo {

// Plays a movie file's first video stream frame by frame, in order (FFmpeg).
class OpeningMovie {
public:
    OpeningMovie();
    ~OpeningMovie();
    OpeningMovie(const OpeningMovie&) = delete;
    OpeningMovie& operator=(const OpeningMovie&) = delete;

    // Opens the file; false with the reason in `error` when it cannot be played.
    bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const;
    // The movie's own frame rate (frames per second); 30 when the file does not say.
    double frameRate() const;
    // Decodes the next frame into `out` (0xAARRGGBB); false at the end of the movie.
    bool nextFrame(Image& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace evo
