/*
 * Checks the rules that sound the alarm, force the brakes and light the lamps, from signals in
 * view or just passed. A test adds signals, sets speed and handle, steps the train to a frame and
 * compares flags, lamps, sounds and the notch indicator. To pass a signal, a test takes one step
 * with it in view and one just behind its end. ATS_Alert 0 warns on the approach to a stop signal,
 * ATS_Alert 1 watches a speed after passing one, and ATS_Type 2 brakes on the speed of the signal
 * in view. The territory tests switch between ATS_Type 0 and 2 by frame.
 */
#include "route/Protection.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/Keyboard.h"
#include "dynamics/Steps.h"
#include "gui/ImageFile.h"
#include "route/SignalFixture.h"

namespace evo {
namespace {

// prepare() follows both SetUp() and fresh(), so a case that calls fresh() begins at speed 40 and
// not waiting for a start, whatever the case before it left behind.
class ProtectionTest : public SignalFixture {
protected:
    void SetUp() override {
        SignalFixture::SetUp();
        prepare();
    }
    void prepare() {
        ps.train.WaitingForStart = 0;
        speed(40);
    }
    void fresh() {
        SignalFixture::fresh();
        prepare();
    }
    void press(char key) { AsciiDown(ps, key); }
    // A stop signal of `kind` in view from 100, passed at 200.
    void stopSignal(int kind) { addSignal(100, 200, kind, 2, AspectR); }
};

// A stop signal in view starts the alarm, and ATS_Time x 10 further steps without confirmation
// bring the emergency brake. With ATS_Time 0 both fall on step 1. A handle already at -8 gets no
// alarm, though ATSLimit still goes to 998.
TEST_F(ProtectionTest, UnconfirmedApproachAlarmBrakesAfterAtsTime) {
    struct Case {
        int atsTime;
        int handle;
        bool alarm;
    };
    for (const Case& c :
         {Case{1, 0, true}, Case{2, -3, true}, Case{0, 0, true}, Case{2, -8, false}}) {
        SCOPED_TRACE(::testing::Message() << "ATS_Time " << c.atsTime << ", handle " << c.handle);
        fresh();
        ps.trainFile.ATS_Time = c.atsTime;
        ps.train.BrakeNotch = c.handle;
        stopSignal(1);
        // Step 1 is the trigger; the emergency brake comes on step ATS_Time x 10 + 1.
        const int brakeStep = c.atsTime * 10 + 1;
        for (int n = 1; n <= brakeStep; ++n) {
            stepAt(100 + n);
            // Compared on each step, so a brake that comes too early fails as well as a late one.
            EXPECT_EQ(ps.train.ForcedEB, c.alarm && n == brakeStep ? 1 : 0) << "step " << n;
            if (n == 1) {
                EXPECT_EQ(ps.signals.ATSLimit, 998);
                EXPECT_EQ(ps.signals.ATSAlarm, c.alarm ? 1 : 0);
                EXPECT_EQ(channels.isPlaying(Ats1), c.alarm);
                EXPECT_EQ(litLamps(), c.alarm ? std::vector<int>{Lamp_Ats} : std::vector<int>{});
            }
        }
        if (!c.alarm) {
            continue;
        }
        EXPECT_TRUE(channels.looping(Ats1));
        EXPECT_EQ(notchPicture(), 11); // the indicator shows the forced emergency brake
        EXPECT_EQ(ps.signals.ATSAlarmCount, 0);
        EXPECT_TRUE(channels.isPlaying(Ats1)); // keeps sounding
        // The case with handle -3 is the telling one: at handle 0 the key is refused anyway,
        // because the train is not braking.
        press(' ');                            // too late once the emergency brake is on
        EXPECT_EQ(ps.signals.ATSAlarm, 1);
    }
}

// The space key counts only while the handle is in a braking position. ATS_Cnt 0 loops the
// confirmation sound, 1 plays it once.
TEST_F(ProtectionTest, ConfirmationWhileBrakingPlaysTheConfirmationSound) {
    for (int cnt : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "ATS_Cnt " << cnt);
        fresh();
        ps.trainFile.ATS_Cnt = cnt;
        stopSignal(1);
        stepAt(100);
        press(' '); // not braking: no confirmation
        EXPECT_EQ(ps.signals.ATSConfirmed, 0);
        ps.train.BrakeNotch = -2;
        press(' ');
        EXPECT_EQ(ps.signals.ATSConfirmed, 1);
        stepAt(101);
        EXPECT_FALSE(channels.isPlaying(Ats1));
        EXPECT_TRUE(channels.isPlaying(Ats2));
        EXPECT_EQ(channels.looping(Ats2), cnt == 0);
        EXPECT_EQ(litLamps(), std::vector<int>{});
        // These 98 steps go far beyond step 21, on which an unconfirmed alarm brakes at the
        // fixture's ATS_Time.
        for (int f = 102; f < 200; ++f) { // the confirmation holds until the signal is passed
            stepAt(f);
        }
        EXPECT_EQ(ps.train.ForcedEB, 0);
        EXPECT_EQ(ps.signals.ATSAlarm, 0);
    }
}

// The second press takes back ATSConfirmed but does not bring the alarm back, so the next step
// leaves neither the alarm nor the confirmation sound.
TEST_F(ProtectionTest, SecondSpaceBeforeTheStepCancelsTheConfirmation) {
    stopSignal(1);
    stepAt(100);
    ps.train.BrakeNotch = -1;
    press(' ');
    press(' ');
    stepAt(101);
    EXPECT_EQ(ps.signals.ATSAlarm, 0);
    EXPECT_EQ(ps.signals.ATSConfirmed, 0);
    EXPECT_FALSE(channels.isPlaying(Ats2));
}

// Passing a stop signal forces the emergency brake at once only after a confirmation. An
// unconfirmed alarm keeps its own timer, and a handle at -8 needs no forcing.
TEST_F(ProtectionTest, PassingAStopSignalUnderAlertZero) {
    struct Case {
        int kind;
        bool confirmed;
        int handleAtPass;
        bool emergencyAtPass;
    };
    const Case cases[] = {
        {1, true, -2, true},   // passed after confirming: at once
        {5, true, -2, true},   //
        {1, true, -8, false},  // handle in emergency at that step
        {1, false, -2, false}, // still sounding: the timer brakes later
        {0, true, -2, false},  // kind 0 at stop is no stop signal passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", confirmed " << c.confirmed
                                          << ", handle " << c.handleAtPass);
        fresh();
        stopSignal(c.kind);
        stepAt(150);
        ps.train.BrakeNotch = -2;
        if (c.confirmed) {
            press(' ');
        }
        stepAt(151);
        // Set after the step that takes up the confirmation, so that only the passing step sees
        // this handle position.
        ps.train.BrakeNotch = c.handleAtPass;
        stepAt(201);
        EXPECT_EQ(ps.train.ForcedEB, c.emergencyAtPass ? 1 : 0);
        if (!c.confirmed) {
            // The steps at 150, 151 and 201 were numbers 1 to 3. The loop checks first and then
            // steps, so its 18 steps end at number 21 = 2 x 10 + 1, and the brake is expected
            // right after it.
            for (int n = 3; n <= 20; ++n) {
                EXPECT_EQ(ps.train.ForcedEB, 0) << "step " << n;
                stepAt(200 + n);
            }
            EXPECT_EQ(ps.train.ForcedEB, 1);
        }
        // 28 further steps outlast the 21 that an alarm needs, so a late brake would show up here.
        if (c.kind == 0) {
            EXPECT_EQ(ps.signals.ATSLimit, 999);
            for (int f = 202; f < 230; ++f) {
                stepAt(f);
            }
            EXPECT_EQ(ps.train.ForcedEB, 0);
        }
    }
}

