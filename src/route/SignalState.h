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

    // The code last drawn on the signal board or the cab lamps; 999 when nothing is drawn.
    int ShownSignalCode = 999;
    // The ATS check value: 999 nothing to supervise, 998 a stop signal in view, 0 a stop
    // signal passed, otherwise the speed (km/h) allowed by the last signal passed.
    int ATSLimit = 999;
    // ATSLimit taken when the alarm sound starts.
    int ATSAlarmLimit = 0;
    // The ATC has set ForcedBrake and will release it.
    std::uint8_t ATCBraking = 0;
};

} // namespace evo
