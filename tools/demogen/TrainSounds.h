#pragma once

#include <string>
#include <vector>

namespace demogen {

// The train's [DriveSound] list: channels 0..12 are the running-noise bands, the rest the
// event sounds that the train file's channel settings point at.
enum class Drive {
    Run,
    DoorOpen,
    DoorClose,
    BrakeRelease,
    BrakeNeutral,
    Emergency,
    AtsBell,
    AtsChime,
    AtcDing,
    Horn,
    Horn2,
    EbRing,
    Squeak,
    CpStart,
    CpLoop,
    CpEnd,
    StopSound
};

struct DriveSoundSpec {
    std::string file;
    Drive kind;
    int band; // running band, or variant of an event sound
};

std::vector<DriveSoundSpec> driveSounds(const std::string& prefix);

// Channel of the first [DriveSound] entry of a kind (and variant).
int driveChannel(const std::string& prefix, Drive kind, int variant = 0);

struct MotorSpec {
    std::string file;
    int kind;
    double speedLow, speedHigh, rateLow, rateHigh, volumeLow, volumeHigh;
    double baseHz; // synthesis: pitch of the recorded sound
    bool dc;       // synthesis: a DC motor's rumble rather than an inverter's whine
};

std::vector<MotorSpec> motorSounds(const std::string& prefix);

} // namespace demogen