// Passing the stop signal sets a limit of 0, and the alarm comes above the limit plus 5: at 5 the
// train may run on, at 5.0001 it may not. The emergency brake falls in the same step as the
// excess, without the ATS_Time delay.
TEST_F(ProtectionTest, AlertOneAfterAStopSignalBrakesAboveFiveKmh) {
    ps.trainFile.ATS_Alert = 1;
    stopSignal(1);
    addSignal(300, 400, 1, 2, AspectG);
    stepAt(150);
    EXPECT_EQ(ps.signals.ATSAlarm, 0); // no approach alarm under alert 1
    speed(5);
    stepAt(201);
    EXPECT_EQ(ps.signals.ATSLimit, 0);
    for (int f = 202; f < 260; ++f) {
        stepAt(f);
    }
    EXPECT_EQ(ps.train.ForcedEB, 0);
    speed(5.0001L);
    stepAt(260);
    EXPECT_EQ(ps.train.ForcedEB, 1);
    EXPECT_TRUE(channels.isPlaying(Ats1));

    // Passing another signal lifts the restriction.
    fresh();
    ps.trainFile.ATS_Alert = 1;
    stopSignal(1);
    addSignal(300, 400, 1, 2, AspectG);
    // 4 stays below 0 + 5; a higher speed would bring the emergency brake before the second signal
    // is reached.
    speed(4);
    stepAt(150);
    stepAt(201);
    stepAt(350);
    stepAt(401);
    EXPECT_EQ(ps.signals.ATSLimit, 999);
    // 90 is far above the old bound, so a quiet step proves that the limit is gone.
    speed(90);
    stepAt(402);
    EXPECT_EQ(ps.signals.ATSAlarm, 0);
    EXPECT_EQ(ps.train.ForcedEB, 0);
}

