/*
 * Checks how the route's signals get their aspects and how the driver sees them. A test fills the
 * signal list through the fixture, places the own and the preceding train, sets the clock and runs
 * the signal passes. The first pass alone settles the aspects, while a whole step also yields the
 * display code of the signal in view and shows it on the board or the cab lamps. Code, board and
 * speed limit carry over from step to step, so the order of the frames within a test is part of
 * what it checks.
 */
#include "route/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "route/SignalFixture.h"

namespace evo {
namespace {

class SignalsTest : public SignalFixture {};

// Aspects are numbered R 0, YY 1, Y 2, YG 3, G 4. A preceding train strictly between two signals
// sets the one it passed last to R, and the signals before that step up to G one by one.
TEST_F(SignalsTest, PrecedingTrainSetsRThenYyYYgGBehindIt) {
    for (int p = 100; p <= 700; p += 100) {
        addSignal(p - 50, p);
    }
    struct Case {
        int preceding;
        std::array<int, 7> aspects;
    };
    // With the preceding train at 650 the last signal it passed is the one at 600, index 5: it
    // gets 0, indexes 4, 3 and 2 get 1, 2 and 3, and the rest keep 4.
    const Case cases[] = {
        {50, {4, 4, 4, 4, 4, 4, 4}},  // before the first signal
        {150, {0, 4, 4, 4, 4, 4, 4}}, // only the first signal changes
        {350, {2, 1, 0, 4, 4, 4, 4}}, // fewer than four signals behind
        {650, {4, 4, 3, 2, 1, 0, 4}}, // the full row
        {200, {4, 4, 4, 4, 4, 4, 4}}, // on a signal: no section occupied
        {700, {4, 4, 4, 4, 4, 4, 4}}, {750, {4, 4, 4, 4, 4, 4, 4}}, // beyond the last signal
    };
    ps.train.FrameIndex = 0; // no signal in view
    // The signals are not rebuilt between cases, so the pass has to reset old aspects itself: the
    // case at 200 must show G everywhere although the case at 650 has just left a full row.
    for (const Case& c : cases) {
        ps.train.PrecedingTrainFrame = c.preceding;
        signalFirstPassStep(ps);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(ps.route.Signals[i].Aspect, c.aspects[static_cast<std::size_t>(i)])
                << "preceding train at " << c.preceding << ", signal " << i;
        }
    }
}

TEST_F(SignalsTest, FixedAspectsUntilTheirTimeOrForever) {
    addSignal(50, 100, 1, 1, AspectR); // fixed until tick 1000, then the preceding train
    ps.route.Signals[0].FixedUntil = 1000;
    addSignal(150, 200, 1, 2, AspectY); // always fixed
    addSignal(250, 300, 1, 0, AspectR); // Control 0 ignores FixedAspect
    // By this train alone signal 1 would show R and signal 0 YY. Both differ from the fixed
    // aspects given above, so each expected value tells whether it came from the fixed aspect or
    // from the train.
    ps.train.PrecedingTrainFrame = 250; // occupies the section behind signal 1
    struct Case {
        int clock;
        std::array<int, 3> aspects;
    };
    // FixedUntil is exclusive: at tick 999 signal 0 still shows its fixed R, at tick 1000 it
    // already follows the train and shows YY.
    const Case cases[] = {
        {999, {AspectR, AspectY, AspectG}},
        {1000, {AspectYY, AspectY, AspectG}},
        {5000, {AspectYY, AspectY, AspectG}},
    };
    for (const Case& c : cases) {
        ps.train.ClockTicks = c.clock;
        signalFirstPassStep(ps);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ps.route.Signals[i].Aspect, c.aspects[static_cast<std::size_t>(i)])
                << "clock " << c.clock << ", signal " << i;
        }
    }
}

