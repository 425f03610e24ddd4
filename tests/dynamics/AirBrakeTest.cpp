#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "dynamics/AirBrake.h"
#include "dynamics/DynamicsFixture.h"
#include "support/TestWave.h"

namespace evo {
namespace {

using test::fx;
using test::makeState;

// [BrakeUp] 270 and [BrakeDown] 60: U/45 = 6, U/15 = 18, U/10 = 27, D/30 = 2, D/150 = 0.4.
std::unique_ptr<ProgramState> released(int brakeType, int notch) {
    auto ps = makeState();
    ps->trainFile.BrakeType = brakeType;
    if (brakeType == 0) {
        ps->trainFile.Brake = 3;
    }
    TrainState& tr = ps->train;
    tr.BrakeNotch = tr.EffBrakeNotch = notch;
    tr.BCPress = Fixed4{};
    return ps;
}

void ticks(ProgramState& ps, int n) {
    for (int i = 0; i < n; ++i) {
        airBrakeStep(ps);
    }
}

TEST(AirBrake, Type1ServiceSettlesJustBelowItsTarget) {
    // Position -2 of 8 with 420 kPa: T = 120.
    auto ps = released(1, -2);
    TrainState& tr = ps->train;
    tr.ERPress = fx(500);
    for (int i = 1; i <= 19; ++i) {
        airBrakeStep(*ps);
        ASSERT_EQ(tr.BCPress, fx(6 * i)) << i;
    }
    EXPECT_EQ(tr.BCPress, fx(114)); // passed 110, stops rising
    for (int i = 0; i < 300; ++i) {
        airBrakeStep(*ps);
        ASSERT_GE(tr.BCPress, fx(110));
        ASSERT_LE(tr.BCPress, fx(120));
    }
    EXPECT_GE(tr.SAPPress, fx(110));
    EXPECT_LE(tr.SAPPress, fx(120));
    EXPECT_EQ(tr.MRPress, fx(880 - 19 * 0.9L));
}

TEST(AirBrake, Type1ReleaseCascadesThroughThreeBands) {
    // From 440 kPa with D = 60: 2 kPa per tick down to 200, 1 kPa to 100, 0.5 kPa to 0.
    auto ps = released(1, 0);
    TrainState& tr = ps->train;
    tr.BCPress = fx(440);
    tr.ERPress = fx(500);
    struct Mark {
        int tick;
        long double bc;
    };
    const Mark marks[] = {
        {1, 438},     {120, 200}, // reaches 200 exactly
        {121, 197},   {218, 100}, // crossing tick takes both steps, then 100 exactly
        {219, 98.5L}, {415, 0.5L}, {416, 0}, {420, 0},
    };
    int done = 0;
    for (const Mark& m : marks) {
        ticks(*ps, m.tick - done);
        done = m.tick;
        EXPECT_EQ(tr.BCPress, fx(m.bc)) << "tick " << m.tick;
    }
}

TEST(AirBrake, Type1HoldsTheCylinderUntilTheReservoirHasRecharged) {
    // Emergency to release right after start: ER from 0 gains 0.4 per tick; E = 367.5.
    auto ps = makeState();
    TrainState& tr = ps->train;
    tr.BrakeNotch = tr.EffBrakeNotch = 0;
    ticks(*ps, 919);
    EXPECT_EQ(tr.BCPress, fx(420));
    EXPECT_EQ(tr.ERPress, fx(367.6L));
    airBrakeStep(*ps);
    EXPECT_EQ(tr.BCPress, fx(418));
}

TEST(AirBrake, Type1ForcedEmergencyInService) {
    auto ps = released(1, -2);
    TrainState& tr = ps->train;
    tr.BCPress = fx(120);
    tr.SAPPress = fx(120);
    tr.ERPress = fx(500);
    tr.ForcedEB = 1;
    airBrakeStep(*ps);
    EXPECT_EQ(tr.BCPress, fx(138));
    EXPECT_EQ(tr.SAPPress, fx(93));
    EXPECT_EQ(tr.ERPress, fx(473.4L)); // -27, then the recharge +0.4
    EXPECT_EQ(tr.MRPress, fx(878.2L));
    ticks(*ps, 40);
    EXPECT_EQ(tr.BCPress, fx(426)); // one step past [EBPress], then holds
    EXPECT_EQ(tr.SAPPress.raw, 0);
    EXPECT_EQ(tr.ERPress, fx(0.4L)); // floored to 0, recharged once
    // ForcedBrake acts the same.
    auto other = released(1, -2);
    other->train.ForcedBrake = 1;
    airBrakeStep(*other);
    EXPECT_EQ(other->train.BCPress, fx(18));
}

// Forced braking from the release position: every type applies its emergency rule; type 0
// skips its release rules and the 300 kPa floor of the reservoir.
TEST(AirBrake, ForcedBrakingAppliesInEveryTypeFromRelease) {
    struct Case {
        int type;
        int forcedEB;
        int forcedBrake;
        long double bc, er, mr;
    } cases[] = {
        {0, 1, 0, 13.5L, 194, 878.8L}, {0, 0, 1, 13.5L, 194, 878.8L},
        {1, 1, 0, 18, 173.4L, 878.2L},                          // ER -27, then the recharge +0.4
        {1, 0, 1, 18, 173.4L, 878.2L}, {2, 1, 0, 18, 200, 880}, // no air from MR, ER untouched
        {2, 0, 1, 18, 200, 880},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.forcedEB);
        auto ps = released(c.type, 0);
        TrainState& tr = ps->train;
        tr.ERPress = fx(200);
        tr.ForcedEB = static_cast<std::uint8_t>(c.forcedEB);
        tr.ForcedBrake = static_cast<std::uint8_t>(c.forcedBrake);
        airBrakeStep(*ps);
        EXPECT_EQ(tr.BCPress, fx(c.bc));
        EXPECT_EQ(tr.ERPress, fx(c.er));
        EXPECT_EQ(tr.MRPress, fx(c.mr));
        EXPECT_EQ(tr.SAPPress.raw, 0);
    }
}

TEST(AirBrake, Type0ApplicationLapAndRelease) {
    auto ps = released(0, -2);
    TrainState& tr = ps->train;
    tr.ERPress = fx(490);
    // Application: BC +9, ER -4.5, MR -0.9 per tick.
    ticks(*ps, 20);
    EXPECT_EQ(tr.BCPress, fx(180));
    EXPECT_EQ(tr.ERPress, fx(400));
    EXPECT_EQ(tr.MRPress, fx(862));
    // Lap: BC stays, ER falls by D/90 until ER <= 490 - BC/2 = 400.
    tr.EffBrakeNotch = -1;
    tr.ERPress = fx(450);
    ticks(*ps, 500);
    EXPECT_EQ(tr.BCPress, fx(180));
    EXPECT_LE(tr.ERPress, fx(400));
    EXPECT_GT(tr.ERPress, fx(400 - 60.0L / 90));
    // Release: BC -2 and ER +1 per tick; ER stops at 490, BC at 0.
    tr.EffBrakeNotch = 0;
    tr.ERPress = fx(400);
    ticks(*ps, 10);
    EXPECT_EQ(tr.BCPress, fx(160));
    EXPECT_EQ(tr.ERPress, fx(410));
    ticks(*ps, 200);
    EXPECT_EQ(tr.BCPress.raw, 0);
    EXPECT_EQ(tr.ERPress, fx(490));
}

TEST(AirBrake, Type0ReservoirNeverStartsBelow300AndEmergencyIsFaster) {
    auto ps = released(0, -3);
    TrainState& tr = ps->train;
    airBrakeStep(*ps);
    EXPECT_EQ(tr.ERPress, fx(294)); // raised to 300, then -6
    EXPECT_EQ(tr.BCPress, fx(13.5L));
    EXPECT_EQ(tr.MRPress, fx(878.8L));
}

TEST(AirBrake, Type2DeepestServiceAndRelease) {
    // Position -7 of 8: T2 = 420 / 8 x 7 = 367.5.
    auto ps = released(2, -7);
    TrainState& tr = ps->train;
    ticks(*ps, 200);
    EXPECT_EQ(tr.BCPress, fx(360));
    EXPECT_EQ(tr.ERPress.raw, 0);
    EXPECT_EQ(tr.SAPPress.raw, 0);
    tr.EffBrakeNotch = -8; // emergency takes no air
    const Fixed4 mr = tr.MRPress;
    ticks(*ps, 4);
    EXPECT_EQ(tr.BCPress, fx(432));
    EXPECT_EQ(tr.MRPress, mr);
    tr.EffBrakeNotch = 0;
    ticks(*ps, 2);
    EXPECT_EQ(tr.BCPress, fx(428));
}

TEST(AirBrake, PositionsBeyondEmergencyAndUnknownTypesMoveNothing) {
    struct Case {
        int type;
        int notch;
    };
    for (Case c : {Case{1, -9}, Case{2, -9}, Case{3, 0}, Case{3, -8}}) {
        SCOPED_TRACE(c.type * 100 + c.notch);
        auto ps = released(c.type, c.notch);
        TrainState& tr = ps->train;
        tr.BCPress = fx(200);
        tr.ERPress = fx(300);
        ticks(*ps, 10);
        EXPECT_EQ(tr.BCPress, fx(200));
        EXPECT_EQ(tr.ERPress, fx(300));
        EXPECT_EQ(tr.MRPress, fx(880));
    }
}

TEST(AirBrake, ElectricBrakeHoldsTheGaugeAt50) {
    // [Mc] 1 braking from 80 km/h with [Lose_elec] 5 in position -7.
    auto ps = released(1, -7);
    ps->trainFile.Mc = 1;
    TrainState& tr = ps->train;
    tr.ERPress = fx(500);
    tr.Speed = fx(80);
    std::vector<long double> gauge;
    for (int i = 0; i < 60; ++i) {
        airBrakeStep(*ps);
        gauge.push_back(tr.BCGaugePress.toLD());
    }
    EXPECT_EQ(gauge[0], 6); // follows BC up
    EXPECT_EQ(gauge[7], 48);
    EXPECT_EQ(gauge[8], 50); // BC 54 >= 50: held
    EXPECT_EQ(gauge[59], 50);
    EXPECT_GT(tr.BCPress, fx(300));
    tr.Speed = fx(5); // exactly [Lose_elec]: still held
    airBrakeStep(*ps);
    EXPECT_EQ(tr.BCGaugePress, fx(50));
    tr.Speed = fx(4.9L);
    airBrakeStep(*ps);
    EXPECT_EQ(tr.BCGaugePress, fx(56));
    ticks(*ps, 100);
    EXPECT_GE(tr.BCGaugePress.toLD(), tr.BCPress.toLD() - 6);
    EXPECT_LE(tr.BCGaugePress, tr.BCPress);
}

TEST(AirBrake, GaugeShowsTheCylinderWithoutElectricBrake) {
    auto ps = released(1, -7);
    ps->train.ERPress = fx(500);
    ps->train.Speed = fx(80);
    ticks(*ps, 30);
    EXPECT_EQ(ps->train.BCGaugePress, ps->train.BCPress);
}

TEST(AirBrake, GaugeIsNeverUpdatedWithAnUnknownMcSetting) {
    auto ps = released(1, -7);
    ps->trainFile.Mc = 2;
    ps->train.ERPress = fx(500);
    ps->train.BCGaugePress = fx(77);
    ticks(*ps, 30);
    EXPECT_GT(ps->train.BCPress, fx(100));
    EXPECT_EQ(ps->train.BCGaugePress, fx(77));
}

class Compressor : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: ctest runs the cases of this suite at the same time.
        dir = std::filesystem::temp_directory_path() /
              ("evo_compressor_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int ch : {10, 11, 12}) {
            const std::string path = (dir / (std::to_string(ch) + ".wav")).string();
            testing::writeWav(path, 22050); // one second
            ASSERT_TRUE(channels.load(ch, path));
        }
        ps->channels = &channels;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void slowStep() {
        compressorStep(*ps);
        channels.advance(0.1);
    }

