#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace evo {

// A movie's sound track on OpenAL Soft: one source of its own, fed with 16-bit PCM through a
// small queue of buffers. It plays in the context that is current when it opens (the sound
// channels' context, so their device and mixer are shared and their sources left alone), or
// else on the default device it opens itself. Without any sound output (no device, or the
// environment variable EVO_SOUND_LOOPBACK set with no context to share) it stays inactive and
// every call does nothing. Calls come from one thread.
class MovieSound {
public:
    MovieSound();
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    // Prepares for interleaved samples of `channels` (1 or 2) at `rate` Hz; false (inactive)
    // when there is no sound output or the format cannot be played. `refresh`, when given, is
    // called before the source is read or fed: it brings a shared mixer that renders behind
    // the clock (the sound channels' loopback) up to the present.
    bool open(int rate, int channels, std::function<void()> refresh = {});
    // Stops the sound at once and releases the source, its buffers and any own device.
    void close();
    bool active() const;

    // Adds `frames` interleaved sample frames after those given before.
    void append(const std::int16_t* samples, int frames);
    // No more samples will come: the rest is queued as it is.
    void finish();
    // Starts playing what is queued; later updates keep it playing.
    void play();
    // Recycles the played buffers, queues waiting samples and restarts the source after an
    // underrun. Call it regularly while the movie runs.
    void update();

    bool isPlaying() const;
    bool started() const;
    // Seconds of sound played since the first sample.
    double playedSeconds() const;
    // Seconds of sound given but not yet played.
    double aheadSeconds() const;
    // Every sample given has been played and no more will come.
    bool drained() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace evo
