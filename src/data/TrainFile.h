#pragma once

#include <array>
#include <string>

#include "common/Fixed4.h"
#include "data/RouteFile.h"

namespace evo {

struct MotorSoundData {
    std::string FileName;
    int Kind = 0; // 0 under power, 1 under electric braking
    long double SpeedLow = 0;
    long double SpeedHigh = 0;
    long double RateLow = 0;
    long double RateHigh = 0;
    long double VolumeLow = 0;
    long double VolumeHigh = 0;
};

// A picture placed in the driving window.
struct Lamp {
    std::string FileName;
    int Left = 0;
    int Top = 0;
};

// A needle.
struct Meter {
    std::string FileName;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int ZeroAngle = 0;
    long double DegPerUnit = 0;
};

// Everything read from TrainPrefix + "_train.txt". Settings keep their key names; the
// protection may replace the traction settings while the train runs.
struct TrainFile {
    int Handle = 0;
    int BrakeType = 0;
    int Brake = 0;
    int Power = 0;
    int Hold = 0;
    int V1 = 0;
    int V2 = 0;
    Fixed4 PowerRate1;
    Fixed4 PowerRate2;
    Fixed4 PowerRate3;
    Fixed4 BrakeRate;
    int PowerDelay = 0;
    int BrakeDelay = 0;
    int BrakeUp = 0;
    int BrakeDown = 0;
    int EBPress = 0;
    int HighAirPress = 0;
    int LowAirPress = 0;
    int Curr1 = 0;
    int Curr2 = 0;
    int DoorType = 0;
    Fixed4 Mt;
    Fixed4 Tt;
    int Cars = 0;
    Fixed4 Tons;
    int EB = 0;
    int MaxSpeed = 0;
    int Lose_elec = 0;
    int Mc = 0;
    int ATS_Type = 0;
    int ATS_Alert = 0;
    int ATS_Time = 0;
    int ATS_Cnt = 0;
    int Sound_br1 = 0;
    int Sound_br2 = 0;
    int Sound_EB = 0;
    int Sound_Ats1 = 0;
    int Sound_Ats2 = 0;
    int Sound_Atc = 0;
    int Sound_Horn = 0;
    int Sound_Horn2 = 0;
    int Sound_DoorOpen = 0;
    int Sound_DoorClose = 0;
    int Sound_EBring = 0;
    int Sound_squeak = 0;
    int CP_Start = 0;
    int CP_Cnt = 0;
    int CP_End = 0;
    int Stop = 0;

    FixedList<MotorSoundData, 100> MotorSounds;            // [MotorSound]
    FixedList<std::string, RouteListCapacity> DriveSounds; // [DriveSound]
    int ClockX = 0;                                        // [Clock]
    int ClockY = 0;
    int ClockHand = 0;
    Lamp Panel;  // [Panel]
    Lamp Panel2; // [Panel2]
    // [Lamp_Door] ... [Lamp_R], in the order of the enum below.
    std::array<Lamp, 12> Lamps{};
    // [Needle_Speed] ... [Needle_I], in the order of the enum below.
    std::array<Meter, 7> Needles{};
    int LampPLeft = 0; // [NotchImageList]
    int LampPTop = 0;
    int LampBLeft = 0;
    int LampBTop = 0;
    FixedList<Lamp, 11> OtherLamps; // [Others]

    int OtherCount() const { return OtherLamps.count; }
};

enum LampIndex {
    Lamp_Door,
    Lamp_Power,
    Lamp_EB,
    Lamp_Gen,
    Lamp_Air,
    Lamp_Ele,
    Lamp_Ats,
    Lamp_G,
    Lamp_YG,
    Lamp_Y,
    Lamp_YY,
    Lamp_R,
    LampCount
};

enum NeedleIndex {
    Needle_Speed,
    Needle_BC,
    Needle_SAP,
    Needle_ER,
    Needle_MR,
    Needle_V,
    Needle_I,
    NeedleCount
};

} // namespace evo
