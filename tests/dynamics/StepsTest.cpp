/*
 * Drives the periodic steps of the simulation directly on a ProgramState, without real timers:
 * MMTimer1Timer as the fast step, Timer1Timer as the slow one, and ebDeviceStep for the EB device
 * alone. A test fills in route, train file and train values, calls the step a known number of
 * times and reads the result back from the same state. The program's global operator new is
 * replaced by a counting one, which lets a test check that the fast step stays free of heap use.
 */
#include "dynamics/Steps.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

// Counts every allocation of this test program, so that a test can see a step allocate.
namespace {
// Relaxed order is enough, as the counter orders no other data; a test compares its value before
// and after a loop.
std::atomic<long> allocations{0};
}

// The default array form of new ends up here too, so vectors and strings are counted. malloc(0)
// may return null, which would look like a failure, so an empty request takes one byte.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Memory comes from malloc above, so it has to go back through free; the two replacements belong
// together.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form, which the compiler may choose when it knows the type; free needs no size.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace evo {
namespace {

Fixed4 kmh(long double v) {
    return Fixed4::fromLD(v);
}

// Frame advance over a few ticks: FrameIndex and FrameAccumulator after each tick.
TEST(FastStep, FrameAdvanceCarriesTheRemainder) {
    // Each tick adds the whole-number speed to the accumulator, and each full FilmSpeed in it
    // gives one frame. At 45 with film speed 60 the sums are 45, 90, 75 and 60, which leave 45,
    // 30, 15 and 0 and advance on the last three ticks. In reverse the magnitude accumulates and
    // the frame steps back: 20, 40, then 60 gives -1. A film speed of 0 is replaced by 1, so speed
    // 5 moves five frames per tick.
    struct Case {
        const char* name;
        long double speed;
        int film;
        std::vector<int> frames; // FrameIndex - 1000 after each tick
        std::vector<int> acc;
        int filmAfter;
    } cases[] = {
        {"at film speed", 60, 60, {1, 2, 3, 4}, {0, 0, 0, 0}, 60},
        {"three ticks of four", 45, 60, {0, 1, 2, 3}, {45, 30, 15, 0}, 60},
        {"below half a km/h", 0.4L, 60, {0, 0, 0}, {0, 0, 0}, 60},
        {"reversing", -20, 60, {0, 0, -1}, {20, 40, 0}, 60},
        {"film speed 0", 5, 0, {5, 10}, {0, 0}, 1},
        {"standing, film speed 0", 0, 0, {0, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        ProgramState ps;
        ps.route.FrameRate = 30;
        ps.train.FrameIndex = 1000;
        ps.train.FilmSpeed = c.film;
        ps.train.Speed = kmh(c.speed);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            MMTimer1Timer(ps);
            EXPECT_EQ(ps.train.FrameIndex - 1000, c.frames[i]) << c.name << " tick " << i;
            EXPECT_EQ(ps.train.FrameAccumulator, c.acc[i]) << c.name << " tick " << i;
            EXPECT_EQ(ps.train.DisplayFrame.load(), ps.train.FrameIndex) << c.name;
        }
        EXPECT_EQ(ps.train.FilmSpeed, c.filmAfter) << c.name;
        EXPECT_EQ(ps.train.ClockTicks, static_cast<int>(c.frames.size())) << c.name;
    }
}

// At 30 ticks a second 1 km/h covers 100000 / 3600 / 30 = 1 / 1.08 hundredths of a metre per tick.
// So 0.4 km/h still shortens the distance, although it is too slow to move a frame, and reversing
// at 20 lengthens it.
TEST(FastStep, RemainingDistanceFollowsTheExactSpeed) {
    struct Case {
        long double speed;
        long double perTick; // change of RemainingDistance per tick, 1/100 m
    } cases[] = {{0.4L, -0.4L / 1.08L}, {-20, 20 / 1.08L}, {60, -60 / 1.08L}, {0, 0}};
    for (const Case& c : cases) {
        ProgramState ps;
        ps.route.FrameRate = 30;
        ps.train.FilmSpeed = 60;
        ps.train.Speed = kmh(c.speed);
        ps.train.RemainingDistance = 1000;
        for (int i = 0; i < 3; ++i) {
            MMTimer1Timer(ps);
        }
        EXPECT_NEAR(static_cast<double>(ps.train.RemainingDistance),
                    static_cast<double>(1000 + 3 * c.perTick), 1e-9)
            << static_cast<double>(c.speed);
    }
}

// The interval is the integer quotient 30 / FrameRate: 15 gives every second tick, 10 every third.
// A rate of 31 gives quotient 0 and -5 a negative one; in these cases, as with rate 0, the
// preceding train stays where it is.
TEST(FastStep, PrecedingTrainAdvancesEveryThirtyDivFrameRateTicks) {
    struct Case {
        int frameRate;
        int after30;
    } cases[] = {{30, 30}, {15, 15}, {10, 10}, {1, 1}, {0, 0}, {31, 0}, {-5, 0}};
    for (const Case& c : cases) {
        ProgramState ps;
        ps.route.FrameRate = c.frameRate;
        ps.train.PrecedingTrainFrame = 500;
        for (int i = 0; i < 30; ++i) {
            MMTimer1Timer(ps);
        }
        EXPECT_EQ(ps.train.PrecedingTrainFrame - 500, c.after30) << c.frameRate;
    }
}

TEST(FastStep, AllocatesNothing) {
    ProgramState ps;
    ps.route.FrameRate = 15;
    ps.trainFile.BrakeType = 1;
    ps.trainFile.Brake = 9;
    ps.trainFile.EBPress = 440;
    ps.trainFile.BrakeUp = 50;
    ps.trainFile.BrakeDown = 50;
    ps.trainFile.BrakeDelay = 3;
    ps.train.MRPress = Fixed4::fromInt(880);
    ps.train.FilmSpeed = 60;
    ps.train.Speed = kmh(47.5L);
    ps.train.BrakeNotch = -4;
    // A pending brake change makes the delay count and the notch change happen inside the measured
    // loop.
    ps.train.BrakeChanged = 1;
    // Read only after the setup, so that allocations made by the state itself are left out.
    long before = allocations.load();
    for (int i = 0; i < 1000; ++i) {
        MMTimer1Timer(ps);
    }
    EXPECT_EQ(allocations.load(), before);
    // Shows that the train really moved, so the loop did not pass by doing nothing.
    EXPECT_GT(ps.train.FrameIndex, 0);
}

TEST(FastStep, AutoRunHoldsTheFilmSpeedWhateverTheBrake) {
    ProgramState ps;
    ps.route.FrameRate = 30;
    ps.train.FilmSpeed = 50;
    ps.train.AutoRun = 1;
    ps.train.Speed = kmh(12.3456L);
    ps.train.BrakeNotch = ps.train.EffBrakeNotch = -8;
    MMTimer1Timer(ps);
    EXPECT_EQ(ps.train.Speed, Fixed4::fromInt(50));
    // A second deviation, this time without a fraction, shows that the speed is set again on a
    // later tick and not just at the start.
    ps.train.Speed = kmh(40);
    MMTimer1Timer(ps);
    EXPECT_EQ(ps.train.Speed, Fixed4::fromInt(50));
}

// The EB device, one slow-step count at a time, with a real bell wave on its channel.
class EBDevice : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so ps goes before the channels and the host it
    // points to, and the folder goes last.
    testing::TempDir dir;
    TestHost host;
    SimulatedChannels channels;
    ProgramState ps;

    void SetUp() override {
        testing::writeWav(dir.path() / "bell.wav", 22050 * 10);
        ASSERT_TRUE(channels.load(3, (dir.path() / "bell.wav").string()));
        ps.host = &host;
        ps.channels = &channels;
        ps.form1 = std::make_unique<Form1Model>();
        ps.form1->cabBuilt = true;
        // Starts dark, so that a lit lamp can only come from the device.
        ps.form1->Lamps[Lamp_EB].visible = false;
        ps.trainFile.EB = 1;
        ps.trainFile.Sound_EBring = 3;
        ps.train.Speed = Fixed4::fromInt(2);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            ebDeviceStep(ps);
        }
    }
};

