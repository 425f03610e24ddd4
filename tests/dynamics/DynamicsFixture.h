#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "common/ProgramState.h"

namespace evo {

// Readable failures: Fixed4 values print as their decimal text.
inline void PrintTo(Fixed4 v, std::ostream* os) {
    *os << v.toString();
}

} // namespace evo

namespace evo::test {

inline Fixed4 fx(long double v) {
    return Fixed4::fromLD(v);
}

// A plausible electric multiple unit: eight cars, four power notches, a type 1 brake with
// seven service positions and emergency.
inline void fillTrain(TrainFile& tf) {
    tf.Handle = 1;
    tf.BrakeType = 1;
    tf.Brake = 8;
    tf.Power = 4;
    tf.V1 = 35;
    tf.V2 = 70;
    tf.PowerRate1 = fx(3.0L);
    tf.PowerRate2 = fx(2.8L);
    tf.PowerRate3 = fx(0.98L);
    tf.BrakeRate = fx(4.0L);
    tf.PowerDelay = 5;
    tf.BrakeDelay = 3;
    tf.BrakeUp = 270;
    tf.BrakeDown = 60;
    tf.EBPress = 420;
    tf.HighAirPress = 880;
    tf.LowAirPress = 780;
    tf.Mt = fx(140);
    tf.Tons = fx(280);
    tf.Cars = 8;
    tf.MaxSpeed = 110;
    tf.Lose_elec = 5;
    tf.Mc = 0;
    tf.CP_Start = 10;
    tf.CP_Cnt = 11;
    tf.CP_End = 12;
}

// The state a prepared driving window starts from: standing in emergency, cylinder full.
inline void initialState(ProgramState& ps) {
    TrainState& tr = ps.train;
    tr.PowerNotch = 0;
    tr.BrakeNotch = -ps.trainFile.Brake;
    tr.EffBrakeNotch = -ps.trainFile.Brake;
    tr.Reverser = 1;
    tr.Speed = Fixed4{};
    tr.BCPress = Fixed4::fromInt(ps.trainFile.EBPress);
    tr.MRPress = Fixed4::fromInt(ps.trainFile.HighAirPress);
    tr.FilmSpeed = 60;
}

inline std::unique_ptr<ProgramState> makeState() {
    auto ps = std::make_unique<ProgramState>();
    fillTrain(ps->trainFile);
    initialState(*ps);
    return ps;
}

// Writes a mono 16-bit wave of silence, so that sound channels have something to play.
inline void writeSilentWave(const std::string& path, double seconds, int rate = 22050) {
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = frames * 2;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return;
    }
    auto u32 = [f](std::uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [f](std::uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        u16(0);
    }
    std::fclose(f);
}

} // namespace evo::test
