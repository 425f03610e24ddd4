#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/SoundChannels.h"

namespace evo {

// Sound channels that play in simulated time: each wave's length comes from its real file
// (read with libsndfile), and playing channels move on only when advance() is called, by the
// elapsed seconds times their rate factor. Used by the headless runner and the tests.
// Channel numbers outside 0..127 are ignored.
class SimulatedChannels : public SoundChannels {
public:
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

    void setOutputFormat(int sampleRate, int bits, int channels) override;
    void advance(double seconds) override;

    // Read-back for tests and snapshots.
    double position(int channel) const; // seconds into the wave
    double duration(int channel) const; // the wave's length in seconds
    bool looping(int channel) const;
    std::string path(int channel) const; // file of the wave on the channel ("" when none)
    int outputRate() const { return outRate_; }
    int outputBits() const { return outBits_; }
    int outputChannels() const { return outChannels_; }

private:
    struct Wave {
        std::string path;
        long long frames = 0;
        int sampleRate = 0;
    };
    struct Channel {
        std::shared_ptr<const Wave> wave;
        bool playing = false;
        bool looped = false;
        double frame = 0; // position in frames of the wave
        int volume = 0;
        long double factor = 1;
    };

    Channel* at(int channel);
    const Channel* at(int channel) const;
    static bool playable(const Channel& c);

    std::array<Channel, ChannelCount> channels_{};
    int outRate_ = 0;
    int outBits_ = 0;
    int outChannels_ = 0;
};

} // namespace evo
