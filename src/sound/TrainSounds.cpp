#include "sound/TrainSounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/ProgramState.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

constexpr int MotorBase = 100;
constexpr int BandCount = 13; // channels 0 .. 12 carry the running bands

bool validChannel(int ch) {
    return ch >= 0 && ch < SoundChannels::ChannelCount;
}

bool playing(const SoundChannels& c, int ch) {
    return validChannel(ch) && c.isPlaying(ch);
}

void stopIfPlaying(SoundChannels& c, int ch) {
    if (playing(c, ch)) {
        c.stop(ch);
    }
}

void loopIfIdle(SoundChannels& c, int ch) {
    if (validChannel(ch) && !c.isPlaying(ch)) {
        c.play(ch, true);
    }
}

// A value on the straight line through (low, atLow) and (high, atHigh), at speed `raw` (the
// Fixed4 integer of Speed). Callers make sure low < high.
long double onLine(long double low, long double high, long double atLow, long double atHigh,
                   long double raw) {
    const long double slope = (atHigh - atLow) / (high - low);
    return (slope * raw + (atHigh - slope * high) * Fixed4::Scale) / Fixed4::Scale;
}

} // namespace

void brakeSquealStep(ProgramState& ps) {
    if (ps.channels == nullptr) {
        return;
    }
    SoundChannels& c = *ps.channels;
    const TrainState& t = ps.train;
    const int ch = ps.trainFile.Sound_squeak;
    if (!validChannel(ch)) {
        return;
    }
    const long double v = std::fabs(t.Speed.toLD());
    const bool braking = t.EffBrakeNotch < 0 && v > 3 && v < ps.trainFile.Lose_elec;

    if (braking && !c.isPlaying(ch)) {
        c.play(ch, true);
    }
    if (t.EffBrakeNotch == 0 || v >= 45 || v <= 3) {
        // Sinks by 1 dB a step; the channel refuses a value under -10000, so a stopped
        // squeal stays at silence.
        const int faded = c.volume(ch) - 100;
        c.setVolume(ch, faded);
        if (faded < -5000) {
            c.stop(ch);
        }
    }
    if (braking && t.BCPress.raw > 0) {
        // -250000 / BC with BC in kPa, from the stored value.
        const long double volume = 500.0L / static_cast<long double>(t.BCPress.raw) * -500.0L *
                                   static_cast<long double>(Fixed4::Scale);
        c.setVolume(ch, static_cast<int>(std::clamp<long double>(roundHalfEven(volume), -1e9L, 0)));
    }
}

void runningSoundStep(ProgramState& ps) {
    if (ps.channels == nullptr) {
        return;
    }
    SoundChannels& c = *ps.channels;
    const TrainState& t = ps.train;

    // Running noise: two neighbouring 10 km/h bands cross-fade. Only channels that hold
    // [DriveSound] entries take part, so a short list never loops a route sound.
    const std::int64_t R = std::llabs(roundHalfEven(t.Speed));
    if (R < 120) {
        const int K = static_cast<int>(R / 10);
        const int f = static_cast<int>(R % 10);
        const int bands = std::min(BandCount, ps.sound.D);
        auto band = [bands](int k) { return k >= 0 && k < bands; };
        if (R > 10 && band(K - 1)) {
            stopIfPlaying(c, K - 1);
        }
        if (R < 110 && band(K + 2)) {
            stopIfPlaying(c, K + 2);
        }
        if (band(K)) {
            loopIfIdle(c, K);
        }
        if (band(K + 1)) {
            loopIfIdle(c, K + 1);
        }
        if (band(K)) {
            c.setVolume(K, percentVolume(100 - 10 * f));
        }
        if (band(K + 1)) {
            c.setVolume(K + 1, percentVolume(f == 0 ? 1 : 10 * f));
        }
    }

    // Motor sounds: the speed sets pitch and the loudness asked for; the handle lets the
    // played loudness follow it (up 3, down 15 a step); otherwise it decays.
    SoundState& s = ps.sound;
    const int count =
        std::min(ps.trainFile.MotorSounds.count, static_cast<int>(s.MotorLevel.size()));
    const long double raw = static_cast<long double>(t.Speed.raw);
    for (int i = 0; i < count; ++i) {
        const MotorSoundData& m = ps.trainFile.MotorSounds[i];
        long double& target = s.MotorTarget[static_cast<std::size_t>(i)];
        if (m.SpeedLow * Fixed4::Scale < raw && raw < m.SpeedHigh * Fixed4::Scale) {
            const int ch = MotorBase + i;
            if (validChannel(ch)) {
                c.setRate(ch, onLine(m.SpeedLow, m.SpeedHigh, m.RateLow, m.RateHigh, raw));
            }
            target = onLine(m.SpeedLow, m.SpeedHigh, m.VolumeLow, m.VolumeHigh, raw);
        } else {
            target -= 15;
        }
    }
    const int power = t.PowerNotch;
    const int brake = t.BrakeNotch;
    if (power != 0 || brake != 0) {
        for (int i = 0; i < count; ++i) {
            const int kind = ps.trainFile.MotorSounds[i].Kind;
            if ((kind == 0 && power > 0) || (kind == 1 && brake < 0)) {
                long double& level = s.MotorLevel[static_cast<std::size_t>(i)];
                const long double target = s.MotorTarget[static_cast<std::size_t>(i)];
                if (level > target) {
                    level -= 15;
                }
                if (level < target) {
                    level += 3;
                }
            }
        }
    }
    if ((power == 0 && brake == 0) || R == 0) {
        for (int i = 0; i < count; ++i) {
            s.MotorLevel[static_cast<std::size_t>(i)] -= 15;
        }
    }
    for (int i = 0; i < count; ++i) {
        long double& level = s.MotorLevel[static_cast<std::size_t>(i)];
        if (level < 1) {
            level = 1;
        }
        const int ch = MotorBase + i;
        if (!validChannel(ch)) {
            continue; // entries past channel 127 stay silent
        }
        c.setVolume(ch, percentVolume(level));
        loopIfIdle(c, ch);
    }
}

} // namespace evo