// A restriction outlives its signal: the 45 of the first one stays in force past the kind 0 signal
// and ends at the code 5 one. The alarm needs more than 45 + 5, so 50 is quiet and 50.0001 is not.
TEST_F(ProtectionTest, AlertOneSpeedRestrictionLampsAndAlarm) {
    ps.trainFile.ATS_Alert = 1;
    addSignal(100, 200, 1, 2, AspectY);  // code 4: [Speed_Y] 45
    addSignal(300, 400, 0, 2, AspectG);  // code 2 (kind 0): leaves the restriction
    addSignal(500, 600, 1, 2, AspectG);  // code 5: lifts it
    addSignal(700, 800, 3, 2, AspectYG); // code 11: [Speed_YG] 65
    speed(50);
    stepAt(150);
    stepAt(201);
    EXPECT_EQ(ps.signals.ATSLimit, 45);
    EXPECT_EQ(litLamps(), std::vector<int>{Lamp_Y});
    EXPECT_EQ(ps.signals.ATSAlarm, 0); // 50 is not above 45 + 5
    stepAt(350);
    stepAt(401);
    EXPECT_EQ(ps.signals.ATSLimit, 45);
    speed(50.0001L);
    stepAt(420); // beyond the passing window, which clears ATSRearm
    EXPECT_EQ(ps.signals.ATSAlarm, 1);
    // The alarm lamp takes the place of the Y lamp; the two are not lit together.
    EXPECT_EQ(litLamps(), std::vector<int>{Lamp_Ats});

    // Confirmed while braking: the Y lamp comes back with the confirmation.
    ps.train.BrakeNotch = -3;
    press(' ');
    stepAt(421);
    EXPECT_EQ(litLamps(), std::vector<int>{Lamp_Y});
    EXPECT_EQ(ps.signals.ATSAlarm, 0);
    stepAt(550);
    stepAt(601);
    EXPECT_EQ(ps.signals.ATSLimit, 999);
    EXPECT_EQ(litLamps(), std::vector<int>{});
    EXPECT_EQ(ps.signals.ATSRearm, 0);
    stepAt(750);
    // The speed is still 50.0001, below 65 + 5 = 70, so the YG lamp lights without an alarm.
    stepAt(801);
    EXPECT_EQ(litLamps(), std::vector<int>{Lamp_YG});
}

// 40 is above 25 + 5 = 30, so passing raises the alarm at once. The confirmation lasts a single
// step: relighting the YY lamp sets ATSRearm back to 0, and since the speed has not dropped, the
// alarm returns one step later.
TEST_F(ProtectionTest, AlertOneYyConfirmationIsTakenBackByTheLampRule) {
    ps.trainFile.ATS_Alert = 1;
    addSignal(100, 200, 4, 2, AspectYY); // code 14: [Speed_YY] 25
    speed(40);
    stepAt(150);
    stepAt(201); // passed, lamp lit and alarm in the same step
    EXPECT_EQ(ps.signals.ATSAlarm, 1);
    EXPECT_EQ(litLamps(), std::vector<int>{Lamp_Ats});
    stepAt(215); // beyond the passing window, which clears ATSRearm
    ps.train.BrakeNotch = -2;
    press(' ');
    EXPECT_EQ(ps.signals.ATSRearm, 1);
    stepAt(216);
    EXPECT_EQ(litLamps(), std::vector<int>{Lamp_YY}); // the lamp rule, not the confirmation
    EXPECT_EQ(ps.signals.ATSRearm, 0);
    EXPECT_EQ(ps.signals.ATSAlarm, 0);
    stepAt(217);
    EXPECT_EQ(ps.signals.ATSAlarm, 1);
}