    std::filesystem::path dir;
    SimulatedChannels channels;
    std::unique_ptr<ProgramState> ps = makeState();
};

TEST_F(Compressor, StartsBelowLowRunsAt3kPaPerSecondAndStopsAtHigh) {
    TrainState& tr = ps->train;
    tr.MRPress = fx(780);
    slowStep();
    EXPECT_EQ(tr.CompressorOn, 0); // not below [LowAirPress]
    EXPECT_FALSE(channels.isPlaying(11));

    tr.MRPress = fx(779.9L);
    slowStep();
    EXPECT_EQ(tr.CompressorOn, 1);
    EXPECT_EQ(tr.MRPress, fx(780.2L));
    EXPECT_TRUE(channels.isPlaying(10));
    EXPECT_TRUE(channels.isPlaying(11));
    EXPECT_TRUE(channels.looping(11));
    EXPECT_FALSE(channels.isPlaying(12));

    // 333 more steps add 0.3 each; the start sound ends after its one second.
    for (int i = 0; i < 333; ++i) {
        slowStep();
        ASSERT_EQ(tr.CompressorOn, 1);
    }
    EXPECT_FALSE(channels.isPlaying(10));
    EXPECT_TRUE(channels.isPlaying(11));
    EXPECT_EQ(tr.MRPress, fx(880.1L));
    slowStep();
    EXPECT_EQ(tr.CompressorOn, 0);
    EXPECT_EQ(tr.MRPress, fx(880.1L));
    EXPECT_FALSE(channels.isPlaying(11));
    EXPECT_TRUE(channels.isPlaying(12));
}

