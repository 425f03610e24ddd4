#pragma once

#include <cstdint>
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

} // namespace evo::test
