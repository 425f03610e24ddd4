/*
 * Drives the keyboard and wheel entry points against a complete program state and checks what each
 * input leaves behind: handle position, change flags, sounds, indicator pictures and captions,
 * signals, clock and place. Characters go through AsciiDown, virtual keys through keydowns and
 * wheel steps through WheelU and WheelD. The tests share the fixture's train, which starts in
 * emergency with one handle, 4 power and 8 brake positions and hold. Table-driven tests reuse one
 * program state, so each case must first set the fields that an earlier case may have changed.
 */
#include <climits>

#include "ControlsFixture.h"
#include "controls/Keyboard.h"

namespace evo::test {
namespace {

using KeyboardTest = ControlsFixture;

// One handle walk. Brake notches are negative, so a start of -2 is B2, and positions needs one
// entry per character of keys because the two lists are compared whole.
struct Walk {
    const char* name;
    int brakeType;
    int brake;
    int hold;
    int startBrakeNotch;
    const char* keys;
    std::vector<std::string> positions; // after each key
};

// One-handle walks; each key moves one position and the handle stops at its limits.
TEST_F(KeyboardTest, OneHandleWalks) {
    // The last brake position is emergency, so with 8 positions the step keys end at B7, and with
    // 3, on the automatic air brake, at B2. With hold fitted, H lies between N and B1.
    const Walk walks[] = {
        {"hold: B2 up to P2", 1, 8, 1, -2, "zzzzz", {"B1", "H", "N", "P1", "P2"}},
        {"hold: P2 down to B7 and no further",
         1,
         8,
         1,
         -2,
         "zzzzzaaaaaaaaaaaa",
         {"B1", "H", "N", "P1", "P2", "P1", "N", "H", "B1", "B2", "B3", "B4", "B5", "B6", "B7",
          "B7", "B7"}},
        {"hold: q from P2 gives EB", 1, 8, 1, 0, "zzq", {"P1", "P2", "EB"}},
        {"no hold: N to B1 and back", 1, 8, 0, 0, "aza", {"B1", "N", "B1"}},
        {"no hold: power stops at P4", 1, 8, 0, 0, "zzzzz", {"P1", "P2", "P3", "P4", "P4"}},
        {"numeric keys step too", 1, 8, 1, 0, "8822", {"P1", "P2", "P1", "N"}},
        {"automatic air brake: lap, apply, no further",
         0,
         3,
         0,
         0,
         "aaaz",
         {"B1", "B2", "B2", "B1"}},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        // This leaves the handle in emergency, so the start notch has to be set after it.
        setTrain(0, w.brakeType, 4, w.brake, w.hold);
        ps.train.BrakeNotch = w.startBrakeNotch;
        std::vector<std::string> got;
        for (const char* k = w.keys; *k; ++k) {
            // Cleared before each key so that the flags seen below come from this key alone. They
            // are expected even when the handle is at its limit and does not move.
            clearFlags();
            AsciiDown(ps, *k);
            EXPECT_EQ(ps.train.PowerChanged, 1) << *k;
            EXPECT_EQ(ps.train.BrakeChanged, 1) << *k;
            got.push_back(position());
        }
        EXPECT_EQ(got, w.positions);
    }
}

// Leaving hold for B1 blocks a further notch in the same step; when that step cannot apply
// at all (B1 is already the highest service notch) the block waits for the next brake-ward
// step, which then only clears it.
TEST_F(KeyboardTest, HoldLeftOutlivesAStepThatCannotApply) {
    // With 2 brake positions, -1 is the one service notch and -2 is emergency, so the key's step
    // has nowhere to go after B1.
    setTrain(0, 1, 4, 2, 1);
    ps.train.BrakeNotch = 0;
    ps.train.HoldPosition = 1;
    AsciiDown(ps, 'a');
    EXPECT_EQ(position(), "B1");
    EXPECT_EQ(ps.controls.HoldLeft, 1);
    // The wheel may enter emergency, so without the pending block this step would already reach
    // EB.
    WheelU(ps);
    EXPECT_EQ(position(), "B1");
    EXPECT_EQ(ps.controls.HoldLeft, 0);
    WheelU(ps);
    EXPECT_EQ(position(), "EB");
}

// The walk's labels come from the refresh that every key ends with.
TEST_F(KeyboardTest, HandleKeysRefreshTheIndicator) {
    ps.train.BrakeNotch = -2;
    // Hold shows Hold2Text on the label, while position() would call the same place H.
    const char* expected[] = {"B1", "HLD", "N"};
    for (const char* e : expected) {
        AsciiDown(ps, 'z');
        EXPECT_EQ(ps.form1->BrakeLabel.caption, e);
    }
    // From neutral the next step is a power notch, which is read from the other label.
    AsciiDown(ps, 'z');
    EXPECT_EQ(ps.form1->PowerLabel.caption, "P1");
}

// On this brake the release sound needs two things: the handle reaching notch 0 and pressure left
// in the cylinder. A raw value of 500000 is a pressure of 50.
TEST_F(KeyboardTest, ReleaseSoundOfTheAutomaticAirBrake) {
    struct Case {
        int startNotch;
        long bcRaw;
        bool sounds;
    } cases[] = {
        {-1, 0, false},      // to release with an empty cylinder
        {-1, 500000, true},  // to release with pressure
        {-2, 500000, false}, // apply to lap is not a release
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startNotch);
        SCOPED_TRACE(c.bcRaw);
        setTrain(0, 0, 4, 3, 0);
        // The second case leaves the sound playing, which would make the third one look as if it
        // had sounded.
        silence();
        ps.train.BrakeNotch = c.startNotch;
        ps.train.BCPress = Fixed4::fromRaw(c.bcRaw);
        AsciiDown(ps, 'z');
        EXPECT_EQ(playing(ChBr1), c.sounds);
    }
}

// Here a step from B3 to B2 already sounds, unlike on the automatic air brake, where the handle
// has to reach release.
TEST_F(KeyboardTest, ReleaseSoundOfElectroPneumaticBrakeGoesOnUndisturbed) {
    ps.train.BrakeNotch = -3;
    AsciiDown(ps, 'z');
    ASSERT_TRUE(playing(ChBr1));
    // Half of the one-second wave: the sound is still playing, and a restart would show as
    // position 0.
    channels.advance(0.5);
    AsciiDown(ps, 'z'); // "sound": a playing release sound is not restarted
    EXPECT_NEAR(channels.position(ChBr1), 0.5, 1e-6);
}

TEST_F(KeyboardTest, TwoHandleLevers) {
    // With two handles, "z" and "a" move the power lever, and "," and "." the brake lever. Each
    // lever marks its own change flag and leaves the other lever where it is.
    setTrain(1, 1, 4, 8, 0);
    ps.train.BrakeNotch = -3;
    clearFlags();
    AsciiDown(ps, 'z'); // power can be taken with the brake applied
    EXPECT_EQ(ps.train.PowerNotch, 1);
    EXPECT_EQ(ps.train.BrakeNotch, -3);
    EXPECT_EQ(ps.train.PowerChanged, 1);
    EXPECT_EQ(ps.train.BrakeChanged, 0);
    // Only the brake picture shows.
    EXPECT_TRUE(drawn(ps.form1->Lamp_P).empty());
    // Picture 7 is B3 here: 4 power notches plus 3 brake notches, with no hold picture between
    // them.
    EXPECT_EQ(drawn(ps.form1->Lamp_B), std::vector<int>{7});

    clearFlags();
    AsciiDown(ps, '.'); // applies without the power condition
    EXPECT_EQ(ps.train.BrakeNotch, -4);
    EXPECT_EQ(ps.train.PowerNotch, 1);
    EXPECT_EQ(ps.train.PowerChanged, 0);
    EXPECT_EQ(ps.train.BrakeChanged, 1);

    // Seven presses from -4 would give -11; the lever stays at -7, one short of emergency.
    keys("......."); // the brake lever stops at the highest service notch
    EXPECT_EQ(ps.train.BrakeNotch, -7);
    // More presses than there are notches: the power lever stops at 0 and does not run on into the
    // brake.
    keys("aaaaa");
    EXPECT_EQ(ps.train.PowerNotch, 0);
    keys("zzzzzz");
    EXPECT_EQ(ps.train.PowerNotch, 4);
    EXPECT_EQ(ps.train.BrakeNotch, -7);
    // "q" is a one-handle key.
    AsciiDown(ps, 'q');
    EXPECT_EQ(ps.train.BrakeNotch, -7);
    EXPECT_EQ(ps.train.PowerNotch, 4);
}

// The release key sounds even when the brake lever is already at 0, so the sound does not depend
// on a movement. For the automatic air brake the case also supplies cylinder pressure.
TEST_F(KeyboardTest, TwoHandleReleaseSoundsOnEveryPress) {
    setTrain(1, 1, 4, 8, 0);
    ps.train.BrakeNotch = 0;
    AsciiDown(ps, ',');
    EXPECT_EQ(ps.train.BrakeNotch, 0);
    EXPECT_TRUE(playing(ChBr1));

    setTrain(1, 0, 4, 3, 0);
    // The first half left the same channel playing, which would satisfy the last check by itself.
    silence();
    ps.train.BrakeNotch = 0;
    ps.train.BCPress = Fixed4::fromInt(100);
    AsciiDown(ps, ',');
    EXPECT_TRUE(playing(ChBr1));
}

// Hold is a stop of its own on the brake lever too, between N and B1 in both directions.
TEST_F(KeyboardTest, TwoHandleReleaseWithHold) {
    setTrain(1, 1, 4, 8, 1);
    ps.train.BrakeNotch = -1;
    AsciiDown(ps, ',');
    EXPECT_EQ(position(), "H");
    AsciiDown(ps, ',');
    EXPECT_EQ(position(), "N");
    AsciiDown(ps, '.');
    EXPECT_EQ(position(), "H");
    AsciiDown(ps, '.');
    EXPECT_EQ(position(), "B1");
}

// The "/" key goes straight to the last brake position, which "." does not reach. A second press
// leaves the playing sound alone.
TEST_F(KeyboardTest, TwoHandleEmergencySoundsOnce) {
    setTrain(1, 1, 4, 8, 0);
    ps.train.BrakeNotch = -2;
    AsciiDown(ps, '/');
    EXPECT_EQ(ps.train.BrakeNotch, -8);
    ASSERT_TRUE(playing(ChEB));
    channels.advance(0.5);
    // Clears the marks of the first press, so the checks below show that a press that moves
    // nothing still marks the brake.
    clearFlags();
    AsciiDown(ps, '/');
    EXPECT_NEAR(channels.position(ChEB), 0.5, 1e-6);
    EXPECT_EQ(ps.train.BrakeNotch, -8);
    // Every brake lever key marks the brake changed, and only the brake.
    EXPECT_EQ(ps.train.BrakeChanged, 1);
    EXPECT_EQ(ps.train.PowerChanged, 0);
}

// "5" sounds when there is a brake to release: a notch other than 0 on the electro-pneumatic
// train, cylinder pressure on the air brake. "0" sounds only on entering emergency, and "q"
// reaches the same notch without sound.
TEST_F(KeyboardTest, NeutralAndEmergencyKeys) {
    struct Case {
        const char* name;
        int brakeType;
        int brakeNotch;
        long bcRaw;
        char key;
        int channel;
        bool sounds;
        int expectedBrakeNotch;
    } cases[] = {
        {"5 from B3", 1, -3, 0, '5', ChBr2, true, 0},
        {"5 from N", 1, 0, 0, '5', ChBr2, false, 0},
        {"5, air brake, empty cylinder", 0, -2, 0, '5', ChBr2, false, 0},
        {"5, air brake, pressure", 0, -2, 10000, '5', ChBr2, true, 0},
        {"0 from B3", 1, -3, 0, '0', ChEB, true, -8},
        {"0 in EB", 1, -8, 0, '0', ChEB, false, -8},
        {"q is silent", 1, -3, 0, 'q', ChEB, false, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTrain(0, c.brakeType, 4, c.brakeType == 0 ? 3 : 8, 1);
        silence();
        // Replaces the emergency position that setTrain leaves; otherwise "0" would find the
        // handle already there and stay silent.
        ps.train.BrakeNotch = c.brakeNotch;
        ps.train.PowerNotch = 0;
        ps.train.HoldPosition = 0;
        ps.train.BCPress = Fixed4::fromRaw(c.bcRaw);
        const int expected =
            c.brakeType == 0 && c.expectedBrakeNotch == -8 ? -3 : c.expectedBrakeNotch;
        clearFlags();
        AsciiDown(ps, c.key);
        EXPECT_EQ(playing(c.channel), c.sounds);
        EXPECT_EQ(ps.train.BrakeNotch, expected);
        EXPECT_EQ(ps.train.PowerNotch, 0);
        EXPECT_EQ(ps.train.HoldPosition, 0);
        // Both flags are set even by "5" in neutral, where nothing moves.
        EXPECT_EQ(ps.train.PowerChanged, 1);
        EXPECT_EQ(ps.train.BrakeChanged, 1);
    }
}

// Eight wheel steps from neutral cover B1 to B7 and then emergency, without the emergency sound.
// The step keys "a" and "2" stop one position earlier.
TEST_F(KeyboardTest, WheelReachesEmergencyKeysDoNot) {
    setTrain(0, 1, 4, 8, 0);
    ps.train.BrakeNotch = 0;
    for (int i = 0; i < 8; ++i) {
        WheelU(ps);
    }
    EXPECT_EQ(ps.train.BrakeNotch, -8);
    EXPECT_FALSE(playing(ChEB));
    EXPECT_EQ(ps.form1->BrakeLabel.caption, "EB");
    // A ninth step must not go below -8, the last brake position.
    WheelU(ps);
    EXPECT_EQ(ps.train.BrakeNotch, -8);

    ps.train.BrakeNotch = 0;
    keys("aaaaaaaaaaaa");
    EXPECT_EQ(ps.train.BrakeNotch, -7);
    keys("222");
    EXPECT_EQ(ps.train.BrakeNotch, -7);

    WheelD(ps);
    EXPECT_EQ(ps.train.BrakeNotch, -6);
}

// Before the start a character key still clears the idle count, the ring sound and the lamp, but
// moves no handle. The wheel is not held back and also refreshes the indicator.
TEST_F(KeyboardTest, WheelWorksBeforeStartCharacterKeysOnlyResetTheDevice) {
    ps.train.WaitingForStart = 1;
    ps.train.BrakeNotch = -3;
    ps.train.EBIdleCount = 620;
    ps.form1->Lamps[Lamp_EB].visible = true;
    channels.play(ChEBring, false);

    AsciiDown(ps, 'z');
    EXPECT_EQ(ps.train.BrakeNotch, -3);
    EXPECT_EQ(ps.train.EBIdleCount, 0);
    EXPECT_FALSE(playing(ChEBring));
    EXPECT_FALSE(ps.form1->Lamps[Lamp_EB].visible);
    // The state says B3 by now, so a caption of EB shows that no refresh took place.
    EXPECT_EQ(ps.form1->BrakeLabel.caption, "EB"); // not refreshed either

    WheelD(ps);
    EXPECT_EQ(ps.train.BrakeNotch, -2);
    EXPECT_EQ(ps.form1->BrakeLabel.caption, "B2");
    WheelU(ps);
    EXPECT_EQ(ps.train.BrakeNotch, -3);
}

TEST_F(KeyboardTest, EveryCharacterResetsTheDevice) {
    // Includes characters that move nothing, such as "x" and "Z": the reset depends on a character
    // arriving, not on its having a function.
    for (char c : {'z', 'Z', 'x', '3', ' '}) {
        ps.train.EBIdleCount = 10;
        ps.form1->Lamps[Lamp_EB].visible = true;
        AsciiDown(ps, c);
        EXPECT_EQ(ps.train.EBIdleCount, 0) << c;
        EXPECT_FALSE(ps.form1->Lamps[Lamp_EB].visible) << c;
    }
    // Upper-case letters move nothing.
    ps.train.BrakeNotch = -3;
    keys("ZAQ");
    EXPECT_EQ(ps.train.BrakeNotch, -3);
}

// Each press of the key flips the swap, so the second one restores the usual directions. The
// letters "z" and "a" keep theirs throughout.
TEST_F(KeyboardTest, ScrollLockSwapsTwoAndEight) {
    ps.train.BrakeNotch = 0;
    keydowns(ps, VK_SCROLL, {});
    AsciiDown(ps, '8');
    // Swapped, "8" steps brake-ward, and the first position that way from neutral is hold.
    EXPECT_EQ(position(), "H");
    AsciiDown(ps, '2');
    EXPECT_EQ(position(), "N");
    AsciiDown(ps, 'z');
    EXPECT_EQ(position(), "P1");
    AsciiDown(ps, 'a');
    EXPECT_EQ(position(), "N");
    keydowns(ps, VK_SCROLL, {});
    AsciiDown(ps, '8');
    EXPECT_EQ(position(), "P1");
}

// The limit is a raw speed of 10000, or 1.0 km/h, inclusive and the same in both directions; 10100
// is 1.01 km/h and is refused.
TEST_F(KeyboardTest, ReverserOnlyAtOneKmhOrLess) {
    struct Case {
        long speedRaw;
        char key;
        int expected;
        const char* label;
    } cases[] = {
        {10000, 'b', -1, "REV"}, {10100, 'b', 1, "FWD"}, {-10000, 'n', 0, "NEU"},
        {-10100, 'n', 1, "FWD"}, {0, 'f', 1, "FWD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedRaw);
        ps.train.Reverser = 1;
        // Set by hand so that a refused key can be seen to leave the label as it was.
        ps.form1->Label1.caption = "FWD";
        ps.train.Speed = Fixed4::fromRaw(c.speedRaw);
        AsciiDown(ps, c.key);
        EXPECT_EQ(ps.train.Reverser, c.expected);
        EXPECT_EQ(ps.form1->Label1.caption, c.label);
    }
}

// Both conditions are needed: the handle in the last brake position, so that B7 is not enough, and
// a speed of at most 0.5 km/h. When either fails, the forced brakes, the sounds and the signal
// state all stay as they were.
TEST_F(KeyboardTest, ResetOnlyInEmergencyAtStandstill) {
    struct Case {
        const char* name;
        int brakeNotch;
        long speedRaw;
        bool resets;
    } cases[] = {
        {"B7 at standstill", -7, 0, false},
        {"EB at 0.5 km/h", -8, 5000, true},
        {"EB at 0.6 km/h", -8, 6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ps.train.BrakeNotch = c.brakeNotch;
        ps.train.Speed = Fixed4::fromRaw(c.speedRaw);
        ps.train.ForcedEB = 1;
        ps.train.ForcedBrake = 1;
        // The fields in order are alarm, confirmed, alarm count and rearm. A reset clears the
        // first three and sets the last.
        ps.signals = {1, 1, 40, 0};
        // Started again for each case, since a successful reset stops both.
        channels.play(ChAts1, true);
        channels.play(ChAts2, true);
        AsciiDown(ps, 'r');
        EXPECT_EQ(ps.train.ForcedEB, c.resets ? 0 : 1);
        EXPECT_EQ(ps.train.ForcedBrake, c.resets ? 0 : 1);
        EXPECT_EQ(playing(ChAts1), !c.resets);
        EXPECT_EQ(playing(ChAts2), !c.resets);
        EXPECT_EQ(ps.signals.ATSAlarm, c.resets ? 0 : 1);
        EXPECT_EQ(ps.signals.ATSConfirmed, c.resets ? 0 : 1);
        EXPECT_EQ(ps.signals.ATSAlarmCount, c.resets ? 0 : 40);
        EXPECT_EQ(ps.signals.ATSRearm, c.resets ? 1 : 0);
    }
}

TEST_F(KeyboardTest, ResetLeavesTheForcedPictureUntilTheNextMovement) {
    ps.train.ForcedEB = 1;
    AsciiDown(ps, 'x'); // any key refreshes: the forced picture shows
    // The forced picture is the last one in the list: 4 + 8 + 3 + 1 pictures make it index 15.
    const int forcedEB = ps.form1->NotchImageList.count() - 1;
    ASSERT_EQ(drawn(ps.form1->Lamp_B), std::vector<int>{forcedEB});
    AsciiDown(ps, 'r');
    EXPECT_EQ(ps.train.ForcedEB, 0);
    // The flag is already 0 here, so the picture drawn must not be taken as the state of the
    // forced brake.
    EXPECT_EQ(drawn(ps.form1->Lamp_B), std::vector<int>{forcedEB});
    AsciiDown(ps, 'z');
    // 4 power notches, 1 hold position and 7 brake notches give index 12.
    EXPECT_EQ(drawn(ps.form1->Lamp_B), std::vector<int>{12}); // B7
}

// Space confirms an alarm only with the brake applied and no emergency brake forced. It then swaps
// the alarm for the confirmed mark, sets rearm and zeroes the count. If a confirmation is still
// pending, both marks are cleared, but without rearm and with the count kept.
TEST_F(KeyboardTest, AtsConfirmation) {
    struct Case {
        const char* name;
        std::uint8_t alarm, confirmed;
        int brakeNotch;
        std::uint8_t forcedEB;
        std::uint8_t alarmAfter, confirmedAfter, rearmAfter;
    } cases[] = {
        {"alarm, braking", 1, 0, -2, 0, 0, 1, 1},
        {"alarm, brake released", 1, 0, 0, 0, 1, 0, 0},
        {"alarm, emergency brake forced", 1, 0, -2, 1, 1, 0, 0},
        {"confirmation not yet taken", 1, 1, -2, 0, 0, 0, 0},
        {"no alarm", 0, 0, -2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ps.signals = {c.alarm, c.confirmed, 30, 0};
        ps.train.BrakeNotch = c.brakeNotch;
        ps.train.ForcedEB = c.forcedEB;
        AsciiDown(ps, ' ');
        EXPECT_EQ(ps.signals.ATSAlarm, c.alarmAfter);
        EXPECT_EQ(ps.signals.ATSConfirmed, c.confirmedAfter);
        EXPECT_EQ(ps.signals.ATSRearm, c.rearmAfter);
        // The count goes back to 0 only together with rearm; otherwise it keeps its 30.
        EXPECT_EQ(ps.signals.ATSAlarmCount, c.rearmAfter ? 0 : 30);
    }
}

TEST_F(KeyboardTest, SpaceStopsTheConfirmationSoundOnlyAtStandstill) {
    // 5000 is 0.5 km/h and still counts as standstill; 6000 is 0.6 km/h and does not.
    for (long raw : {5000L, 6000L}) {
        channels.play(ChAts2, true);
        ps.train.Speed = Fixed4::fromRaw(raw);
        AsciiDown(ps, ' ');
        EXPECT_EQ(playing(ChAts2), raw == 6000) << raw;
    }
}

TEST_F(KeyboardTest, HornsAndDoors) {
    AsciiDown(ps, '3');
    EXPECT_TRUE(playing(ChHorn));
    EXPECT_FALSE(playing(ChHorn2));
    // Moves away from the start, so that a position of 0 after the next press proves a restart.
    // The release sound, by contrast, is left to play on.
    channels.advance(0.5);
    AsciiDown(ps, '3'); // a horn restarts
    EXPECT_NEAR(channels.position(ChHorn), 0.0, 1e-9);
    AsciiDown(ps, '6');
    EXPECT_TRUE(playing(ChHorn2));

    AsciiDown(ps, 'd');
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_TRUE(playing(ChDoorOpen));
    // "7" does the same door work as "d", so with the doors open it gives the close command.
    AsciiDown(ps, '7');
    EXPECT_EQ(ps.train.DoorCommandOpen, 0);
    EXPECT_TRUE(playing(ChDoorClose));
}

// AutoRun changes only when Shift is held alone: F1 sets it and F2 clears it. Ctrl, Alt or a mouse
// button held as well cancels that part, while the timetable or value display still toggles.
TEST_F(KeyboardTest, ShiftF1AndF2) {
    struct Case {
        const char* name;
        int vk;
        ShiftState shift;
        std::uint8_t autoRun;
        std::uint8_t timetable;
        bool values;
    } cases[] = {
        {"Shift+F1", VK_F1, {true}, 1, 1, false},
        {"Ctrl+Shift+F1", VK_F1, {true, true}, 0, 1, false},
        {"Shift+F1 with a mouse button", VK_F1, {true, false, false, true}, 0, 1, false},
        {"F1", VK_F1, {}, 0, 1, false},
        {"Shift+F2 clears", VK_F2, {true}, 0, 0, true},
        {"Alt+Shift+F2 keeps", VK_F2, {true, false, true}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts opposite to what the key would set, so that a case where nothing happens can be
        // told from one that acts.
        ps.train.AutoRun = c.vk == VK_F2 ? 1 : 0;
        // Both displays toggle, so each case has to start from hidden.
        ps.train.TimetableShown = 0;
        ps.presentation.valueDisplayVisible = false;
        keydowns(ps, c.vk, c.shift);
        EXPECT_EQ(ps.train.AutoRun, c.autoRun);
        EXPECT_EQ(ps.train.TimetableShown, c.timetable);
        EXPECT_EQ(ps.presentation.valueDisplayVisible, c.values);
    }
}

TEST_F(KeyboardTest, WindowKeysToggle) {
    keydowns(ps, VK_F3, {});
    EXPECT_TRUE(ps.presentation.helpVisible);
    keydowns(ps, VK_F3, {});
    EXPECT_FALSE(ps.presentation.helpVisible);
    keydowns(ps, VK_F2, {});
    keydowns(ps, VK_F1, {});
    // The second press hides the timetable again, while the value display, toggled once, stays on.
    keydowns(ps, VK_F1, {});
    EXPECT_TRUE(ps.presentation.valueDisplayVisible);
    EXPECT_EQ(ps.train.TimetableShown, 0);
}

// F11 takes off 10 km/h only above 10 km/h, so 100001 becomes 1 and the key never turns the train
// backwards. F12 adds 10 km/h while the speed is below 1000 km/h; the check comes before the
// addition, so 999.9999 becomes 1009.9999. The clock moves by 900, the place by 1000 or 100.
TEST_F(KeyboardTest, FunctionKeysMoveSpeedTimeAndPlace) {
    struct Case {
        const char* name;
        int vk;
        long speedRaw, speedAfter;
        int clockAfter, frameAfter;
    } cases[] = {
        {"F11 reversing", VK_F11, -200000, -200000, 5000, 3000},
        {"F11 at 10 km/h", VK_F11, 100000, 100000, 5000, 3000},
        {"F11 above 10 km/h", VK_F11, 100001, 1, 5000, 3000},
        {"F12 reversing", VK_F12, -200000, -100000, 5000, 3000},
        {"F12 below 1000 km/h", VK_F12, 9999999, 10099999, 5000, 3000},
        {"F12 at 1000 km/h", VK_F12, 10000000, 10000000, 5000, 3000},
        {"F10", VK_F10, 0, 0, 5900, 3000},
        {"F9", VK_F9, 0, 0, 4100, 3000},
        {"F8", VK_F8, 0, 0, 5000, 4000},
        {"F7", VK_F7, 0, 0, 5000, 2000},
        {"F6", VK_F6, 0, 0, 5000, 3100},
        {"F5", VK_F5, 0, 0, 5000, 2900},
        {"F4 does nothing", VK_F4, 0, 0, 5000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ps.train.Speed = Fixed4::fromRaw(c.speedRaw);
        // Clock and place are changed by the keys themselves, so both return to known values
        // before each case.
        ps.train.ClockTicks = 5000;
        ps.train.FrameIndex = 3000;
        keydowns(ps, c.vk, {});
        EXPECT_EQ(ps.train.Speed.raw, c.speedAfter);
        EXPECT_EQ(ps.train.ClockTicks, c.clockAfter);
        EXPECT_EQ(ps.train.FrameIndex, c.frameAfter);
    }
}

// A place below 0 is accepted, so code that uses FrameIndex cannot count on its being a valid
// index. At the ends of int the sum stops at the limit: INT_MAX - 10 plus 1000 gives INT_MAX.
TEST_F(KeyboardTest, FunctionKeysHaveNoBoundButNeverOverflow) {
    ps.train.FrameIndex = 50;
    keydowns(ps, VK_F5, {});
    EXPECT_EQ(ps.train.FrameIndex, -50);
    ps.train.FrameIndex = INT_MAX - 10;
    keydowns(ps, VK_F8, {});
    EXPECT_EQ(ps.train.FrameIndex, INT_MAX);
    ps.train.ClockTicks = INT_MIN + 10;
    keydowns(ps, VK_F9, {});
    EXPECT_EQ(ps.train.ClockTicks, INT_MIN);
}

// Virtual keys differ from characters in two ways: they act while the program waits for the start,
// and they leave the idle count running.
TEST_F(KeyboardTest, VirtualKeysIgnoreWaitingForStartAndKeepTheDevice) {
    ps.train.WaitingForStart = 1;
    ps.train.EBIdleCount = 10;
    keydowns(ps, VK_F6, {});
    EXPECT_EQ(ps.train.FrameIndex, 100);
    EXPECT_EQ(ps.train.EBIdleCount, 10);
}

} // namespace
} // namespace evo::test
