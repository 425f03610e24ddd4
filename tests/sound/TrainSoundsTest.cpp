/*
 * Checks the sounds that follow the train's state: running bands, motor sounds, brake squeal,
 * compressor and emergency brake. Each test sets fields of ps.train, calls a step function once
 * per simulated step, and reads the result from the simulated channels. Levels, volumes and
 * playing channels carry over from step to step, so the order of the calls within a test is part
 * of what it checks. Volumes are in hundredths of a decibel, with 0 as full volume.
 */
#include "sound/TrainSounds.h"

#include <gtest/gtest.h>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "dynamics/AirBrake.h"
#include "shell/ScenarioFixture.h"
#include "sound/SoundBank.h"
#include "support/TestHost.h"

namespace evo {
namespace {

// Channels of the train's sounds: [DriveSound] entries past the 13 running bands.
enum : int { ChBeyondBands = 13, ChSqueak = 14, ChCpStart, ChCpCnt, ChCpEnd, ChEB, DriveCount };
// Motor sounds start here whatever the number of drive sounds, which end at channel 18 in this
// fixture.
constexpr int ChMotor = 100;

// A program with the sound bank loaded: DriveCount one-second drive sounds and two motor
// sounds (a power sound and a brake sound, both on a 20 kHz wave).
class TrainSoundsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    TestHost host;
    SimulatedChannels channels;
    ProgramState ps;

    void SetUp() override {
        ps.dataDir = dir.path().string();
        ps.host = &host;
        ps.channels = &channels;
        testing::writeWav(dir.path() / "drive.wav", 22050);
        testing::writeWav(dir.path() / "motor.wav", 20000, 20000);
        TrainFile& tf = ps.trainFile;
        for (int i = 0; i < DriveCount; ++i) {
            tf.DriveSounds[i] = "drive.wav";
        }
        tf.DriveSounds.count = DriveCount;
        // After the file come the handle (0 power, 1 brake), the speed range 0 to 60, the rate at
        // each end of it and the volume level at each end. Values in between are interpolated: at
        // 30 km/h the rate is 0.5 + 1.0 * 30 / 60 = 1.0 and the target level is 40 + 60 * 30 / 60
        // = 70.
        tf.MotorSounds[0] = {"motor.wav", 0, 0, 60, 0.5L, 1.5L, 40, 100};
        tf.MotorSounds[1] = {"motor.wav", 1, 0, 60, 0.5L, 1.5L, 40, 100};
        tf.MotorSounds.count = 2;
        tf.Sound_squeak = ChSqueak;
        tf.CP_Start = ChCpStart;
        tf.CP_Cnt = ChCpCnt;
        tf.CP_End = ChCpEnd;
        tf.Sound_EB = ChEB;
        tf.Lose_elec = 40;
        tf.LowAirPress = 700;
        tf.HighAirPress = 800;
        loadSoundBank(ps);
    }

