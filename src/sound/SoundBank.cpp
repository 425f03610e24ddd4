/*
 * Maps the waves named by the train and route files onto numbered channels and keeps `ps.sound` in
 * step with them. Loading runs in two passes: it first records the resolved paths of four groups
 * in their tables, then puts each path on its channel, so a group that is too long throws before
 * any channel is touched. Drive, route and voice waves follow one another from channel 0, and
 * motor waves start at a fixed base. The counts saved by loading are what stopping and replacing a
 * voice work from later, and the `loadedChannels` bits decide what may be unloaded.
 */
#include "sound/SoundBank.h"

#include <algorithm>

#include "common/DataError.h"
#include "common/IntMath.h"
#include "common/ProgramState.h"
#include "common/Texts.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

constexpr const char* RangeErrorText = "範囲チェックエラー";
// Fixed, unlike the other groups' starts, so motor sound 0 is on channel 100 whatever the train
// and route list. With 128 channels, motor sounds 0 to 27 have a channel and later ones have none.
constexpr int MotorBase = 100;

bool validChannel(int ch) {
    return ch >= 0 && ch < SoundChannels::ChannelCount;
}

// Records the next wave of a group; the 101st raises the range error.
void addWave(const ProgramState& ps, WaveTable& table, const std::string& name) {
    // Tested before the write, so index 100 is never touched and the table still holds its first
    // 100 waves when the error is thrown.
    if (table.count >= WaveTable::capacity) {
        throw DataError(RangeErrorText);
    }
    // An empty name still takes a slot, which keeps slot i matched to entry i of the data file.
    table.paths[static_cast<std::size_t>(table.count)] =
        name.empty() ? std::string() : resolveDataPath(ps.dataDir, name);
    table.count += 1;
}

void clearTable(WaveTable& table) {
    table.paths.fill(std::string());
    table.count = 0;
}

// Puts a wave on a channel, replacing what this bank had there. An empty or unreadable wave
// leaves the channel silent. Channels beyond the 128 are outside the map and skipped.
void putOnChannel(ProgramState& ps, int ch, const std::string& path) {
    if (!validChannel(ch) || !ps.channels) {
        return;
    }
    std::size_t bit = static_cast<std::size_t>(ch);
    // Only a wave flagged here is unloaded. The flag is cleared before the new load, because that
    // load may fail and must then leave the channel marked as empty.
    if (ps.sound.loadedChannels.test(bit)) {
        ps.channels->unload(ch);
        ps.sound.loadedChannels.reset(bit);
    }
    if (!path.empty() && ps.channels->load(ch, path)) {
        ps.sound.loadedChannels.set(bit);
    }
}

void stopRange(ProgramState& ps, int first, int last) {
    if (!ps.channels) {
        return;
    }
    // An empty group gives a `last` below `first`, for example 0 to -1 when D, A and K are all 0,
    // and the loop then does nothing.
    first = std::max(first, 0);
    last = std::min(last, SoundChannels::ChannelCount - 1);
    for (int ch = first; ch <= last; ++ch) {
        ps.channels->stop(ch);
    }
}

void stopMap(ProgramState& ps) {
    const SoundState& s = ps.sound;
    stopRange(ps, 0, s.D + s.A + s.K - 1);
    stopRange(ps, MotorBase, MotorBase + s.M - 1);
}

} // namespace

// Sound numbers from the data files may be anything: a channel beyond the range saturates,
// which no channel has.
int routeSoundChannel(const ProgramState& ps, int k) {
    return sat32(std::int64_t{ps.trainFile.DriveSounds.count} + k);
}

// Voices follow the drive and route sounds: with 13 drive and 20 route sounds, voice 4 is on
// channel 37.
int voiceChannel(const ProgramState& ps, int v) {
    return sat32(std::int64_t{ps.trainFile.DriveSounds.count} + ps.route.AnnounceSounds.count + v);
}

int motorSoundChannel(int i) {
    return MotorBase + i;
}