// The count must pass 600, not just reach it: step 600 is silent and step 601 rings. Fifty steps
// later, at 651, the brake is forced, the idle count starts over and both change flags are set.
TEST_F(EBDevice, RingsAfterSixtySecondsAndBrakesAfterSixtyFive) {
    steps(600);
    EXPECT_FALSE(channels.isPlaying(3));
    EXPECT_FALSE(ps.form1->Lamps[Lamp_EB].visible);
    steps(1); // 60.1 s
    EXPECT_TRUE(channels.isPlaying(3));
    EXPECT_TRUE(ps.form1->Lamps[Lamp_EB].visible);
    EXPECT_EQ(ps.train.ForcedEB, 0);
    steps(50); // 65.1 s
    EXPECT_EQ(ps.train.ForcedEB, 1);
    EXPECT_EQ(ps.train.EBIdleCount, 0);
    EXPECT_EQ(ps.train.PowerChanged, 1);
    EXPECT_EQ(ps.train.BrakeChanged, 1);
}

// The limit is strict and uses the unrounded speed: 1 does not count, while 1.0001, the next value
// Fixed4 can hold, does.
TEST_F(EBDevice, CountsOnlyAboveOneKmhForwardWithTheDeviceFitted) {
    struct Case {
        long double speed;
        int eb;
        int count;
    } cases[] = {{2, 1, 10}, {1, 1, 0}, {1.0001L, 1, 10}, {-5, 1, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        ps.train.EBIdleCount = 0;
        ps.train.Speed = kmh(c.speed);
        ps.trainFile.EB = c.eb;
        steps(10);
        EXPECT_EQ(ps.train.EBIdleCount, c.count) << static_cast<double>(c.speed) << " " << c.eb;
    }
}

TEST_F(EBDevice, AutoRunSwitchesTheDeviceOffForTheDrive) {
    ps.train.AutoRun = 1;
    steps(1);
    ps.train.AutoRun = 0;
    // More than the 651 steps that would force the brake, so a device that came back after AutoRun
    // would show here.
    steps(700);
    EXPECT_EQ(ps.trainFile.EB, 0);
    EXPECT_EQ(ps.train.EBIdleCount, 0);
    EXPECT_EQ(ps.train.ForcedEB, 0);
}

TEST(SlowStep, CaptionTakesTheLineNameOnce) {
    TestHost host;
    ProgramState ps;
    ps.host = &host;
    ps.form1 = std::make_unique<Form1Model>();
    ps.route.LineName = "Test \x83\x89\x83\x43\x83\x93"; // "ライン" in Shift-JIS
    Timer1Timer(ps);
    EXPECT_EQ(ps.form1->caption, "Test ライン");
    EXPECT_EQ(ps.train.StepCount, 1);
    // A foreign caption survives the second step only if the name is written on the first step
    // alone.
    ps.form1->caption = "Other";
    Timer1Timer(ps);
    EXPECT_EQ(ps.form1->caption, "Other");
}

} // namespace
} // namespace evo