TEST_F(Compressor, StartsOnceDuringRepeatedApplications) {
    TrainState& tr = ps->train;
    tr.BrakeNotch = tr.EffBrakeNotch = -8;
    tr.BCPress = Fixed4{};
    tr.MRPress = fx(781);
    // Emergency applications take 1.8 kPa per tick until the cylinder is full; release and
    // apply again so that MR keeps falling while the compressor runs.
    int starts = 0;
    for (int step = 0; step < 200; ++step) {
        tr.EffBrakeNotch = (step / 10) % 2 == 0 ? -8 : 0;
        tr.ERPress = fx(500);
        for (int t = 0; t < 3; ++t) {
            airBrakeStep(*ps);
        }
        const std::uint8_t before = tr.CompressorOn;
        compressorStep(*ps);
        channels.advance(0.1);
        starts += before == 0 && tr.CompressorOn == 1;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(tr.CompressorOn, 1);
    EXPECT_TRUE(channels.isPlaying(11));
}

TEST(AirBrakeSounds, NoChannelsOrChannelsOutsideTheBankAreSafe) {
    auto ps = makeState();
    ps->trainFile.CP_Cnt = 500;
    ps->train.MRPress = fx(700);
    compressorStep(*ps); // ps->channels is null
    EXPECT_EQ(ps->train.CompressorOn, 1);
    SimulatedChannels channels;
    ps->channels = &channels;
    ps->trainFile.CP_Start = -1;
    ps->train.MRPress = fx(900);
    compressorStep(*ps);
    EXPECT_EQ(ps->train.CompressorOn, 0);
}

} // namespace
} // namespace evo
