#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/SoundChannels.h"

namespace evo {

// The 128 sound channels on OpenAL Soft: one source per channel, one buffer per loaded wave
// (shared by every channel it is put on). Waves are read with libsndfile as 16-bit samples,
// mono or stereo. Without a sound device (or when asked to, by the constructor flag or the
// environment variable EVO_SOUND_LOOPBACK=1) the channels play on a loopback device that a
// thread of this object renders in real time and discards, so playing, looping and stopping
// keep their real timing: in 6 ms blocks while an observer listens, otherwise every 50 ms and
// on each play call (a sound's end is then seen up to 50 ms late; refresh() renders up to the
// present). A loopback that stands in for a missing device mixes at 8 kHz: nobody hears it. The
// channel operations are called from one thread at a time. `quiet` hides what the sound libraries
// print while the device opens (ALSA and OpenAL Soft write several lines when there is no sound
// card); the program's own note stays.
class OpenALChannels : public SoundChannels {
public:
    explicit OpenALChannels(bool forceLoopback = false, bool quiet = false);
    ~OpenALChannels() override;
    OpenALChannels(const OpenALChannels&) = delete;
    OpenALChannels& operator=(const OpenALChannels&) = delete;

    bool load(int channel, const std::string& path) override;
    bool share(int from, int to) override;
    void unload(int channel) override;
    bool loaded(int channel) const override;

    void play(int channel, bool looped) override;
    void stop(int channel) override;
    bool isPlaying(int channel) const override;
    void setVolume(int channel, int hundredthsDb) override;
    int volume(int channel) const override;
    void setRate(int channel, long double factor) override;
    long double rate(int channel) const override;
    int frequency(int channel) const override;
    void holdAll(bool held) override;

    // Recorded only: OpenAL mixes at the device's own rate.
    void setOutputFormat(int sampleRate, int bits, int channels) override;
    // On the loopback device, renders what is due up to now (not while an observer listens:
    // its thread renders every block then); nothing on a sound device.
    void refresh() override;
    int outputRate() const;
    int outputBits() const;
    int outputChannels() const;

    // On the loopback device, lets its clock run `times` as fast as real time (1: real time),
    // so that sounds end as they would with the steps run that much faster (tests); nothing
    // on a sound device.
    void setLoopbackPace(int times);

    // True when a mixer is running (a device or the loopback device).
    bool ready() const;
    bool usingLoopback() const;
    // Sample rate of the loopback rendering (stereo) when the loopback is asked for; one that
    // stands in for a missing sound device mixes at loopbackRate(), lower.
    static constexpr int LoopbackRate = 44100;
    int loopbackRate() const;
    // Called on the rendering thread with each block of interleaved stereo samples of the
    // loopback device (at loopbackRate()), as 16-bit samples (for measurements); an empty
    // function removes it.
    void setRenderObserver(std::function<void(const short* samples, int frames)> observer);

    // The loudness of the whole output through the OpenAL listener gain: 0 silent, 1 full
    // (the channels' own volumes apply on top). Values outside 0..1 are clamped.
    void setMasterGain(float gain);
    float masterGain() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace evo
