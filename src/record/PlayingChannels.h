#pragma once

#include <array>
#include <functional>
#include <map>

#include "platform/SoundChannels.h"

namespace evo {

// Sound channels whose end of play is written down or played back. A real sound output ends
// a sound when its real time is up; how many times the core found it still playing decides
// when doors close and bells stop. RecordingChannels passes everything to the real channels
// and reports, for each play, how many is-playing queries found it playing before one found
// it ended; ReplayChannels answers those queries from such a report, so a replayed drive sees
// the same answers in the same order. Both pass every other operation on unchanged.
class ForwardingChannels : public SoundChannels {
public:
    explicit ForwardingChannels(SoundChannels& inner) : inner_(inner) {}

    bool load(int channel, const std::string& path) override;
    bool share(int from, int to) override { return inner_.share(from, to); }
    void unload(int channel) override;
    bool loaded(int channel) const override { return inner_.loaded(channel); }
    void play(int channel, bool looped) override;
    void stop(int channel) override;
    void setVolume(int channel, int hundredthsDb) override {
        inner_.setVolume(channel, hundredthsDb);
    }
    int volume(int channel) const override { return inner_.volume(channel); }
    void setRate(int channel, long double factor) override { inner_.setRate(channel, factor); }
    long double rate(int channel) const override { return inner_.rate(channel); }
    int frequency(int channel) const override { return inner_.frequency(channel); }
    void setOutputFormat(int sampleRate, int bits, int channels) override {
        inner_.setOutputFormat(sampleRate, bits, channels);
    }
    void advance(double seconds) override { inner_.advance(seconds); }
    void holdAll(bool held) override { inner_.holdAll(held); }

protected:
    static bool valid(int ch) { return ch >= 0 && ch < ChannelCount; }
    // A play is being followed on the channel, and the queries that found it playing.
    struct Play {
        bool active = false;
        long long answers = 0;
    };
    virtual void started(int channel) {}

    SoundChannels& inner_;
    mutable std::array<Play, ChannelCount> plays_{};
    // Per channel: the plays started so far; the current play is number count - 1.
    std::array<long long, ChannelCount> playCount_{};
};

class RecordingChannels : public ForwardingChannels {
public:
    // Play number `play` (from 0, per channel) ended after `answers` playing answers.
    using Ended = std::function<void(int channel, long long play, long long answers)>;
    RecordingChannels(SoundChannels& inner, Ended ended)
        : ForwardingChannels(inner), ended_(std::move(ended)) {}

    bool isPlaying(int channel) const override;
    bool peekPlaying(int channel) const override { return inner_.peekPlaying(channel); }

private:
    Ended ended_;
};

class ReplayChannels : public ForwardingChannels {
public:
    // Per channel, by play number: the answers that found it playing before it ended.
    using Ends = std::array<std::map<long long, long long>, ChannelCount>;
    ReplayChannels(SoundChannels& inner, Ends ends)
        : ForwardingChannels(inner), ends_(std::move(ends)) {}

    bool isPlaying(int channel) const override;
    bool peekPlaying(int channel) const override;

private:
    void started(int channel) override;

    Ends ends_;
    // Per channel: answers left for the current play; -1 plays until stopped.
    std::array<long long, ChannelCount> left_{};
};

} // namespace evo
