/*
 * Checks the force and the notch delays of a train that makeState builds with known settings. Each
 * test changes a few fields of that state, calls tractionStep or brakeNotchDelay once per
 * simulated step, and compares TractiveForce, the effective notches and the delay counters. The
 * handle positions PowerNotch and BrakeNotch reach EffPowerNotch and EffBrakeNotch only after a
 * delay, and the force follows the effective notch. Expected forces are worked out here in long
 * double, separately from the fixed-point code under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/DynamicsFixture.h"
#include "dynamics/Traction.h"

namespace evo {
namespace {

using test::fx;
using test::makeState;

// Force in N of acceleration a (km/h/s) at notch n of the fixture's 280 t, 4-notch train.
long double forceOf(long double a, int n) {
    // Dividing by 3.6 turns km/h/s into m/s², then mass and notch share follow. For example 2.9 at
    // notch 1 gives 2.9 / 3.6 x 280000 / 4 = 56388.9 N.
    return a / 3.6L * 280000.0L * n / 4;
}

// The expected acceleration falls in a line from 3.0 to 2.8 up to V1, so 17.5 gives 2.9. Above V1
// it is 35 x 2.8 / v, which is 1.96 at 50. Above V2 that value is also multiplied by 0.98 to the
// power of round(v) - 70, so the exponent jumps between 70.4 and 70.6.
struct CurveCase {
    const char* name;
    long double speed;
    int notch;
    long double accel; // full-power acceleration of the curve at |speed|
};

// [V1] = 35, [V2] = 70, rates 3.0 / 2.8 / 0.98.
const CurveCase curveCases[] = {
    {"standstill full power", 0, 4, 3.0L},
    {"half way to V1", 17.5L, 4, 2.9L},
    {"at V1 constant power meets the line", 35, 4, 2.8L},
    {"constant power", 50, 4, 35 * 2.8L / 50},
    {"at V2", 70, 4, 35 * 2.8L / 70},
    {"V2 + 0.4 keeps exponent 0", 70.4L, 4, 35 * 2.8L / 70.4L},
    {"V2 + 0.6 takes exponent 1", 70.6L, 4, 35 * 2.8L * 0.98L / 70.6L},
    {"V2 + 10 decays ten times", 80, 4, 35 * 2.8L * std::pow(0.98L, 10) / 80},
    {"notch share", 17.5L, 1, 2.9L},
    {"backwards uses the magnitude", -50, 4, 35 * 2.8L / 50},
    {"no power notch", 20, 0, 0},
};

TEST(Traction, ForceFollowsTheThreePieceCurveAndNotchShare) {
    for (const CurveCase& c : curveCases) {
        SCOPED_TRACE(c.name);
        auto ps = makeState();
        ps->train.Speed = fx(c.speed);
        ps->train.EffPowerNotch = c.notch;
        // Handle and effective notch agree, so no delay is under way.
        ps->train.PowerNotch = c.notch;
        tractionStep(*ps);
        // The tolerance is one unit of the four decimals that Fixed4 stores.
        EXPECT_NEAR(ps->train.TractiveForce.toLD(), forceOf(c.accel, c.notch), 0.0001L);
    }
}

TEST(Traction, StandstillFullPowerIsExactToTheStoredUnit) {
    auto ps = makeState();
    ps->train.EffPowerNotch = 4;
    tractionStep(*ps);
    // 3.0 / 3.6 x 280 000 = 233 333.3333...
    EXPECT_EQ(ps->train.TractiveForce.raw, 2333333333);
}

struct ConditionCase {
    const char* name;
    long double speed;
    int reverser;
    int doorsOpen;
    long double force; // expected TractiveForce at notch 4 (0 when cut)
    bool delayCounts;
};

// Open doors or a forward speed of at least MaxSpeed cut the force and also stop the delay count.
// Neutral only makes the force zero, while the count goes on. The reverser sets the sign of the
// force, and the speed's own sign does not matter for the curve.
TEST(Traction, DoorsMaxSpeedAndReverserDecideForceAndDelay) {
    const long double full = forceOf(3.0L, 4);
    const long double at50 = forceOf(35 * 2.8L / 50, 4);
    // Just below [MaxSpeed] round(v) = 110, exponent 40; backwards at 120 exponent 50.
    const long double below = forceOf(35 * 2.8L * std::pow(0.98L, 40) / 109.9999L, 4);
    const long double back120 = forceOf(35 * 2.8L * std::pow(0.98L, 50) / 120, 4);
    const ConditionCase cases[] = {
        {"forward", 0, 1, 0, full, true},
        {"neutral gives no force but counts", 0, 0, 0, 0, true},
        {"reverse negates", 0, -1, 0, -full, true},
        {"doors open", 0, 1, 1, 0, false},
        {"at MaxSpeed", 110, 1, 0, 0, false},
        {"above MaxSpeed", 115, 1, 0, 0, false},
        {"just below MaxSpeed", 109.9999L, 1, 0, below, true},
        {"backwards beyond MaxSpeed is never cut", -120, -1, 0, -back120, true},
        {"backwards reverse at 50", -50, -1, 0, -at50, true},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = makeState();
        TrainState& tr = ps->train;
        tr.Speed = fx(c.speed);
        tr.Reverser = c.reverser;
        tr.DoorsOpen = static_cast<std::uint8_t>(c.doorsOpen);
        tr.EffPowerNotch = 4;
        // Handle and effective notch differ here, so a delay is pending; after one step the count
        // may be 1, but the effective notch must still be 4.
        tr.PowerNotch = 2;
        tr.PowerChanged = 1;
        // With this old value in place, a cut that merely skipped the calculation would leave
        // 12345 behind instead of 0.
        tr.TractiveForce = fx(12345); // left from the previous step
        tractionStep(*ps);
        EXPECT_NEAR(tr.TractiveForce.toLD(), c.force, 0.001L);
        EXPECT_EQ(tr.PowerDelayCount, c.delayCounts ? 1 : 0);
        EXPECT_EQ(tr.EffPowerNotch, 4);
        EXPECT_EQ(tr.ResistanceForce.raw, 0);
    }
}

TEST(Traction, PowerDelayTakesTheHandleOfTheMomentAfterTheFirstMove) {
    // [PowerDelay] = 5: N to P2, then P4 within 0.3 s: P4 after 0.5 s, never P2.
    auto ps = makeState();
    TrainState& tr = ps->train;
    tr.BrakeNotch = tr.EffBrakeNotch = 0;
    tr.BCPress = Fixed4{};
    tr.PowerNotch = 2;
    tr.PowerChanged = 1;
    // Steps 1 to 4 raise the count to 1 to 4. Step 5 takes over whatever the handle shows by then,
    // which is P4, and clears both count and flag.
    for (int step = 1; step <= 7; ++step) {
        if (step == 3) {
            tr.PowerNotch = 4;
            tr.PowerChanged = 1; // a further move does not restart the count
        }
        tractionStep(*ps);
        SCOPED_TRACE(step);
        EXPECT_NE(tr.EffPowerNotch, 2);
        if (step < 5) {
            EXPECT_EQ(tr.EffPowerNotch, 0);
            EXPECT_EQ(tr.PowerDelayCount, step);
        } else {
            EXPECT_EQ(tr.EffPowerNotch, 4);
            EXPECT_EQ(tr.PowerChanged, 0);
            EXPECT_EQ(tr.PowerDelayCount, 0);
        }
        // The completing step still uses the old notch; the force follows one step later.
        EXPECT_EQ(tr.TractiveForce.raw == 0, step <= 5);
    }
}

TEST(Traction, DoorsFreezeThePowerDelayCount) {
    auto ps = makeState();
    TrainState& tr = ps->train;
    tr.PowerNotch = 3;
    tr.PowerChanged = 1;
    tractionStep(*ps);
    tractionStep(*ps);
    tr.DoorsOpen = 1;
    // Ten steps are twice the delay, so a count that kept running would have changed the notch by
    // now. It stays at 2, and the three steps after the doors close bring it to 5.
    for (int i = 0; i < 10; ++i) {
        tractionStep(*ps);
    }
    EXPECT_EQ(tr.PowerDelayCount, 2);
    EXPECT_EQ(tr.EffPowerNotch, 0);
    tr.DoorsOpen = 0;
    tractionStep(*ps);
    tractionStep(*ps);
    tractionStep(*ps);
    EXPECT_EQ(tr.EffPowerNotch, 3);
}

// The second move does not restart the count, so the third call takes over -3, the handle's place
// at that moment, and B1 never becomes effective.
TEST(Traction, BrakeDelayCountsTicksFromTheFirstMove) {
    // [BrakeDelay] = 3: the handle goes to B1 and on to B3 on the next tick.
    auto ps = makeState();
    TrainState& tr = ps->train;
    tr.BrakeNotch = tr.EffBrakeNotch = 0;
    tr.BrakeNotch = -1;
    tr.BrakeChanged = 1;
    brakeNotchDelay(*ps);
    EXPECT_EQ(tr.EffBrakeNotch, 0);
    tr.BrakeNotch = -3;
    tr.BrakeChanged = 1;
    brakeNotchDelay(*ps);
    EXPECT_EQ(tr.EffBrakeNotch, 0);
    brakeNotchDelay(*ps);
    EXPECT_EQ(tr.EffBrakeNotch, -3);
    EXPECT_EQ(tr.BrakeChanged, 0);
    EXPECT_EQ(tr.BrakeDelayCount, 0);
    // Without a change nothing counts.
    tr.BrakeNotch = -5;
    // Three calls would complete a delay, but BrakeChanged is 0, so the new handle position is not
    // picked up.
    brakeNotchDelay(*ps);
    brakeNotchDelay(*ps);
    brakeNotchDelay(*ps);
    EXPECT_EQ(tr.EffBrakeNotch, -3);
}

// Each setting can end up as a divisor: Power in the notch share, V1 in the sloping part. With V1
// at 0 and the train at rest, the speed itself would be the divisor of the constant-power part.
// The expected result is a force of exactly zero.
TEST(Traction, ZeroSettingsNeverDivideByZero) {
    struct ZeroCase {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*apply)(TrainFile&);
        long double speed;
    };
    const ZeroCase cases[] = {
        {"[Power] 0", [](TrainFile& tf) { tf.Power = 0; }, 20},
        {"[V1] 0 at standstill", [](TrainFile& tf) { tf.V1 = 0; }, 0},
        {"[V1] and [V2] 0 at standstill",
         [](TrainFile& tf) {
             tf.V1 = 0;
             tf.V2 = 0;
         },
         0},
    };
    for (const ZeroCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = makeState();
        c.apply(ps->trainFile);
        ps->train.Speed = fx(c.speed);
        ps->train.EffPowerNotch = 4;
        tractionStep(*ps);
        EXPECT_EQ(ps->train.TractiveForce.raw, 0);
    }
}

} // namespace
} // namespace evo
