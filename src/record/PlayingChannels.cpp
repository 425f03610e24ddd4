/*
 * Counts, per channel, the isPlaying queries that found a play still running, so that a sound's
 * end can be repeated by query count instead of by time. The base class numbers the plays and
 * forgets the current one on load, unload or stop; recording reports the count when the inner
 * channel has ended, and replay answers from stored counts.
 */
#include "record/PlayingChannels.h"

namespace evo {

bool ForwardingChannels::load(int channel, const std::string& path) {
    if (valid(channel)) {
        plays_[static_cast<std::size_t>(channel)] = {};
    }
    return inner_.load(channel, path);
}

void ForwardingChannels::unload(int channel) {
    if (valid(channel)) {
        plays_[static_cast<std::size_t>(channel)] = {};
    }
    inner_.unload(channel);
}

void ForwardingChannels::play(int channel, bool looped) {
    inner_.play(channel, looped);
    if (valid(channel)) {
        plays_[static_cast<std::size_t>(channel)] = {true, 0};
        // Must precede started(), which looks up the play as count - 1; the first play is number
        // 0.
        ++playCount_[static_cast<std::size_t>(channel)];
        started(channel);
    }
}

void ForwardingChannels::stop(int channel) {
    inner_.stop(channel);
    if (valid(channel)) {
        plays_[static_cast<std::size_t>(channel)] = {};
    }
}

bool RecordingChannels::isPlaying(int channel) const {
    const bool playing = inner_.isPlaying(channel);
    if (!valid(channel)) {
        return playing;
    }
    Play& p = plays_[static_cast<std::size_t>(channel)];
    if (p.active) {
        if (playing) {
            ++p.answers;
        } else {
            if (ended_) {
                ended_(channel, playCount_[static_cast<std::size_t>(channel)] - 1, p.answers);
            }
            p = {};
        }
    }
    return playing;
}

void ReplayChannels::started(int channel) {
    const auto& ends = ends_[static_cast<std::size_t>(channel)];
    const auto it = ends.find(playCount_[static_cast<std::size_t>(channel)] - 1);
    // A play with no stored end, such as one cut short by stop(), gets -1 and plays until stopped.
    left_[static_cast<std::size_t>(channel)] = it == ends.end() ? -1 : it->second;
}

bool ReplayChannels::peekPlaying(int channel) const {
    if (!valid(channel)) {
        return inner_.peekPlaying(channel);
    }
    const Play& p = plays_[static_cast<std::size_t>(channel)];
    const long long left = left_[static_cast<std::size_t>(channel)];
    return p.active && (left < 0 || p.answers < left);
}

bool ReplayChannels::isPlaying(int channel) const {
    if (!valid(channel)) {
        return inner_.isPlaying(channel);
    }
    Play& p = plays_[static_cast<std::size_t>(channel)];
    if (!p.active) {
        return false;
    }
    const long long left = left_[static_cast<std::size_t>(channel)];
    // With 3 stored answers, three queries return true and the fourth false, as when recorded;
    // with 0 the first is already false.
    if (left >= 0 && p.answers >= left) {
        p = {};
        return false;
    }
    ++p.answers;
    return true;
}

} // namespace evo