TEST_F(ProtectionTest, AtcForcedBrakeAboveTheSpeedOfTheSignalInView) {
    ps.trainFile.ATS_Type = 2;
    // Each case rewrites this one signal through the reference and keeps the rest of the state, so
    // a brake set by one case has to be released by the next.
    SignalData& s = addSignal(100, 200, 0, 2);
    struct Case {
        int kind, raw;
        long double kmh;
        bool brake;
    };
    const Case cases[] = {
        {4, AspectYY, 25, false},  {4, AspectYY, 25.0001L, true},
        {2, AspectY, 45, false},   {2, AspectY, 45.0001L, true},
        {5, AspectYG, 65, false},  {5, AspectYG, 65.5L, true},
        {1, AspectG, 100, false},  {1, AspectG, 100.0001L, true},
        {0, AspectYY, 100, false}, // code 1: only [Speed_G]
        {1, AspectR, 0, true},     // stop: held at a standstill
        {1, AspectR, -1, false},   // running backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", aspect " << c.raw << ", "
                                          << static_cast<double>(c.kmh) << " km/h");
        s.Kind = c.kind;
        s.FixedAspect = c.raw;
        speed(c.kmh);
        // Cleared so that the flags and the notch picture read below come from this step alone.
        ps.train.BrakeChanged = ps.train.PowerChanged = 0;
        ps.form1->Lamp_B.clear();
        // Taken before the step, while ForcedBrake still holds the last case's result. A release
        // must raise the change flags just as braking does, for example when 65 at YG follows
        // 45.0001 at Y.
        const bool changes = c.brake != (ps.train.ForcedBrake == 1);
        stepAt(150);
        EXPECT_EQ(ps.train.ForcedBrake, c.brake ? 1 : 0);
        EXPECT_EQ(ps.signals.ATCBraking, c.brake ? 1 : 0);
        EXPECT_EQ(ps.train.BrakeChanged, changes || c.brake ? 1 : 0);
        EXPECT_EQ(ps.train.PowerChanged, changes || c.brake ? 1 : 0);
        if (c.brake) {
            EXPECT_EQ(notchPicture(), 10); // the ATC braking picture
        }
    }
    // No signal in view: only [Speed_G].
    stepAt(250);
    speed(100.0001L);
    stepAt(251);
    EXPECT_EQ(ps.train.ForcedBrake, 1);
}

// At a standstill the brake has to stay on in each step with the stop signal in view, and it ends
// only once the signal is behind the train.
TEST_F(ProtectionTest, AtcStopHoldsAtStandstillUntilPassedAndSparesTheHighHandle) {
    ps.trainFile.ATS_Type = 2;
    stopSignal(1);
    speed(0);
    for (int f = 150; f < 200; ++f) {
        stepAt(f);
        ASSERT_EQ(ps.train.ForcedBrake, 1) << "frame " << f;
    }
    stepAt(201);
    EXPECT_EQ(ps.train.ForcedBrake, 0);

    // With the handle at the highest service position or in emergency no flag is set; a flag
    // set earlier is released once within the limit.
    for (int handle : {-7, -8}) {
        ps.train.BrakeNotch = handle;
        stepAt(150);
        EXPECT_EQ(ps.train.ForcedBrake, 0) << "handle " << handle;
        // Goes past the signal, so that the next handle position meets it anew.
        stepAt(201);
    }
    // Sets the flag with the handle at 0. Moving to -7 does not drop it while the stop signal is
    // in view; the step behind the signal does.
    ps.train.BrakeNotch = 0;
    stepAt(150);
    EXPECT_EQ(ps.train.ForcedBrake, 1);
    ps.train.BrakeNotch = -7;
    stepAt(151);
    EXPECT_EQ(ps.train.ForcedBrake, 1);
    stepAt(201);
    EXPECT_EQ(ps.train.ForcedBrake, 0);
    EXPECT_EQ(ps.signals.ATCBraking, 0);
}

// Uses a train prefix that the territory rule reacts to. The two board images are 30 and 40 wide,
// so the width tells which file was loaded.
class AtcTerritoryTest : public ProtectionTest {
protected:
    void SetUp() override {
        ProtectionTest::SetUp();
        ps.train.TrainPrefix = "789";
        std::filesystem::create_directories(dir.path() / "image");
        // A failed ASSERT in SetUp() keeps the test body from running, so no test goes on without
        // its image files.
        ASSERT_TRUE(saveImageFile((dir.path() / "image/789_atc.bmp").string(), Image(30, 20)));
        ASSERT_TRUE(saveImageFile((dir.path() / "image/789_ats.bmp").string(), Image(40, 21)));
        ps.form1->OtherImages.assign(6, Picture{});
        // 9 occurs in neither set of values that the switch writes (2.4 and 72, or 2.1 and 53), so
        // it shows whether a switch took place.
        ps.trainFile.PowerRate1 = Fixed4::fromInt(9);
        ps.trainFile.V1 = 9;
    }
    // Calls the display step directly, so the frame number is the only input that moves between
    // calls.
    void territoryStep(int frame) {
        ps.train.FrameIndex = frame;
        protectionDisplayStep(ps);
    }
    const Picture& board() const { return ps.form1->OtherImages[5]; }
};

