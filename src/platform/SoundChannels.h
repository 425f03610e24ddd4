#pragma once

#include <string>

namespace evo {

// The 128 channels of the sound bank, with the rules of the original sound component:
// volume in hundredths of a decibel from -10000 (silent) to 0, a value outside that range is
// not applied and the last applied value reads back; the rate is a factor of the wave's own
// rate (0 restores it), a resulting frequency outside 100 Hz..100 kHz (or negative) is not
// applied. A wave may sit on several channels.
class SoundChannels {
public:
    static constexpr int ChannelCount = 128;
    static constexpr int MinVolume = -10000;
    static constexpr int MaxVolume = 0;
    static constexpr long double MinFrequency = 100;
    static constexpr long double MaxFrequency = 100000;

    // Whether a volume, or a channel's resulting frequency in Hz, is one the channels apply.
    static constexpr bool acceptsVolume(int hundredthsDb) {
        return hundredthsDb >= MinVolume && hundredthsDb <= MaxVolume;
    }
    static constexpr bool acceptsFrequency(long double hz) {
        return hz >= MinFrequency && hz <= MaxFrequency;
    }

    virtual ~SoundChannels() = default;

    // Loads a wave file onto a channel (replacing what was there). False when it cannot be read.
    virtual bool load(int channel, const std::string& path) = 0;
    // Puts the wave of channel `from` also on channel `to`.
    virtual bool share(int from, int to) = 0;
    virtual void unload(int channel) = 0;
    virtual bool loaded(int channel) const = 0;

    virtual void play(int channel, bool looped) = 0; // from the start
    virtual void stop(int channel) = 0;              // the position stays
    virtual bool isPlaying(int channel) const = 0;
    // The same answer for a reader that only shows it (the state line, the remote cab): the
    // channels that write down or play back how many queries found a sound playing do not
    // count this one, so showing the state never moves the end of a sound in a record.
    virtual bool peekPlaying(int channel) const { return isPlaying(channel); }
    virtual void setVolume(int channel, int hundredthsDb) = 0;
    virtual int volume(int channel) const = 0;
    virtual void setRate(int channel, long double factor) = 0;
    virtual long double rate(int channel) const = 0; // the factor in force (1 = own rate)
    // The playback frequency in force in Hz: the wave's own rate times the factor in force
    // (0 without a playable wave).
    virtual int frequency(int channel) const = 0;

    // The output format of the primary buffer (the preparation sets 22050 Hz, 8 bit, mono).
    virtual void setOutputFormat(int sampleRate, int bits, int channels) = 0;

    // Holds every playing channel where it stands (the drive is paused) or lets the held ones
    // play on. A held channel still answers that it plays; stopping or playing it again ends
    // the hold on it. Simulated channels, which advance only with the steps, ignore it.
    virtual void holdAll(bool held) {}

    // Advances simulated channels by `seconds`; real channels ignore it.
    virtual void advance(double seconds) {}
    // Brings channels whose mixing runs behind the clock (a mixer without output) up to the
    // present, before a sound's position is read; others ignore it. Safe from any thread.
    virtual void refresh() {}
};

} // namespace evo
