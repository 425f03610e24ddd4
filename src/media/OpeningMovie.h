#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Image.h"

namespace evo {

// Plays a movie file's first video stream frame by frame, in order (FFmpeg), and its sound
// track, when it has one and there is sound output, on a sound source of its own. While the
// sound plays it sets the pace: a frame the sound has already passed is skipped and one whose
// time has not come is held, so the pictures stay in step with it. Without sound every call
// gives the next frame. Closing stops the sound at once.
class OpeningMovie {
public:
    OpeningMovie();
    ~OpeningMovie();
    OpeningMovie(const OpeningMovie&) = delete;
    OpeningMovie& operator=(const OpeningMovie&) = delete;

    // Opens the file; false with the reason in `error` when it cannot be played. A sound
    // track that cannot be played leaves the movie silent. `soundRefresh` is handed to the
    // sound source (MovieSound::open).
    bool open(const std::string& path, std::string& error, std::function<void()> soundRefresh = {});
    void close();
    bool isOpen() const;
    // The movie's own frame rate (frames per second); 30 when the file does not say.
    double frameRate() const;
    // Puts the frame due now into `out` (0xAARRGGBB), leaving `out` as it is while the shown
    // frame is still due; false at the end of the movie.
    bool nextFrame(Image& out);

    // True when the movie's sound track is being played (it has one and a sound output).
    bool hasSound() const;
    // True while its sound source is playing.
    bool soundPlaying() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace evo