TEST_F(SignalsTest, DisplayCodeByKindAndAspectIsMappedOncePerStep) {
    // Rows are the kind, columns the raw aspect: kind 3 with aspect 3 (YG) gives code 11.
    constexpr std::array<std::array<int, 5>, 6> codes{{
        {0, 1, 1, 1, 2},
        {3, 3, 4, 4, 5},
        {6, 6, 7, 7, 8},
        {9, 9, 10, 11, 12},
        {13, 14, 15, 15, 16},
        {17, 18, 19, 20, 21},
    }};
    // The reference points into the route's list, so changing Kind and FixedAspect below changes
    // the signal that the next step reads.
    SignalData& s = addSignal(100, 200, 0, 2);
    for (int kind = 0; kind < 6; ++kind) {
        for (int raw = 0; raw < 5; ++raw) {
            s.Kind = kind;
            s.FixedAspect = raw;
            const int code = codes[static_cast<std::size_t>(kind)][static_cast<std::size_t>(raw)];
            // Both frames are in view. A code fed through the table again would come out
            // different: kind 0 with aspect 4 gives 2, and 2 taken as an aspect would give 1.
            for (int frame : {150, 151}) { // a second step must not map the code again
                stepAt(frame);
                EXPECT_EQ(ps.train.SignalCode, code) << "kind " << kind << ", aspect " << raw;
                EXPECT_EQ(boardPicture(), code) << "kind " << kind << ", aspect " << raw;
            }
        }
    }
    // Outside the table the raw aspect is the code; a code without a picture leaves the board
    // blank.
    struct Odd {
        int kind, raw, code;
    };
    // Kinds 6 and -1 miss the rows, aspects 7, -3 and 30 miss the columns. Codes -3 and 30 also
    // have no picture among the 22, and since the board held one in the case before, they show
    // that the old picture is removed.
    for (const Odd& o :
         {Odd{6, 2, 2}, Odd{-1, 3, 3}, Odd{1, 7, 7}, Odd{2, -3, -3}, Odd{1, 30, 30}}) {
        s.Kind = o.kind;
        s.FixedAspect = o.raw;
        stepAt(150);
        EXPECT_EQ(ps.train.SignalCode, o.code) << "kind " << o.kind << ", aspect " << o.raw;
        EXPECT_EQ(ps.signals.ShownSignalCode, o.code);
        if (o.code >= 0 && o.code < 22) {
            EXPECT_EQ(boardPicture(), o.code);
        } else {
            EXPECT_EQ(boardPicture(), std::nullopt) << "code " << o.code;
        }
    }
}

