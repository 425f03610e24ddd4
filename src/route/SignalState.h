#pragma once

#include <cstdint>

namespace evo {

// Working state of the signals, the train protection and the signal calling voice.
struct SignalState {
    // ATS alarm and its confirmation (the space and reset keys write these too).
    std::uint8_t ATSAlarm = 0;
    std::uint8_t ATSConfirmed = 0;
    int ATSAlarmCount = 0;
    std::uint8_t ATSRearm = 0;
};

} // namespace evo
