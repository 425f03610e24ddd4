/*
 * Stands in for real playback with bookkeeping: loading a wave keeps just its path, length and
 * sample rate, and no samples are decoded. load() or share() puts a wave on a channel, play()
 * marks it as running from frame 0, and advance() moves the running channels on, ending or
 * wrapping them. Loading, sharing and unloading reset the channel, so volume and rate have to be
 * set afterwards. Channels that share a wave point to the same read-only data but keep their own
 * position, volume and rate.
 */
#include "audio/SimulatedChannels.h"
#include "platform/RegularFile.h"

#include <cmath>

#include <sndfile.h>

namespace evo {

SimulatedChannels::Channel* SimulatedChannels::at(int channel) {
    if (channel < 0 || channel >= ChannelCount) {
        return nullptr;
    }
    return &channels_[static_cast<std::size_t>(channel)];
}

const SimulatedChannels::Channel* SimulatedChannels::at(int channel) const {
    if (channel < 0 || channel >= ChannelCount) {
        return nullptr;
    }
    return &channels_[static_cast<std::size_t>(channel)];
}

// A file with no frames still counts as loaded(), but it cannot be played or adjusted. The callers
// rely on this test before they divide by the sample rate or wrap by the length.
bool SimulatedChannels::playable(const Channel& c) {
    return c.wave && c.wave->frames > 0 && c.wave->sampleRate > 0;
}

// The channel is cleared before the file is opened, so a failed load leaves it empty rather than
// with its former wave.
bool SimulatedChannels::load(int channel, const std::string& path) {
    Channel* c = at(channel);
    if (!c) {
        return false;
    }
    *c = Channel{};
    SF_INFO info{};
    // Only a regular file, opened without waiting (a FIFO would block the drive).
    std::string why;
    const int fd = openRegularFile(path, why);
    SNDFILE* file = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        return false;
    }
    sf_close(file);
    auto wave = std::make_shared<Wave>();
    wave->path = path;
    wave->frames = static_cast<long long>(info.frames);
    wave->sampleRate = info.samplerate;
    c->wave = std::move(wave);
    return true;
}

bool SimulatedChannels::share(int from, int to) {
    const Channel* src = at(from);
    Channel* dst = at(to);
    if (!src || !dst || !src->wave) {
        return false;
    }
    // Held in a local first: when `from` and `to` are the same channel, the reset below would
    // otherwise drop the wave before it is copied.
    std::shared_ptr<const Wave> wave = src->wave;
    *dst = Channel{};
    dst->wave = std::move(wave);
    return true;
}

void SimulatedChannels::unload(int channel) {
    if (Channel* c = at(channel)) {
        *c = Channel{};
    }
}

bool SimulatedChannels::loaded(int channel) const {
    const Channel* c = at(channel);
    return c && c->wave;
}

// Restarts from the beginning even if the channel is already playing; volume and rate stay as they
// were.
void SimulatedChannels::play(int channel, bool looped) {
    Channel* c = at(channel);
    if (!c || !playable(*c)) {
        return;
    }
    c->frame = 0;
    c->looped = looped;
    c->playing = true;
}

// The position and the loop flag remain, so position() still tells where the sound was stopped.
void SimulatedChannels::stop(int channel) {
    if (Channel* c = at(channel)) {
        c->playing = false;
    }
}

bool SimulatedChannels::isPlaying(int channel) const {
    const Channel* c = at(channel);
    return c && c->playing;
}

void SimulatedChannels::setVolume(int channel, int hundredthsDb) {
    Channel* c = at(channel);
    if (!c || !playable(*c) || !acceptsVolume(hundredthsDb)) {
        return;
    }
    c->volume = hundredthsDb;
}

int SimulatedChannels::volume(int channel) const {
    const Channel* c = at(channel);
    return c ? c->volume : 0;
}

void SimulatedChannels::setRate(int channel, long double factor) {
    Channel* c = at(channel);
    if (!c || !playable(*c) || !std::isfinite(factor)) {
        return;
    }
    if (factor == 0) {
        c->factor = 1; // the wave's own rate
        return;
    }
    // A 22050 Hz wave with factor 0.3333 gives 7349.265, which becomes 7349 Hz; rate() then
    // returns 7349/22050, not 0.3333.
    long double frequency = std::nearbyint(c->wave->sampleRate * factor);
    if (!acceptsFrequency(frequency)) {
        return;
    }
    // The channel plays at a whole frequency: the factor in force is that frequency's.
    c->factor = frequency / c->wave->sampleRate;
}

long double SimulatedChannels::rate(int channel) const {
    const Channel* c = at(channel);
    return c ? c->factor : 1;
}

void SimulatedChannels::setOutputFormat(int sampleRate, int bits, int channels) {
    outRate_ = sampleRate;
    outBits_ = bits;
    outChannels_ = channels;
}

// Written as a negated comparison so that NaN is turned away along with zero and negative times.
void SimulatedChannels::advance(double seconds) {
    if (!(seconds > 0)) {
        return;
    }
    for (Channel& c : channels_) {
        if (!c.playing || !playable(c)) {
            continue;
        }
        double frames = static_cast<double>(c.wave->frames);
        c.frame +=
            seconds * static_cast<double>(c.wave->sampleRate) * static_cast<double>(c.factor);
        // A 22050-frame wave at 22050 Hz and factor 2 reaches frame 33075 after 0.75 s: looped, it
        // goes on from frame 11025; otherwise it rests at 22050 and stops, and position() equals
        // duration().
        if (c.frame >= frames) {
            if (c.looped) {
                c.frame = std::fmod(c.frame, frames);
            } else {
                c.frame = frames;
                c.playing = false;
            }
        }
    }
}

double SimulatedChannels::position(int channel) const {
    const Channel* c = at(channel);
    if (!c || !playable(*c)) {
        return 0;
    }
    return c->frame / c->wave->sampleRate;
}

double SimulatedChannels::duration(int channel) const {
    const Channel* c = at(channel);
    if (!c || !playable(*c)) {
        return 0;
    }
    return static_cast<double>(c->wave->frames) / c->wave->sampleRate;
}

int SimulatedChannels::frequency(int channel) const {
    const Channel* c = at(channel);
    if (!c || !playable(*c)) {
        return 0;
    }
    // Rounding brings back the whole frequency setRate() chose, which the stored quotient may miss
    // by a tiny fraction.
    return static_cast<int>(std::lround(c->wave->sampleRate * c->factor));
}

bool SimulatedChannels::looping(int channel) const {
    const Channel* c = at(channel);
    return c && c->looped;
}

std::string SimulatedChannels::path(int channel) const {
    const Channel* c = at(channel);
    return c && c->wave ? c->wave->path : std::string();
}

} // namespace evo
