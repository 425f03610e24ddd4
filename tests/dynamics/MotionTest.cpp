/*
 * Checks the train's longitudinal motion against forces worked out by hand, then a whole drive
 * through the timer steps. The single-step tests take makeState(), which stands in emergency with
 * a full cylinder, change the fields a case needs and call slowForces(), so traction and motion
 * share one ProgramState. Most expected forces come from adhesionAt() and runningResistance(),
 * which restate the formulas apart from the tested code. gradientSampleStep() is tested alone with
 * a table, because it depends on position and sample history. The StepsDrive tests run the real
 * timers in their fixed ratio and so cover the order of the steps too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/SimulatedChannels.h"
#include "dynamics/DynamicsFixture.h"
#include "dynamics/Motion.h"
#include "dynamics/Steps.h"
#include "dynamics/Traction.h"
#include "support/TestHost.h"

namespace evo {
namespace {

using test::fx;
using test::makeState;

// Must stay equal to Tons in fillTrain(), since the expected forces are computed from it.
constexpr long double Mass = 280000.0L; // kg of the fixture's 280 t
constexpr long double G = 9.8L;

// Adhesion coefficient at v km/h: 0.345 at standstill, falling to 0.345 x 7 / 13 = 0.186 at 120
// km/h.
long double adhesionAt(long double v) {
    return 0.345L * (1 + 0.05L * v) / (1 + 0.1L * v);
}

// Running resistance of the fixture's eight cars at v km/h.
long double runningResistance(long double v) {
    // The first term grows with the 280 t, the second is air resistance: a base of 0.028 plus
    // 0.0078 for each of the seven cars after the first. G turns kilograms-force into newtons. At
    // 50 km/h this is 9.8 x (599.2 + 206.5), about 7896 N. Pass the magnitude of the speed; the
    // caller sets the sign.
    return G * ((1.32L + 0.0164L * v) * 280 + (0.028L + 0.0078L * 7) * v * v);
}

// One slow step's forces: traction first (it starts the force balance), then motion.
void slowForces(ProgramState& ps) {
    tractionStep(ps);
    motionStep(ps);
}

// The brake rate in km/h/s is divided by 3.6 to give m/s², so 4 km/h/s on 280 t is about 311 kN.
// Even at 100 km/h that stays below the adhesion limit of about 516 kN, so the state remains
// Normal.
TEST(Motion, FullCylinderGivesTheSameBrakeForceAtEverySpeed) {
    const long double brake = 4.0L / 3.6L * Mass; // [BrakeRate] at [EBPress]
    for (long double v : {100.0L, 50.0L, 10.0L}) {
        SCOPED_TRACE(static_cast<double>(v));
        auto ps = makeState();
        ps->train.Speed = fx(v);
        slowForces(*ps);
        EXPECT_EQ(ps->train.TractiveForce, fx(-brake));
        EXPECT_EQ(ps->train.AdhesionState, "Normal");
        EXPECT_EQ(ps->train.Adhesion, fx(adhesionAt(v)));
        EXPECT_EQ(ps->train.ResistanceForce, fx(-runningResistance(v)));
        EXPECT_EQ(ps->train.PrevSpeed, fx(v));
        // Acceleration in m/s² times 3.6 gives km/h per second, and a slow step lasts 0.1 s, hence
        // 0.36.
        const long double dv = (-runningResistance(v) - brake) / Mass * 0.36L;
        EXPECT_NEAR(ps->train.Speed.toLD(), v + dv, 0.00015L);
    }
}

// The force scales with cylinder pressure over [EBPress]: 210 / 420 of 4 km/h/s leaves 2 km/h/s.
TEST(Motion, HalfCylinderGivesHalfTheBrakeForce) {
    auto ps = makeState();
    ps->train.Speed = fx(60);
    ps->train.BCPress = fx(210);
    slowForces(*ps);
    EXPECT_EQ(ps->train.TractiveForce, fx(-2.0L / 3.6L * Mass));
}

TEST(Motion, BrakingToAStopEndsAtZeroWithoutReversing) {
    auto ps = makeState();
    TrainState& tr = ps->train;
    // Full braking takes about 0.4 km/h per step, more than the 0.3 left, so this step would cross
    // zero.
    tr.Speed = fx(0.3L);
    slowForces(*ps);
    EXPECT_EQ(tr.Speed.raw, 0);
    EXPECT_EQ(tr.TractiveForce.raw, 0);
    EXPECT_EQ(tr.PrevSpeed, fx(0.3L));
    // At standstill no brake force acts and nothing moves on the level.
    for (int i = 0; i < 5; ++i) {
        slowForces(*ps);
        EXPECT_EQ(tr.Speed.raw, 0);
        EXPECT_EQ(tr.TractiveForce.raw, 0);
    }
}

TEST(Motion, StopRuleNeedsABrakeAndASignChange) {
    struct StopCase {
        const char* name;
        int effBrake;
        int forcedEB;
        int forcedBrake;
        bool stops;
    };
    const StopCase cases[] = {
        {"service notch", -3, 0, 0, true},
        {"forced EB in release", 0, 1, 0, true},
        {"forced brake in release", 0, 0, 1, true},
        {"released: reverses under the gradient", 0, 0, 0, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = makeState();
        TrainState& tr = ps->train;
        // With an empty cylinder there is no brake force, so the cases differ only in whether a
        // brake counts as applied.
        tr.BCPress = Fixed4{};
        tr.BrakeNotch = tr.EffBrakeNotch = c.effBrake;
        tr.ForcedEB = static_cast<std::uint8_t>(c.forcedEB);
        tr.ForcedBrake = static_cast<std::uint8_t>(c.forcedBrake);
        tr.TrainGradient = fx(30); // pulls back harder than 0.05 km/h can hold
        tr.Speed = fx(0.05L);
        slowForces(*ps);
        if (c.stops) {
            EXPECT_EQ(tr.Speed.raw, 0);
        } else {
            EXPECT_LT(tr.Speed.raw, 0);
        }
    }
}

// No brake force acts at exactly zero speed, so the gradient alone moves the train in the first
// step, by about 0.088 km/h. In the second step the brake acts on that speed, the sign would
// change, and the stop rule sets zero again.
TEST(Motion, StandingBrakedOnADownGradientCreepsOneStepAndStopsAgain) {
    auto ps = makeState();
    TrainState& tr = ps->train;
    tr.TrainGradient = fx(-25);
    slowForces(*ps);
    // The gradient is a rise per 1000, so its sine is the rise over the hypotenuse of 25 and 1000.
    // Downhill is negative, which makes the resistance force positive.
    const long double sinTheta = -25 / std::sqrt(25.0L * 25 + 1000000);
    EXPECT_EQ(tr.ResistanceForce, fx(-G * Mass * sinTheta));
    EXPECT_GT(tr.Speed.raw, 0);
    EXPECT_TRUE(isStandstill(tr.Speed));
    slowForces(*ps);
    EXPECT_EQ(tr.Speed.raw, 0);
    EXPECT_EQ(tr.TractiveForce.raw, 0);
}

struct AdhesionCase {
    const char* name;
    int powerNotch;
    int brakeNotch;
    long double mt;
    long double brakeRate;
    long double speed;
    long double bc;
    const char* state;
    long double force; // TractiveForce after the step
};

// Slip is tested against the motored mass with the power handle on, slide against the whole mass
// with the brake handle on. Past the limit the force drops to half the adhesion when slipping, and
// to the full adhesion when sliding. The expected values pass the coefficient through fx() to get
// the same rounding as the Fixed4 field.
TEST(Motion, AdhesionLimitsSlipAndSlideOnTheHandlePositions) {
    const long double a0 = adhesionAt(0);
    const long double a120 = adhesionAt(120);
    const long double traction = 3.0L / 3.6L * Mass; // 233 333 N at standstill
    const AdhesionCase cases[] = {
        // 233 kN > 0.345 x 50 t x 9.8 = 169 kN: slip, half the motored axles' adhesion.
        {"slip under full power", 4, 0, 50, 4, 0, 0, "Racing", fx(a0).toLD() / 2 * 50000 * G},
        {"no slip with heavy motored axles", 4, 0, 140, 4, 0, 0, "Normal", traction},
        // 8 km/h/s at 120 km/h is 622 kN against a limit of 510 kN.
        {"slide under hard braking", 0, -8, 140, 8, 120, 420, "Sliding",
         -fx(a120).toLD() * Mass * G},
        {"the same force with the handle released is not tested", 0, 0, 140, 8, 120, 420, "Normal",
         -8 / 3.6L * Mass},
        {"service braking below the limit", 0, -8, 140, 4, 120, 420, "Normal", -4 / 3.6L * Mass},
    };
    for (const AdhesionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = makeState();
        TrainState& tr = ps->train;
        ps->trainFile.Mt = fx(c.mt);
        ps->trainFile.BrakeRate = fx(c.brakeRate);
        // Handle and effective notch are set together because slowForces() alone is run here; in
        // StepsDrive the effective notch has to follow the handle.
        tr.PowerNotch = tr.EffPowerNotch = c.powerNotch;
        tr.BrakeNotch = tr.EffBrakeNotch = c.brakeNotch;
        tr.BCPress = fx(c.bc);
        tr.Speed = fx(c.speed);
        slowForces(*ps);
        EXPECT_EQ(tr.AdhesionState, c.state);
        EXPECT_NEAR(tr.TractiveForce.toLD(), c.force, 0.0001L);
    }
}

// The slip leaves no memory: one step with a demand under the limit is enough to return to Normal.
TEST(Motion, SlipEndsInTheFirstStepBelowTheLimit) {
    auto ps = makeState();
    TrainState& tr = ps->train;
    ps->trainFile.Mt = fx(50);
    tr.BCPress = Fixed4{};
    tr.BrakeNotch = tr.EffBrakeNotch = 0;
    tr.PowerNotch = tr.EffPowerNotch = 4;
    slowForces(*ps);
    EXPECT_EQ(tr.AdhesionState, "Racing");
    tr.PowerNotch = tr.EffPowerNotch = 2; // 117 kN, below 169 kN
    slowForces(*ps);
    EXPECT_EQ(tr.AdhesionState, "Normal");
}

TEST(Motion, RunningBackwardsTheResistancesPushForwards) {
    auto ps = makeState();
    TrainState& tr = ps->train;
    tr.BCPress = Fixed4{};
    tr.BrakeNotch = tr.EffBrakeNotch = 0;
    tr.Speed = fx(-5);
    slowForces(*ps);
    // The starting resistance is 8 minus the speed's magnitude, per tonne, so 3 remains at 5 km/h.
    // Both parts are positive because they oppose backward motion.
    EXPECT_EQ(tr.ResistanceForce, fx(3 * G * 280 + runningResistance(5)));
    EXPECT_GT(tr.Speed, fx(-5));
}

TEST(Motion, ResistanceBandsAroundStandstill) {
    struct BandCase {
        long double speed;
        long double resistance;
    };
    // The starting part fades from 8 per tonne to nothing at 8 km/h, and the running part joins
    // only above 0.1 km/h. The first two rows sit on either side of that edge; at exactly zero
    // neither acts.
    const BandCase cases[] = {
        {0.1L, -7.9L * G * 280},                                    // starting resistance only
        {0.1001L, -7.8999L * G * 280 - runningResistance(0.1001L)}, // both
        {8, -runningResistance(8)},                                 // starting resistance has ended
        {0, 0},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.speed));
        auto ps = makeState();
        ps->train.BCPress = Fixed4{};
        ps->train.Speed = fx(c.speed);
        slowForces(*ps);
        EXPECT_NEAR(ps->train.ResistanceForce.toLD(), c.resistance, 0.0002L);
    }
}

// The car-dependent air term multiplies by cars minus one, so it vanishes here: 0.028 x 2500 = 70
// instead of 206.5 for eight cars.
TEST(Motion, OneCarHasOnlyTheBaseAirTerm) {
    auto ps = makeState();
    ps->trainFile.Cars = 1;
    ps->train.BCPress = Fixed4{};
    ps->train.Speed = fx(50);
    slowForces(*ps);
    EXPECT_EQ(ps->train.ResistanceForce, fx(-G * ((1.32L + 0.0164L * 50) * 280 + 0.028L * 2500)));
}

// Without the hold, the 25 per mille descent would add about 0.08 km/h per step. Level track does
// not count as a descent, so there the train must slow down.
TEST(Motion, HoldPositionKeepsTheSpeedOnlyOnADownGradient) {
    struct HoldCase {
        long double gradient;
        bool constant;
    };
    const HoldCase cases[] = {{-25, true}, {0, false}, {10, false}};
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.gradient));
        auto ps = makeState();
        TrainState& tr = ps->train;
        tr.BCPress = Fixed4{};
        tr.BrakeNotch = tr.EffBrakeNotch = 0;
        tr.HoldPosition = 1;
        tr.TrainGradient = fx(c.gradient);
        tr.Speed = fx(40);
        for (int i = 0; i < 20; ++i) {
            slowForces(*ps);
        }
        if (c.constant) {
            EXPECT_EQ(tr.Speed, fx(40));
        } else {
            EXPECT_LT(tr.Speed, fx(40));
        }
    }
}

TEST(Motion, ZeroMassOrEBPressSkipsTheDivisions) {
    // The cylinder was filled before [EBPress] is cleared, so it still holds 420 kPa when the step
    // meets the zero divisor.
    auto ps = makeState();
    ps->trainFile.Tons = Fixed4{};
    ps->trainFile.EBPress = 0;
    ps->train.Speed = fx(50);
    slowForces(*ps);
    EXPECT_EQ(ps->train.Speed, fx(50));
    EXPECT_EQ(ps->train.TractiveForce.raw, 0);
}

struct SampleCase {
    const char* name;
    int cars;
    long double remaining;             // 1/100 m
    std::initializer_list<int> before; // GradientSamples before
    int lastMetre;
    long double slope;
    std::initializer_list<int> after; // expected samples
    long double trainGradient;        // expected (unchanged when no sample)
};

// A sample is due when the distance, rounded to whole metres, is a multiple of 20 and differs from
// the last mark: 3950 is 39.5 m and counts as 40. The new rounded gradient enters at the front and
// the others move back, so {10, 20, 30} with -6 becomes {-6, 10, 20}, average 8.
TEST(Motion, GradientSampleEveryTwentyMetres) {
    const SampleCase cases[] = {
        {"one car follows the sample", 1, 100000, {7}, 0, 12.4L, {12}, 12},
        {"three cars average", 3, 4000, {10, 20, 30}, 0, -6, {-6, 10, 20}, 8},
        {"average is not truncated", 3, 4000, {1, 1, 5}, 0, 0, {0, 1, 1}, 2.0L / 3},
        {"not on a 20 m mark", 3, 4100, {10, 20, 30}, 0, -6, {10, 20, 30}, 5},
        {"same mark twice", 3, 4000, {10, 20, 30}, 40, -6, {10, 20, 30}, 5},
        {"negative marks count", 2, -6000, {4, 4}, 0, 3, {3, 4}, 3.5L},
        {"rounded metre mark", 2, 3950, {4, 4}, 0, 3, {3, 4}, 3.5L},
        {"gradient halves to even down", 1, 2000, {0}, 0, 2.5L, {2}, 2},
        {"gradient halves to even up", 1, 2000, {0}, 0, 3.5L, {4}, 4},
        {"negative half", 1, 2000, {0}, 0, -2.5L, {-2}, -2},
        {"no cars: no sample", 0, 2000, {1}, 0, 9, {1}, 5},
        {"more cars than samples: no sample", 21, 2000, {1}, 0, 9, {1}, 5},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = makeState();
        ps->trainFile.Cars = c.cars;
        // No sampled row expects 5, so finding 5 afterwards shows that the average was left alone.
        ps->train.TrainGradient = fx(5);
        ps->train.RemainingDistance = c.remaining;
        ps->train.SlopeGradient = fx(c.slope);
        ps->dynamics.LastSampleMetre = c.lastMetre;
        int i = 0;
        for (int s : c.before) {
            ps->dynamics.GradientSamples[i++] = s;
        }
        gradientSampleStep(*ps);
        i = 0;
        for (int s : c.after) {
            EXPECT_EQ(ps->dynamics.GradientSamples[i++], s);
        }
        EXPECT_EQ(ps->train.TrainGradient, fx(c.trainGradient));
    }
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// A drive through the real steps: release, full power, service brake to a stop.
class StepsDrive : public ::testing::Test {
protected:
    void SetUp() override {
        ps->host = &host;
        ps->channels = &channels;
        ps->form1 = std::make_unique<Form1Model>();
        ps->route.FrameRate = 30;
        ps->train.WaitingForStart = 0;
    }

    // One slow step with the three ticks before it, and the driver's hand on the controls.
    void run(int slowSteps) {
        // Three ticks to each 0.1 s slow step make 30 ticks a second, the rate that the timings in
        // the tests below rely on.
        for (int s = 0; s < slowSteps; ++s) {
            for (int i = 0; i < 3; ++i) {
                const std::int32_t frame = ps->train.FrameIndex;
                MMTimer1Timer(*ps);
                // A failed ASSERT here leaves only run(), not the test that called it.
                ASSERT_GE(ps->train.FrameIndex, frame);
            }
            Timer1Timer(*ps);
            channels.advance(0.1);
            ps->train.EBIdleCount = 0;
            ASSERT_GE(ps->train.Speed.raw, 0);
            maxSpeed = std::max(maxSpeed, ps->train.Speed);
        }
    }

    // Brake positions are negative, as in -7 for the deepest service. Only the handles and their
    // change flags are set; the effective notches are left to the timer steps.
    void handle(int power, int brake) {
        TrainState& tr = ps->train;
        tr.PowerNotch = power;
        tr.BrakeNotch = brake;
        tr.PowerChanged = 1;
        tr.BrakeChanged = 1;
    }

    // Host and channels are declared before ps, which points to them, so they are destroyed after
    // it.
    TestHost host;
    SimulatedChannels channels;
    std::unique_ptr<ProgramState> ps = makeState();
    Fixed4 maxSpeed;
};

// The gradient sample comes after the speed and before the slope of the step: it takes the
// gradient the previous step found, and the force uses the average of the previous sample.
TEST_F(StepsDrive, GradientSampleSeesThePreviousStepsSlope) {
    TrainState& tr = ps->train;
    // With one car the average is the newest sample itself, so a single sample shows up in full.
    ps->trainFile.Cars = 1;
    ps->route.Slopes[0] = {0, 100000, fx(15)};
    ps->route.Slopes.count = 1;
    tr.FrameIndex = 500;
    tr.RemainingDistance = 4000; // on the 40 m mark
    Timer1Timer(*ps);
    EXPECT_EQ(tr.SlopeGradient, fx(15));
    EXPECT_EQ(tr.TrainGradient.raw, 0);
    EXPECT_EQ(tr.ResistanceForce.raw, 0);
    // Moves on to the 60 m mark, since a second step on the 40 m mark would take no sample.
    tr.RemainingDistance = 6000;
    Timer1Timer(*ps);
    EXPECT_EQ(tr.TrainGradient, fx(15));
    EXPECT_EQ(tr.ResistanceForce.raw, 0); // the force of this step used the old average
    Timer1Timer(*ps);
    EXPECT_LT(tr.ResistanceForce.raw, 0);
}

TEST_F(StepsDrive, AcceleratesBrakesAndStopsConsistently) {
    TrainState& tr = ps->train;
    handle(0, 0);
    run(10);
    // Type 1 holds the cylinder until the reservoir has recharged to 367.5 kPa (about 31 s).
    EXPECT_EQ(tr.EffBrakeNotch, 0);
    EXPECT_EQ(tr.BCPress, fx(420));
    EXPECT_EQ(tr.Speed.raw, 0);
    // Together with the first 10 steps this makes 990 ticks, just past the roughly 920 that the
    // recharge needs.
    run(320);
    EXPECT_LT(tr.BCPress, fx(420));
    // Emptying from 420 kPa takes about 410 ticks at the three release rates; these steps give
    // 600.
    run(200);
    EXPECT_EQ(tr.BCPress.raw, 0);
    EXPECT_EQ(tr.Speed.raw, 0);

    handle(4, 0);
    run(600); // one minute of full power
    EXPECT_EQ(tr.EffPowerNotch, 4);
    EXPECT_GT(tr.Speed, fx(70));
    EXPECT_LT(tr.Speed, fx(110));
    const std::int32_t framesAtSpeed = tr.FrameIndex;
    EXPECT_GT(framesAtSpeed, 0);

    handle(0, -7);
    int steps = 0;
    // The step limit ends the loop if the train never stops; the checks below then fail.
    while (tr.Speed.raw != 0 && steps < 1000) {
        run(1);
        ++steps;
    }
    EXPECT_EQ(tr.Speed.raw, 0);
    // From about 90 km/h at close to 3.5 km/h/s the stop takes some 25 to 40 s.
    EXPECT_GT(steps, 200);
    EXPECT_LT(steps, 400);
    // A type 1 cylinder stops rising once it is within 10 kPa of its target, so 410 is the lower
    // bound.
    EXPECT_GE(tr.BCPress, fx(410)); // the deepest service aims at [EBPress]
    EXPECT_LE(tr.BCPress, fx(420));
    EXPECT_EQ(tr.AdhesionState, "Normal");

    // Position: at a film speed of 60 km/h a metre is 1.8 frames.
    const long double metres = -tr.RemainingDistance / 100;
    EXPECT_NEAR(tr.FrameIndex, metres * 1.8L, 5);
    const std::int32_t stoppedAt = tr.FrameIndex;
    run(50);
    EXPECT_EQ(tr.FrameIndex, stoppedAt);
    EXPECT_EQ(tr.Speed.raw, 0);
    // Filling the cylinder draws about 62 kPa from the main reservoir. That leaves it above 780,
    // where the compressor would start, so the loss remains visible.
    EXPECT_LT(tr.MRPress, fx(880));
}

} // namespace
} // namespace evo