// Frame 49000 belongs to neither side: reached from below it leaves type 0, and on the way back it
// triggers no reload. The switch comes at 49001 and the return at 48999.
TEST_F(AtcTerritoryTest, Train789SwitchesToAtcBeyondItsFixedPointAndBack) {
    struct Case {
        int frame;
        int type;
    };
    for (const Case& c : {Case{48999, 0}, Case{49000, 0}, Case{49001, 2}}) {
        territoryStep(c.frame);
        EXPECT_EQ(ps.trainFile.ATS_Type, c.type) << "frame " << c.frame;
    }
    const TrainFile& tf = ps.trainFile;
    EXPECT_EQ(tf.PowerRate1, Fixed4::fromLD(2.4L));
    EXPECT_EQ(tf.PowerRate2, Fixed4::fromLD(2.4L));
    EXPECT_EQ(tf.PowerRate3, Fixed4::fromLD(0.995L));
    EXPECT_EQ(tf.V1, 72);
    EXPECT_EQ(tf.V2, 120);
    EXPECT_EQ(ps.route.Speed_G, 140);
    EXPECT_EQ(board().image.width, 30);
    EXPECT_EQ(board().place.left, 109);
    EXPECT_EQ(board().place.top, 262);

    // Only once: further steps in the territory load nothing.
    ps.form1->OtherImages[5].image = Image{};
    ps.route.Speed_G = 120;
    territoryStep(60000);
    territoryStep(49000);
    EXPECT_EQ(board().image.width, 0);
    EXPECT_EQ(ps.route.Speed_G, 120);

    // Lit by hand, to show that the return puts the signal lamps out.
    ps.form1->Lamps[Lamp_G].visible = true;
    ps.form1->Lamps[Lamp_R].visible = true;
    territoryStep(48999);
    EXPECT_EQ(tf.ATS_Type, 0);
    EXPECT_EQ(tf.PowerRate1, Fixed4::fromLD(2.1L));
    EXPECT_EQ(tf.PowerRate2, Fixed4::fromLD(2.1L));
    EXPECT_EQ(tf.PowerRate3, Fixed4::fromLD(0.98L));
    EXPECT_EQ(tf.V1, 53);
    EXPECT_EQ(tf.V2, 82);
    EXPECT_EQ(ps.route.Speed_G, 100);
    EXPECT_EQ(litLamps(), std::vector<int>{});
    EXPECT_EQ(board().image.width, 40);
    EXPECT_EQ(board().place.left, 90);
    EXPECT_EQ(board().place.top, 262);
}

// Another prefix changes nothing at the same frame. For 789 the type must switch even when the
// board has no entry in the list, or when there is no window and no host.
TEST_F(AtcTerritoryTest, OtherTrainsAndSmallCabsAreSafe) {
    ps.train.TrainPrefix = "701";
    territoryStep(50000);
    EXPECT_EQ(ps.trainFile.ATS_Type, 0);
    EXPECT_EQ(ps.trainFile.V1, 9);

    ps.train.TrainPrefix = "789";
    ps.form1->OtherImages.resize(5); // no sixth [Others] picture
    territoryStep(50000);
    EXPECT_EQ(ps.trainFile.ATS_Type, 2);
    ps.form1.reset();
    ps.host = nullptr;
    territoryStep(100);
    EXPECT_EQ(ps.trainFile.ATS_Type, 0);
}

// Through the real slow step: a stop signal in view and no confirmation brake the train.
TEST_F(ProtectionTest, SlowStepAlarmsAndBrakes) {
    // ATS_Time 1 puts the brake on step 1 x 10 + 1 = 11, which is the call after the loop.
    ps.trainFile.ATS_Time = 1;
    stopSignal(1);
    ps.train.FrameIndex = 150;
    // Keeps the train at 150 with the signal in view, and shows that the approach alarm does not
    // need a moving train.
    speed(0);
    for (int n = 1; n <= 10; ++n) {
        Timer1Timer(ps);
        ASSERT_EQ(ps.signals.ATSAlarm, 1) << "step " << n;
        ASSERT_EQ(ps.train.ForcedEB, 0) << "step " << n;
    }
    Timer1Timer(ps);
    EXPECT_EQ(ps.train.ForcedEB, 1);
    press('r'); // the handle is not in emergency: no reset
    EXPECT_EQ(ps.train.ForcedEB, 1);
}

} // namespace
} // namespace evo