    // One call is one step, so repeating the same speed still moves the motor levels towards their
    // targets.
    void runAt(long double kmh) {
        ps.train.Speed = Fixed4::fromLD(kmh);
        runningSoundStep(ps);
    }
    long double level(int i) const { return ps.sound.MotorLevel[static_cast<std::size_t>(i)]; }
    long double target(int i) const { return ps.sound.MotorTarget[static_cast<std::size_t>(i)]; }
};

TEST_F(TrainSoundsTest, TwoNeighbouringBandsCrossFadeOverEachTenKmh) {
    // Columns are the lower and the upper band, rows the km/h past 30. The volume is 2000 *
    // log10(share): at 34 km/h the lower band has share 0.6, giving -444, and the upper 0.4,
    // giving -796. A share of 0 is taken as 0.01, hence -4000 instead of minus infinity.
    const int table[10][2] = {{0, -4000},    {-92, -2000}, {-194, -1398}, {-310, -1046},
                              {-444, -796},  {-602, -602}, {-796, -444},  {-1046, -310},
                              {-1398, -194}, {-2000, -92}};
    for (int f = 0; f < 10; ++f) {
        // The sign of the speed must not matter: running backwards sounds the same.
        for (int sign : {1, -1}) {
            runAt(sign * (30 + f));
            EXPECT_TRUE(channels.isPlaying(3) && channels.isPlaying(4)) << f;
            EXPECT_TRUE(channels.looping(3) && channels.looping(4)) << f;
            EXPECT_EQ(channels.volume(3), table[f][0]) << sign * (30 + f);
            EXPECT_EQ(channels.volume(4), table[f][1]) << sign * (30 + f);
        }
    }
}

TEST_F(TrainSoundsTest, BandsNextToThePairStop) {
    // Each case plays a sequence of speeds and looks at the channels after the last one. A step
    // stops just the direct neighbours of the new pair, so the jump from 5 to 45 leaves bands 0
    // and 1 playing. At exactly 10 km/h the band below is spared and keeps its volume from 9 km/h,
    // -2000; at 11 it stops.
    struct Case {
        const char* name;
        std::vector<long double> speeds; // one slow step each
        std::vector<int> playing;
        std::vector<int> silent;
        std::vector<std::pair<int, int>> volumes;
    } cases[] = {
        {"standstill", {0}, {0, 1}, {2}, {{0, 0}, {1, -4000}}},
        {"25 km/h after 15 and 45", {15, 45, 25}, {2, 3}, {1, 4}, {{2, -602}, {3, -602}}},
        {"10 after 9 keeps band 0", {9, 10}, {0, 1, 2}, {}, {{0, -2000}, {1, 0}, {2, -4000}}},
        {"11 stops band 0", {9, 10, 11}, {1, 2}, {0}, {{1, -92}, {2, -2000}}},
        {"9.5 rounds to 10", {9, 9.5L}, {0, 1, 2}, {}, {{0, -2000}, {1, 0}}},
        {"114",
         {104, 114},
         {11, 12, ChBeyondBands},
         {10},
         {{11, -444}, {12, -796}, {ChBeyondBands, 0}}},
        {"120 changes nothing", {114, 120, 130}, {11, 12}, {}, {{11, -444}, {12, -796}}},
        {"a jump leaves older bands", {5, 45}, {0, 1, 4, 5}, {}, {{0, -602}, {4, -602}}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so bands left playing by the previous case are stopped
        // first.
        for (int ch = 0; ch <= ChBeyondBands; ++ch) {
            channels.stop(ch);
        }
        channels.play(ChBeyondBands, true); // not a band: never touched
        for (long double v : c.speeds) {
            runAt(v);
        }
        for (int ch : c.playing) {
            EXPECT_TRUE(channels.isPlaying(ch)) << c.name << " channel " << ch;
        }
        for (int ch : c.silent) {
            EXPECT_FALSE(channels.isPlaying(ch)) << c.name << " channel " << ch;
        }
        for (auto [ch, volume] : c.volumes) {
            EXPECT_EQ(channels.volume(ch), volume) << c.name << " channel " << ch;
        }
    }
}

TEST_F(TrainSoundsTest, AShortDriveSoundListKeepsTheBandsOffOtherSounds) {
    ps.sound.D = 2; // channels 2 and up hold other sounds
    // The pair for 25 km/h would be channels 2 and 3, both outside the limit set above; at 5 km/h
    // the pair 0 and 1 is inside it and plays.
    runAt(25);
    EXPECT_FALSE(channels.isPlaying(2));
    EXPECT_FALSE(channels.isPlaying(3));
    runAt(5);
    EXPECT_TRUE(channels.isPlaying(0));
    EXPECT_TRUE(channels.isPlaying(1));
}

TEST_F(TrainSoundsTest, MotorSoundFollowsThePowerHandle) {
    ps.train.PowerNotch = 1;
    // The level starts at 1 and rises by 3 a step, so it takes 23 steps to reach the target: 1 + 3
    // * 23 = 70. The volume then is 2000 * log10(0.70) = -310.
    for (int step = 1; step <= 23; ++step) {
        runAt(30);
        EXPECT_EQ(level(0), 1 + 3 * step) << step;
    }
    EXPECT_EQ(target(0), 70);
    EXPECT_EQ(level(0), 70);
    EXPECT_EQ(channels.frequency(ChMotor), 20000); // rate 1.0
    EXPECT_EQ(channels.volume(ChMotor), -310);
    EXPECT_TRUE(channels.isPlaying(ChMotor) && channels.looping(ChMotor));
    runAt(30);
    EXPECT_EQ(level(0), 70); // holds at the target
    EXPECT_EQ(level(1), 1);  // the brake sound does not follow the power handle
    EXPECT_EQ(channels.volume(ChMotor + 1), -4000);
    EXPECT_TRUE(channels.isPlaying(ChMotor + 1));

    runAt(20); // the target falls to 60: down 15, then up 3
    // The rate is 0.5 + 20 / 60 = 0.8333, and 20000 times that rounds to 16667. The level goes
    // from 70 to 55, and since that is under the target of 60, up to 58 in the same step.
    EXPECT_EQ(channels.frequency(ChMotor), 16667);
    EXPECT_EQ(level(0), 58);

    ps.train.PowerNotch = 0; // decay to the floor
    // Each step takes off 15; the last would give 13 - 15 = -2 and is held at 1. At the floor the
    // sound goes on playing at -4000 rather than stopping.
    const long double expected[] = {43, 28, 13, 1, 1};
    for (long double e : expected) {
        runAt(20);
        EXPECT_EQ(level(0), e);
    }
    EXPECT_EQ(channels.volume(ChMotor), -4000);
    EXPECT_TRUE(channels.isPlaying(ChMotor));
}

TEST_F(TrainSoundsTest, MotorSoundOutsideItsSpeedRange) {
    ps.train.PowerNotch = 1;
    runAt(30);
    const int frequency = channels.frequency(ChMotor);
    runAt(60); // SpeedHigh itself is outside: the rate stays, the target sinks
    EXPECT_EQ(channels.frequency(ChMotor), frequency);
    // Outside the range the target is not computed from the speed but drops by 15 a step, from 70
    // to 55 and then to 40.
    EXPECT_EQ(target(0), 70 - 15);
    runAt(-10); // running backwards
    EXPECT_EQ(target(0), 70 - 30);
    ps.train.BrakeNotch = -2;
    ps.train.PowerNotch = 0;
    // The brake sound would rise with this handle if the train were moving. The power sound gained
    // at most 3 in each of the three steps before, so it is at 10 or less and a single decay takes
    // it to the floor.
    runAt(0.4L); // standstill decays every entry even with the handle on
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(0), 1);
}

TEST_F(TrainSoundsTest, BrakeSquealBelowLoseElecAndItsFade) {
    TrainState& t = ps.train;
    t.EffBrakeNotch = -3;
    t.BCPress = Fixed4::fromInt(250);
    // The squeal starts strictly below Lose_elec: 40.0 is still silent and 39.9 starts it.
    for (long double v : {60.0L, 50.0L, 41.0L, 40.0L}) {
        t.Speed = Fixed4::fromLD(v);
        brakeSquealStep(ps);
        EXPECT_FALSE(channels.isPlaying(ChSqueak)) << static_cast<double>(v);
    }
    t.Speed = Fixed4::fromLD(39.9L);
    brakeSquealStep(ps);
    EXPECT_TRUE(channels.isPlaying(ChSqueak) && channels.looping(ChSqueak));
    EXPECT_EQ(channels.volume(ChSqueak), -1000);
    // The volume is -250000 divided by the brake cylinder pressure: 500 gives -500 and 100 gives
    // -2500. A change shows at once, without a fade.
    for (auto [bc, volume] : {std::pair{500, -500}, {100, -2500}, {50, -5000}, {500, -500}}) {
        t.BCPress = Fixed4::fromInt(bc);
        brakeSquealStep(ps);
        EXPECT_EQ(channels.volume(ChSqueak), volume) << bc;
    }
    // Between [Lose_elec] and 45 km/h a playing squeal goes on as it is.
    t.Speed = Fixed4::fromInt(42);
    t.BCPress = Fixed4::fromInt(100);
    brakeSquealStep(ps);
    EXPECT_TRUE(channels.isPlaying(ChSqueak));
    // The pressure of 100 would mean -2500, so the old -500 shows that the volume is not updated
    // in this speed range.
    EXPECT_EQ(channels.volume(ChSqueak), -500);

    // Under 3 km/h it sinks by 1 dB a step and stops below -50 dB.
    t.Speed = Fixed4::fromInt(3);
    // The fade already applies at 3 km/h itself. After 45 steps the volume is -500 - 4500 = -5000
    // and the sound still plays; step 46 brings -5100 and stops it.
    for (int step = 1; step <= 45; ++step) {
        brakeSquealStep(ps);
        EXPECT_EQ(channels.volume(ChSqueak), -500 - 100 * step);
        EXPECT_TRUE(channels.isPlaying(ChSqueak)) << step;
    }
    brakeSquealStep(ps);
    EXPECT_FALSE(channels.isPlaying(ChSqueak));
    EXPECT_EQ(channels.volume(ChSqueak), -5100);
    // The volume goes on sinking after the stop: 60 more steps from -5100 would reach -11100
    // without the lower limit.
    for (int step = 0; step < 60; ++step) {
        brakeSquealStep(ps);
    }
    EXPECT_EQ(channels.volume(ChSqueak), -10000); // silence is as low as it goes

    // Releasing the brake fades as well.
    t.Speed = Fixed4::fromInt(20);
    t.BCPress = Fixed4::fromInt(500);
    brakeSquealStep(ps);
    EXPECT_EQ(channels.volume(ChSqueak), -500);
    t.EffBrakeNotch = 0;
    brakeSquealStep(ps);
    EXPECT_EQ(channels.volume(ChSqueak), -600);
}

TEST_F(TrainSoundsTest, CompressorStartAndEndSounds) {
    TrainState& t = ps.train;
    t.MRPress = Fixed4::fromInt(699);
    compressorStep(ps);
    EXPECT_EQ(t.CompressorOn, 1);
    EXPECT_TRUE(channels.isPlaying(ChCpStart));
    EXPECT_FALSE(channels.looping(ChCpStart));
    EXPECT_TRUE(channels.isPlaying(ChCpCnt) && channels.looping(ChCpCnt));
    // Moves the one-second start sound on, so that starting it again would show as a position back
    // at 0.
    channels.advance(0.4);
    compressorStep(ps); // still below: nothing starts again
    EXPECT_NEAR(channels.position(ChCpStart), 0.4, 1e-9);
    EXPECT_FALSE(channels.isPlaying(ChCpEnd));

    // The compressor switches off at HighAirPress itself, not just above it, and the looping sound
    // gives way to a single end sound.
    t.MRPress = Fixed4::fromInt(800);
    compressorStep(ps);
    EXPECT_EQ(t.CompressorOn, 0);
    EXPECT_TRUE(channels.isPlaying(ChCpEnd));
    EXPECT_FALSE(channels.looping(ChCpEnd));
    EXPECT_FALSE(channels.isPlaying(ChCpCnt));
}

TEST_F(TrainSoundsTest, EmergencyKeyTwiceInTwoHandleModeSoundsOnce) {
    ps.form1 = std::make_unique<Form1Model>();
    ps.trainFile.Handle = 1;
    ps.trainFile.Brake = 8;
    ps.trainFile.Power = 4;
    ps.train.BrakeNotch = -2;
    ps.train.WaitingForStart = 0;
    AsciiDown(ps, '/');
    ASSERT_TRUE(channels.isPlaying(ChEB));
    // At 0.3 seconds the sound is still running, so a second start by the repeated key would be
    // visible in its position.
    channels.advance(0.3);
    AsciiDown(ps, '/');
    EXPECT_NEAR(channels.position(ChEB), 0.3, 1e-9);
}

TEST_F(TrainSoundsTest, ClosingStopsTheTrainSounds) {
    ps.train.PowerNotch = 1;
    runAt(25);
    ps.train.EffBrakeNotch = -1;
    ps.train.BCPress = Fixed4::fromInt(300);
    brakeSquealStep(ps);
    // Without sounds of all three kinds playing here, the checks after unloading would pass
    // without proving anything.
    ASSERT_TRUE(channels.isPlaying(2) && channels.isPlaying(ChMotor) &&
                channels.isPlaying(ChSqueak));
    unloadSoundBank(ps);
    // Goes over the whole channel range rather than the mapped channels, so a sound left on an
    // unexpected channel is caught as well.
    for (int ch = 0; ch < SoundChannels::ChannelCount; ++ch) {
        EXPECT_FALSE(channels.isPlaying(ch)) << ch;
        EXPECT_FALSE(channels.loaded(ch)) << ch;
    }
}

} // namespace
} // namespace evo