// A signal is in view from VisibleFrom up to the frame before Position, and counts as passed for
// the nine frames after it, here 201 to 209. Code 999 stands for no signal. At 200 the code is
// simply the one left by frame 199, so the cases must run in this order.
TEST_F(SignalsTest, AtsBoardShowsPictureAndNameFromViewUntilPassed) {
    addSignal(100, 200, 4, 2, AspectYY, "\x8f\x6f\x94\xad"); // Shift-JIS name, code 14
    Form1Model& f = *ps.form1;
    // Hidden beforehand so that the check after the loop proves that the step itself shows the
    // label.
    f.SignalLabel.visible = false;
    struct Case {
        int frame;
        int code;
        std::optional<int> picture;
        const char* caption;
    };
    const Case cases[] = {
        {99, 999, std::nullopt, ""},  // not yet in view
        {100, 14, 14, "出発"},        // first frame in view
        {199, 14, 14, "出発"},        // last frame in view
        {200, 14, 14, "出発"},        // at the signal: neither in view nor passed
        {201, 999, std::nullopt, ""}, // passed
        {209, 999, std::nullopt, ""}, {210, 999, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        stepAt(c.frame);
        EXPECT_EQ(ps.train.SignalCode, c.code) << "frame " << c.frame;
        EXPECT_EQ(ps.signals.ShownSignalCode, c.code) << "frame " << c.frame;
        EXPECT_EQ(boardPicture(), c.picture) << "frame " << c.frame;
        EXPECT_EQ(f.SignalLabel.caption, c.caption) << "frame " << c.frame;
    }
    EXPECT_TRUE(f.SignalLabel.visible);

    // The board is drawn again only when the code changes.
    stepAt(150);
    // Wiping the picture by hand makes a redraw visible: the board stays blank while the code is
    // still 14 and is filled again once the aspect G turns it into 16.
    f.SignalImage.clear();
    stepAt(151);
    EXPECT_EQ(boardPicture(), std::nullopt);
    ps.route.Signals[0].FixedAspect = AspectG;
    stepAt(152);
    EXPECT_EQ(boardPicture(), 16);
}

// Under ATC the code lights a lamp in the cab and the board stays blank. Neighbouring cases have
// different codes, so each step is a change and must sound the channel once, without looping.
TEST_F(SignalsTest, AtcLightsOneCabLampPerCodeGroupAndSoundsOnEveryChange) {
    ps.trainFile.ATS_Type = 2;
    SignalData& s = addSignal(100, 200, 0, 2, AspectR, "\x8f\x6f\x94\xad");
    struct Case {
        int kind, raw, code;
        std::vector<int> lamps;
    };
    const std::vector<Case> cases = {
        {4, AspectYY, 14, {Lamp_YY}}, {1, AspectR, 3, {Lamp_R}},
        {3, AspectYG, 11, {Lamp_YG}}, {2, AspectY, 7, {Lamp_Y}},
        {5, AspectG, 21, {Lamp_G}},   {0, AspectYY, 1, {}},
        {5, AspectYY, 18, {Lamp_YY}}, {0, AspectG, 2, {Lamp_G}},
        {1, 9, 9, {Lamp_R}},          {1, 40, 40, {}},
    };
    for (const Case& c : cases) {
        s.Kind = c.kind;
        s.FixedAspect = c.raw;
        // Silenced first, so that a playing channel after the step was started by that step.
        channels.stop(Atc);
        stepAt(150);
        EXPECT_EQ(ps.train.SignalCode, c.code);
        EXPECT_EQ(litLamps(), c.lamps) << "code " << c.code;
        EXPECT_TRUE(channels.isPlaying(Atc)) << "code " << c.code;
        EXPECT_FALSE(channels.looping(Atc));
        EXPECT_FALSE(ps.form1->SignalLabel.visible);
        EXPECT_EQ(ps.form1->SignalLabel.caption, "出発"); // kept for the calling voice
        EXPECT_EQ(boardPicture(), std::nullopt);
    }
    channels.stop(Atc);
    stepAt(151); // same code: no sound
    EXPECT_FALSE(channels.isPlaying(Atc));
}

// Passing is noticed only in the nine frames after a signal. Going from 150 straight to 210 skips
// 201 to 209, so the code stays 4 and no limit is set until the next signal comes into view at
// 250.
TEST_F(SignalsTest, PassingWindowJumpedOverKeepsTheOldCode) {
    ps.trainFile.ATS_Alert = 1;
    addSignal(100, 200, 1, 2, AspectY); // code 4: passing it would restrict to [Speed_Y]
    addSignal(250, 300, 1, 2, AspectG);
    stepAt(150);
    stepAt(210); // 10 frames past: no passing
    EXPECT_EQ(ps.train.SignalCode, 4);
    EXPECT_EQ(boardPicture(), 4);
    EXPECT_EQ(ps.signals.ATSLimit, 999);
    stepAt(249);
    EXPECT_EQ(ps.train.SignalCode, 4);
    stepAt(250);
    EXPECT_EQ(ps.train.SignalCode, 5);
    EXPECT_EQ(boardPicture(), 5);
}

// The views overlap from 150 on, and the later signal in the list decides the code. While the
// first one is in its passing window the board is drawn again on each step, which clearing it
// before the step reveals.
TEST_F(SignalsTest, LatestSignalInViewWinsAndIsRedrawnWhileTheOtherIsJustPassed) {
    addSignal(100, 200, 1, 2, AspectR); // code 3
    addSignal(150, 300, 1, 2, AspectG); // code 5
    stepAt(160);
    EXPECT_EQ(ps.train.SignalCode, 5);
    EXPECT_EQ(boardPicture(), 5);
    for (int frame : {201, 205, 209}) {
        ps.form1->SignalImage.clear();
        stepAt(frame);
        EXPECT_EQ(boardPicture(), 5) << "frame " << frame;
        EXPECT_EQ(ps.signals.ShownSignalCode, 5);
    }
    ps.form1->SignalImage.clear();
    stepAt(210);
    EXPECT_EQ(boardPicture(), std::nullopt); // unchanged code: no redraw
}

// With ATS_Type 1 neither board nor lamps react and ShownSignalCode stays 999, yet SignalCode
// follows the signal and passing it with aspect Y sets the limit to Speed_Y, 45.
TEST_F(SignalsTest, OtherProtectionTypeDrawsNothingButStillPasses) {
    ps.trainFile.ATS_Type = 1;
    ps.trainFile.ATS_Alert = 1;
    addSignal(100, 200, 1, 2, AspectY);
    stepAt(150);
    EXPECT_EQ(ps.train.SignalCode, 4);
    EXPECT_EQ(ps.signals.ShownSignalCode, 999);
    EXPECT_EQ(boardPicture(), std::nullopt);
    EXPECT_FALSE(channels.isPlaying(Atc));
    EXPECT_EQ(litLamps(), std::vector<int>{});
    stepAt(201);
    EXPECT_EQ(ps.signals.ATSLimit, 45);
    EXPECT_EQ(ps.train.SignalCode, 999);
}

TEST_F(SignalsTest, DataOutsideTheRequirementsNeverCrashes) {
    // A full list, positions at the ends of the range, out-of-range channels and kinds.
    for (int i = 0; i < RouteListCapacity; ++i) {
        // Kinds run from -1 to 7 and raw aspects from -3 to 7, so both leave the display table at
        // either end.
        addSignal(i * 10, i * 10 + 5, i % 9 - 1, i % 4, i % 11 - 3);
    }
    // Together with frames at INT_MIN and INT_MAX these positions would overflow a plain int
    // difference, which is undefined behaviour. The loops below expect nothing but to get through.
    ps.route.Signals[0].Position = INT_MIN;
    ps.route.Signals[RouteListCapacity - 1].Position = INT_MAX;
    for (int type : {0, 2}) {
        ps.trainFile.ATS_Type = type;
        for (int atc : {-1, 128, 100000}) {
            ps.trainFile.Sound_Atc = atc;
            ps.trainFile.Sound_Ats1 = atc;
            ps.trainFile.Sound_Ats2 = atc;
            for (int frame : {INT_MIN, -5, 3, 1234, 4999, 5004, INT_MAX}) {
                for (int preceding : {INT_MIN, 1000, 5010, INT_MAX}) {
                    ps.train.PrecedingTrainFrame = preceding;
                    stepAt(frame);
                }
            }
        }
    }
    // Without a window or channels the codes still follow the train.
    ps.route.Signals[100].Control = 2;
    // Signal 100 is in view from 1000 and stands at 1005, so frame 1003 sees it and 1006 has just
    // passed it. Its kind is 100 % 9 - 1 = 0 and its aspect 100 % 11 - 3 = -2, a value outside the
    // table.
    ps.form1.reset();
    ps.channels = nullptr;
    for (int type : {0, 2}) {
        ps.trainFile.ATS_Type = type;
        stepAt(1003);
        EXPECT_EQ(ps.train.SignalCode,
                  signalDisplayCode(ps.route.Signals[100].Kind, ps.route.Signals[100].FixedAspect));
        stepAt(1006);
        EXPECT_EQ(ps.train.SignalCode, 999);
    }
}

} // namespace
} // namespace evo
