/*
 * Steps the cab's instruments by hand and compares the resulting picture model with worked values.
 * A test sets the train's state in ProgramState, calls meterStep, lampsStep or clockStep, and
 * reads needles, lamps, captions and images back from Form1Model. Some results build up over
 * calls, such as the line voltage and the sliding timetable card, so the number and order of steps
 * matter there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "common/ProgramState.h"
#include "presentation/Instruments.h"

namespace evo {
namespace {

// A cab with every needle at ZeroAngle 30 and 1.5 degrees per unit, and a timetable card.
struct Cab : ::testing::Test {
    ProgramState ps;
    void SetUp() override {
        ps.form1 = std::make_unique<Form1Model>();
        ps.form1->cabBuilt = true;
        for (Meter& m : ps.trainFile.Needles) {
            m.ZeroAngle = 30;
            m.DegPerUnit = 1.5L;
        }
        // With 8 here, notch -8 is the emergency position in the lamp cases.
        ps.trainFile.Brake = 8;
        ps.trainFile.Lose_elec = 5;
    }
    int angle(NeedleIndex i) const { return ps.form1->Needles[static_cast<std::size_t>(i)].angle; }
    bool lit(LampIndex i) const { return ps.form1->Lamps[static_cast<std::size_t>(i)].visible; }
};

TEST_F(Cab, SpeedNeedleAndDigitalSpeed) {
    struct Case {
        long double speed;
        int angle;
        const char* digits;
    };
    // 12.4 backwards: round(12.4 x 1.5 + 30) = 49; 1.0 x 1.5 + 30 = 31.5 rounds to even 32.
    const Case cases[] = {{0, 30, "0km/h"},      {-12.4L, 49, "-12km/h"}, {1, 32, "1km/h"},
                          {3, 34, "3km/h"},      {72.5L, 139, "72km/h"},  {159.9L, 270, "160km/h"},
                          {160, 270, "160km/h"}, {-200, 270, "-200km/h"}, {80, 150, "80km/h"}};
    // The needle takes the speed without its sign and stops at 160: -200 would give 330 degrees
    // but stays at 160 x 1.5 + 30 = 270. The digits keep the sign and have no such limit; 72.5
    // rounds to the even 72.
    for (const Case& c : cases) {
        ps.train.Speed = Fixed4::fromLD(c.speed);
        meterStep(ps);
        EXPECT_EQ(angle(Needle_Speed), c.angle) << "speed " << static_cast<double>(c.speed);
        EXPECT_EQ(ps.form1->digi_speed.caption, c.digits);
    }
}

TEST_F(Cab, PressureVoltageAndCurrentNeedles) {
    ps.train.BCGaugePress = Fixed4::fromInt(440);
    ps.train.ERPress = Fixed4::fromInt(490);
    ps.train.MRPress = Fixed4::fromInt(800);
    ps.train.SAPPress = Fixed4::fromLD(0.4L);
    meterStep(ps);
    // The same scale as for speed: 440 x 1.5 + 30 = 690.
    EXPECT_EQ(angle(Needle_BC), 690);
    EXPECT_EQ(angle(Needle_ER), 765);
    EXPECT_EQ(angle(Needle_MR), 1230);
    EXPECT_EQ(angle(Needle_SAP), 31); // 30.6
    EXPECT_EQ(angle(Needle_I), 30);
    EXPECT_EQ(angle(Needle_V), 31); // 0.5 V x 1.5 + 30 = 30.75

    // The voltmeter reaches 18.0 in 36 steps (3.6 s) and stays there.
    for (int i = 1; i < 36; ++i) {
        // The call above was the first step, so 35 more make 36, and 36 x 0.5 = 18.
        meterStep(ps);
    }
    EXPECT_EQ(ps.presentation.LineVoltage, Fixed4::fromInt(18));
    EXPECT_EQ(angle(Needle_V), 57);
    meterStep(ps);
    EXPECT_EQ(ps.presentation.LineVoltage, Fixed4::fromInt(18));
}

TEST_F(Cab, PilotLamps) {
    struct Case {
        const char* name;
        // Brake notches are negative. The brake field is where the handle stands, eff_brake the
        // notch in effect, and the two can differ for a while.
        int speed, eff_power, eff_brake, brake, hold, doors;
        bool power, gen, ele, air;
    };
    const Case cases[] = {
        {"hold at 60", 60, 0, 0, 0, 1, 0, false, true, false, false},
        {"emergency at speed", 60, 0, -8, -8, 0, 0, false, false, false, false},
        {"service brake at speed", 60, 0, -4, -4, 0, 0, false, true, true, true},
        {"service brake below Lose_elec", 5, 0, -4, -4, 0, 0, false, false, false, true},
        {"handle in emergency, notch not yet", 60, 0, -4, -8, 0, 0, false, true, false, true},
        {"power", 30, 3, 0, 0, 0, 0, true, false, true, false},
        {"power with doors open", 0, 3, 0, 0, 0, 1, false, false, false, false},
        {"released", 40, 0, 0, 0, 0, 0, false, false, false, false},
    };
    // Rows are best read against the plain service brake at 60: dropping to speed 5 puts out Gen
    // and Ele but leaves Air, while moving only the handle to -8 puts out Ele alone.
    for (const Case& c : cases) {
        // The cab is shared by the rows, so every input is written each time and nothing carries
        // over.
        ps.train.Speed = Fixed4::fromInt(c.speed);
        ps.train.EffPowerNotch = c.eff_power;
        ps.train.EffBrakeNotch = c.eff_brake;
        ps.train.BrakeNotch = c.brake;
        ps.train.HoldPosition = static_cast<std::uint8_t>(c.hold);
        ps.train.DoorsOpen = static_cast<std::uint8_t>(c.doors);
        lampsStep(ps);
        EXPECT_EQ(lit(Lamp_Power), c.power) << c.name;
        EXPECT_EQ(lit(Lamp_Gen), c.gen) << c.name;
        EXPECT_EQ(lit(Lamp_Ele), c.ele) << c.name;
        EXPECT_EQ(lit(Lamp_Air), c.air) << c.name;
    }
}

TEST_F(Cab, HiddenOtherImagesAppearAtTheFirstStep) {
    ps.form1->OtherImages.assign(7, Picture{});
    // The last of the seven is hidden, so a step that did not reach the end of the list would
    // fail.
    ps.form1->OtherImages[6].visible = false;
    lampsStep(ps);
    for (const Picture& p : ps.form1->OtherImages) {
        EXPECT_TRUE(p.visible);
    }
}

TEST_F(Cab, TimetableCardSlidesInAndOut) {
    Form1Model& f = *ps.form1;
    f.hasStaf = true;
    f.StafImage.place = {640, 0, 100, 200};
    f.StafImageB.place = {640, 0, 90, 200};
    ps.train.TimetableShown = 1;
    // The card starts at 640 and moves 30 a step until its right edge is at 640, so the last move
    // is cut short: 550 to 640 - 100 = 540. The repeated value shows that it then rests.
    const int in[] = {610, 580, 550, 540, 540};
    for (int left : in) {
        lampsStep(ps);
        EXPECT_EQ(f.StafImage.place.left, left);
    }
    EXPECT_EQ(f.StafImageB.place.left, 550); // each right-aligned by its own width
    ps.train.TimetableShown = 0;
    // The way back is also 30 a step, with 630 to 640 cut short.
    const int out[] = {570, 600, 630, 640, 640};
    for (int left : out) {
        lampsStep(ps);
        EXPECT_EQ(f.StafImage.place.left, left);
    }
    EXPECT_EQ(f.StafImageB.place.left, 640);
}

TEST_F(Cab, SpeedLimitBoardBlinksWhileWarning) {
    Picture& board = ps.form1->SpeedLimitImage;
    ps.lineSide.LimitWarning = 1;
    // Steps count from 1, hence the n - 1 below: shown up to step 4, dark from 5 to 9, back at 10.
    const bool shown[] = {true, true, true, true, false, false, false, false, false, true, true};
    for (int n = 1; n <= 11; ++n) {
        ps.train.StepCount = n;
        lampsStep(ps);
        EXPECT_EQ(board.visible, shown[n - 1]) << "step " << n;
    }
    ps.lineSide.LimitWarning = 0;
    // Hidden by hand first, to show that without a warning the step does not switch the board on
    // again.
    board.visible = false;
    ps.train.StepCount = 20;
    lampsStep(ps);
    EXPECT_FALSE(board.visible);
}

TEST_F(Cab, ClockLabelAndHands) {
    ps.trainFile.ClockX = 100;
    ps.trainFile.ClockY = 300;
    ps.trainFile.ClockHand = 20;
    struct Case {
        int ticks;
        const char* label;
        long double hour, minute, second; // exact angles of the hands, degrees
    };
    // There are 30 ticks a second, so 108000 an hour: 1530000 is 14 h 10 min, and the hour hand
    // stands at 14 x 30 + 10 x 0.5 = 425 degrees. Hours run on past 24. In the third case the 29
    // spare ticks change nothing, and the hour hand ignores the 9 seconds: 7 x 30 + 5 x 0.5 =
    // 212.5.
    const Case cases[] = {{1530000, "14:10:00", 425, 60, 0},
                          {2700000, "25:00:00", 750, 0, 0},
                          {7 * 108000 + 5 * 1800 + 9 * 30 + 29, "07:05:09", 212.5L, 30.9L, 54},
                          {0, "00:00:00", 0, 0, 0}};
    for (const Case& c : cases) {
        ps.train.ClockTicks = c.ticks;
        clockStep(ps);
        EXPECT_EQ(ps.form1->Label3.caption, c.label);
        const Picture& clock = ps.form1->clock;
        // The counts stay the same from case to case, so each step replaces the old drawing
        // instead of adding to it.
        ASSERT_EQ(clock.draws.size(), 1u);
        ASSERT_EQ(clock.lines.size(), 3u);
        const long double degrees[] = {c.hour, c.minute, c.second};
        // The hour hand is three fifths of ClockHand; the other two have its full length of 20.
        const long double lengths[] = {12, 20, 20};
        for (int i = 0; i < 3; ++i) {
            // Angles run clockwise from the top, so x takes the sine and y subtracts the cosine,
            // as y grows downwards. Each hand is drawn 0.05 radians, nearly 3 degrees, behind its
            // exact angle.
            const long double a = degrees[i] * std::numbers::pi_v<long double> / 180 - 0.05L;
            const Picture::Line& l = clock.lines[static_cast<std::size_t>(i)];
            EXPECT_EQ(l.x1, 25);
            EXPECT_EQ(l.y1, 25);
            EXPECT_EQ(l.x2, 25 + std::lround(lengths[i] * std::sin(a))) << c.label << " hand " << i;
            EXPECT_EQ(l.y2, 25 - std::lround(lengths[i] * std::cos(a))) << c.label << " hand " << i;
            EXPECT_EQ(l.width, 1);
        }
    }
    // 14:10:00: the hour hand just anticlockwise of 425 degrees (a little before five past).
    ps.train.ClockTicks = 1530000;
    clockStep(ps);
    EXPECT_EQ(ps.form1->clock.lines[0].x2, 25 + 11); // 12 x sin(425 deg - 0.05) = 10.6
    EXPECT_EQ(ps.form1->clock.lines[0].y2, 25 - 6);  // 12 x cos(...) = 5.5
}

TEST_F(Cab, NoAnalogueClockWithoutAPosition) {
    // A ClockX of 0 is enough to leave out the hands, even with ClockY set; the label is still
    // written.
    ps.trainFile.ClockX = 0;
    ps.trainFile.ClockY = 300;
    ps.train.ClockTicks = 1530000;
    clockStep(ps);
    EXPECT_EQ(ps.form1->Label3.caption, "14:10:00");
    EXPECT_TRUE(ps.form1->clock.lines.empty());
}

} // namespace
} // namespace evo
