/*
 * Lists the sound files of a train and the values that describe them. The position of an entry in
 * the drive list is its channel number, and driveChannel finds channels by searching that same
 * list, so the two can't drift apart. The wave generator reads these lists too and synthesizes the
 * files from the kind, band and pitch given here.
 */
#include "TrainSounds.h"

namespace demogen {

std::vector<DriveSoundSpec> driveSounds(const std::string& prefix) {
    const std::string t = "sound\\train\\";
    std::vector<DriveSoundSpec> v;
    // The thirteen bands must come first, so that band k sits on channel k. An entry inserted
    // anywhere but at the end moves the channels after it.
    for (int k = 0; k <= 12; ++k) {
        v.push_back({t + "run" + (k < 10 ? "0" : "") + std::to_string(k) + ".wav", Drive::Run, k});
    }
    // Channels 13/14 and 26/22 are the two door sound pairs of train 789's route.
    v.push_back({t + "door_open.wav", Drive::DoorOpen, 0});                             // 13
    v.push_back({t + "door_close.wav", Drive::DoorClose, 0});                           // 14
    v.push_back({t + "brake_release.wav", Drive::BrakeRelease, 0});                     // 15
    v.push_back({t + "brake_neutral.wav", Drive::BrakeNeutral, 0});                     // 16
    v.push_back({t + "emergency.wav", Drive::Emergency, 0});                            // 17
    v.push_back({t + "ats_bell.wav", Drive::AtsBell, 0});                               // 18
    v.push_back({t + "ats_chime.wav", Drive::AtsChime, 0});                             // 19
    v.push_back({t + "atc_ding.wav", Drive::AtcDing, 0});                               // 20
    v.push_back({t + "horn_" + prefix + ".wav", Drive::Horn, prefix == "789" ? 0 : 1}); // 21
    v.push_back({t + "door_close2.wav", Drive::DoorClose, 1});                          // 22
    v.push_back({t + "horn2.wav", Drive::Horn2, 0});                                    // 23
    v.push_back({t + "eb_ring.wav", Drive::EbRing, 0});                                 // 24
    v.push_back({t + "squeak.wav", Drive::Squeak, 0});                                  // 25
    v.push_back({t + "door_open2.wav", Drive::DoorOpen, 1});                            // 26
    v.push_back({t + "cp_start.wav", Drive::CpStart, 0});                               // 27
    v.push_back({t + "cp_loop.wav", Drive::CpLoop, 0});                                 // 28
    v.push_back({t + "cp_end.wav", Drive::CpEnd, 0});                                   // 29
    v.push_back({t + "stop.wav", Drive::StopSound, 0});                                 // 30
    return v;
}

int driveChannel(const std::string& prefix, Drive kind, int variant) {
    const auto v = driveSounds(prefix);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Run and Horn match whatever the variant, so Horn gives 21 for both prefixes although its
        // band differs. For the doors the variant decides: DoorOpen gives 13 for variant 0 and 26
        // for variant 1.
        if (v[i].kind == kind &&
            (kind == Drive::Run || kind == Drive::Horn || v[i].band == variant)) {
            return static_cast<int>(i);
        }
    }
    // A kind or variant that isn't listed also gives 0, which is the channel of run00.wav, so a
    // caller can't tell the two apart.
    return 0;
}

std::vector<MotorSpec> motorSounds(const std::string& prefix) {
    const std::string t = "sound\\train\\";
    if (prefix == "789") {
        return {{t + "motor_low.wav", 0, 0, 40, 0.4, 1.2, 60, 100, 330, false},
                {t + "motor_high.wav", 0, 30, 120, 0.7, 1.6, 40, 90, 520, false},
                {t + "motor_brake.wav", 1, 5, 110, 0.5, 1.5, 50, 90, 440, false}};
    }
    // Any prefix other than 789 gets this set. Both entries name one file, which is synthesized
    // once from the first of them, so their pitch and dc flag must stay equal.
    return {{t + "motor_dc.wav", 0, 0, 105, 0.3, 1.8, 50, 100, 180, true},
            {t + "motor_dc.wav", 1, 8, 105, 0.4, 1.6, 40, 80, 180, true}};
}

} // namespace demogen
