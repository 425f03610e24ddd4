#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/Fixed4.h"

namespace evo {

// The train state shared by several subsystems, each variable under its one documented name.
// Values left by one drive stay for the next unless a preparation or its files set them again.
struct TrainState {
    // Handle and reverser (keyboard, wheel, serial controller).
    int Reverser = 0;   // 1 forward, 0 neutral, -1 reverse
    int PowerNotch = 0; // 0 .. [Power]
    int BrakeNotch = 0; // 0 .. -[Brake]; -[Brake] is the emergency notch
    std::uint8_t HoldPosition = 0;

    // Notches in effect after the handle delays.
    int EffPowerNotch = 0;
    int EffBrakeNotch = 0;
    std::uint8_t PowerChanged = 0;
    std::uint8_t BrakeChanged = 0;
    int PowerDelayCount = 0;
    int BrakeDelayCount = 0;

    // Forces and speed.
    Fixed4 Speed; // km/h, negative when running backwards
    Fixed4 PrevSpeed;
    Fixed4 TractiveForce;   // N, positive forward
    Fixed4 ResistanceForce; // N
    Fixed4 Adhesion;
    std::string AdhesionState = "Normal";
    Fixed4 TrainGradient; // per mille

    // Air brake (kPa).
    Fixed4 BCPress;
    Fixed4 SAPPress;
    Fixed4 ERPress;
    Fixed4 MRPress;
    Fixed4 BCGaugePress;
    std::uint8_t CompressorOn = 0;

    // Steps, clock and position.
    std::int32_t FrameIndex = 0;
    std::int32_t FilmSpeed = 0;
    std::int32_t FrameAccumulator = 0;
    std::atomic<std::int32_t> DisplayFrame{0}; // published by the fast step, read without the lock
    std::int32_t ClockTicks = 0;
    std::int32_t StepCount = 0;
    long double RemainingDistance = 0; // 1/100 m
    std::int32_t PrecedingTrainFrame = 0;
    std::uint8_t AutoRun = 0;
    std::int32_t EBIdleCount = 0;

    // Route and protection.
    int SignalCode = 999;
    std::uint8_t ForcedEB = 0;
    std::uint8_t ForcedBrake = 0;
    std::uint8_t DoorsOpen = 0;
    std::uint8_t DoorCommandOpen = 0;
    Fixed4 SlopeGradient; // per mille under the train

    // Controls.
    std::uint8_t WaitingForStart = 1;
    std::uint8_t TimetableShown = 0;

    std::string TrainPrefix; // "789" or "701"
};

} // namespace evo