void loadSoundBank(ProgramState& ps) {
    SoundState& s = ps.sound;
    if (ps.host) {
        ps.host->status(ps.host->localized(EVO_TRANSLATE_NOOP("Core", "Making the sound output")));
    }
    s.D = ps.trainFile.DriveSounds.count;
    s.A = ps.route.AnnounceSounds.count;
    s.K = ps.route.KankoCount();
    s.M = ps.trainFile.MotorSounds.count;

    // Load the waves of the four groups, in this order.
    clearTable(s.DriveWaves);
    clearTable(s.AnnounceWaves);
    clearTable(s.KankoWaves);
    clearTable(s.MotorWaves);
    for (int i = 0; i < s.D; ++i) {
        addWave(ps, s.DriveWaves, ps.trainFile.DriveSounds[i]);
    }
    for (int i = 0; i < s.A; ++i) {
        addWave(ps, s.AnnounceWaves, ps.route.AnnounceSounds[i]);
    }
    for (const std::string& name : ps.route.KankoFiles) {
        addWave(ps, s.KankoWaves, name);
    }
    // The names in `KankoFiles` are recorded first, then the list entries from index 6 on.
    for (int i = 6; i < s.K; ++i) {
        addWave(ps, s.KankoWaves, ps.route.KankoList[i].File);
    }
    for (int i = 0; i < s.M; ++i) {
        addWave(ps, s.MotorWaves, ps.trainFile.MotorSounds[i].FileName);
    }
    if (ps.host) {
        ps.host->status(ps.host->localized(EVO_TRANSLATE_NOOP("Core", "Loading the sounds")));
    }

    // Put them on their channels; the motor sounds come last and win an overlap.
    for (int i = 0; i < s.D; ++i) {
        putOnChannel(ps, i, s.DriveWaves.paths[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < s.A; ++i) {
        putOnChannel(ps, s.D + i, s.AnnounceWaves.paths[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < s.K; ++i) {
        putOnChannel(ps, s.D + s.A + i, s.KankoWaves.paths[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < s.M; ++i) {
        putOnChannel(ps, MotorBase + i, s.MotorWaves.paths[static_cast<std::size_t>(i)]);
    }

    // By now M is at most 100, since addWave would have thrown, so the index stays inside both
    // arrays. The value 1 is also the floor that runningSoundStep keeps for the played level.
    for (int i = 0; i < s.M; ++i) {
        s.MotorTarget[static_cast<std::size_t>(i)] = 1;
        s.MotorLevel[static_cast<std::size_t>(i)] = 1;
    }
    stopMap(ps);
}

void unloadSoundBank(ProgramState& ps) {
    SoundState& s = ps.sound;
    // Stopping works from the saved counts, while the loop below goes by the flags and so also
    // finds waves outside those counts.
    stopMap(ps);
    if (ps.channels) {
        for (int ch = 0; ch < SoundChannels::ChannelCount; ++ch) {
            if (s.loadedChannels.test(static_cast<std::size_t>(ch))) {
                ps.channels->unload(ch);
            }
        }
    }
    s.loadedChannels.reset();
    clearTable(s.DriveWaves);
    clearTable(s.AnnounceWaves);
    clearTable(s.KankoWaves);
    clearTable(s.MotorWaves);
}

void replaceVoice(ProgramState& ps, int v, const std::string& name) {
    // An index outside the table is ignored here, where loading would raise the range error.
    if (v < 0 || v >= WaveTable::capacity) {
        return;
    }
    SoundState& s = ps.sound;
    std::string path = name.empty() ? std::string() : resolveDataPath(ps.dataDir, name);
    s.KankoWaves.paths[static_cast<std::size_t>(v)] = path;
    s.KankoWaves.count = std::max(s.KankoWaves.count, v + 1);
    putOnChannel(ps, s.D + s.A + v, path);
}

void setSoundOutputFormat(ProgramState& ps) {
    if (ps.channels) {
        ps.channels->setOutputFormat(22050, 8, 1);
    }
}

} // namespace evo
