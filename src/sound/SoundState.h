#pragma once

#include <array>
#include <bitset>
#include <string>

namespace evo {

// One group of loaded waves: room for 100, filled from index 0. A wave is held as the path
// of its file; the channel it is put on holds the decoded samples.
struct WaveTable {
    static constexpr int capacity = 100;
    std::array<std::string, capacity> paths{};
    int count = 0;
};

// The sound bank (wave tables, channel map) and the working state of the train sounds.
struct SoundState {
    WaveTable DriveWaves;
    WaveTable AnnounceWaves;
    WaveTable KankoWaves;
    WaveTable MotorWaves;

    // The counts D, A, K and M of the map as the last loading saw them.
    int D = 0;
    int A = 0;
    int K = 0;
    int M = 0;

    // Channels that this bank put a wave on; unloading frees exactly these.
    std::bitset<128> loadedChannels;

    // Train sounds: loudness asked for by the speed and loudness being played, per motor sound.
    std::array<long double, 100> MotorTarget{};
    std::array<long double, 100> MotorLevel{};
};

} // namespace evo
