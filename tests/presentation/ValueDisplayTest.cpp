/*
 * Checks how numbers become the texts and bars of the value display. A plain test covers fixedText
 * alone; the fixture tests put readings into a ProgramState, call valueDisplayStep and compare the
 * labels and bar positions it leaves in form3. Nothing reaches the labels before that call, so
 * each test sets its train first and steps afterwards.
 */
#include <gtest/gtest.h>

#include "common/ProgramState.h"
#include "presentation/ValueDisplay.h"

namespace evo {
namespace {

TEST(FixedText, RoundsHalvesToEvenOnTheExactValue) {
    struct Case {
        long double value;
        int decimals;
        const char* text;
    };
    // Exact ties go to the even digit: 80.25 gives 80.2 but 80.35 gives 80.4, and 0.5 gives 0 but
    // 1.5 gives 2. A negative value that rounds to zero loses its sign, so -0.4 gives 0.
    const Case cases[] = {{25.7L, 0, "26"},    {0.5L, 0, "0"},      {1.5L, 0, "2"},
                          {-2.5L, 0, "-2"},    {-0.4L, 0, "0"},     {-0.04L, 1, "0.0"},
                          {80.25L, 1, "80.2"}, {80.35L, 1, "80.4"}, {-3.21L, 1, "-3.2"},
                          {0.3L, 2, "0.30"},   {-0.005L, 2, "0.00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(fixedText(Fixed4::fromLD(c.value), c.decimals), c.text)
            << static_cast<double>(c.value);
    }
}

struct Values : ::testing::Test {
    ProgramState ps;
    // Refers into ps, so ps has to be declared before it.
    ValueDisplayModel& d = ps.presentation.form3;
    void SetUp() override {
        ps.presentation.valueDisplayVisible = true;
        ps.trainFile.Tons = Fixed4::fromInt(100);
        ps.trainFile.Mt = Fixed4::fromInt(60);
    }
};

TEST_F(Values, ABrakingTrain) {
    TrainState& t = ps.train;
    t.Speed = Fixed4::fromInt(80);
    t.BCPress = Fixed4::fromInt(440);
    t.SAPPress = Fixed4::fromLD(439.6L);
    t.ERPress = Fixed4::fromInt(490);
    t.MRPress = Fixed4::fromLD(780.5L);
    t.TractiveForce = Fixed4::fromInt(-250000);
    t.ResistanceForce = Fixed4::fromLD(-3456.7L);
    t.Adhesion = Fixed4::fromLD(0.25L);
    t.TrainGradient = Fixed4::fromLD(25.7L);
    t.FrameIndex = 1234;
    t.FilmSpeed = 70;
    t.RemainingDistance = 12345.0L; // 123.45 m
    t.AdhesionState = "Sliding";
    valueDisplayStep(ps);

    EXPECT_EQ(d.Label1, "80.0 km/h");
    EXPECT_EQ(d.Label2, "440 kPa");
    EXPECT_EQ(d.Label3, "440 kPa");
    EXPECT_EQ(d.Label4, "490 kPa");
    EXPECT_EQ(d.Label5, "780 kPa"); // half to even
    EXPECT_EQ(d.Label30, "1234");
    EXPECT_EQ(d.Label31, "70 km/h");
    EXPECT_EQ(d.Label6, "-9.1 km/h/s"); // -253456.7 / 100000 x 3.6 = -9.124
    EXPECT_EQ(d.Label7, "-250000 N");
    EXPECT_EQ(d.Label25, "-3457 N");
    EXPECT_EQ(d.Label27, "26 Permil");
    EXPECT_EQ(d.ProgressBar1, -250000);
    EXPECT_LT(d.ProgressBar1, 0); // left of the bar's middle
    // cos of 25.7 per mille = 0.99967; 0.25 x 60 t x 9800 = 147000 N, 0.25 x 100 t = 245000 N.
    EXPECT_EQ(d.ProgressBar2, 146951);
    EXPECT_EQ(d.ProgressBar3, -244919);
    EXPECT_EQ(d.Label8, "0.25");
    EXPECT_EQ(d.Label9, "147000 N");
    EXPECT_EQ(d.Label20, "-245000 N");
    EXPECT_EQ(d.Label33, "123 m");
    EXPECT_EQ(d.Label23, "Sliding");
}

TEST_F(Values, BarsHoldInsideTheirRange) {
    ps.train.TractiveForce = Fixed4::fromInt(900000);
    ps.train.Adhesion = Fixed4::fromInt(1);
    valueDisplayStep(ps);
    // Each bar would overshoot: 900000 N of force, 1 x 60 x 9800 = 588000 and 1 x 100 x 9800 =
    // 980000 are all cut to 500000, the last one on the negative side.
    EXPECT_EQ(d.ProgressBar1, 500000);
    EXPECT_EQ(d.ProgressBar2, 500000);
    EXPECT_EQ(d.ProgressBar3, -500000);
}

TEST_F(Values, HiddenWindowKeepsItsValues) {
    ps.presentation.valueDisplayVisible = false;
    ps.train.Speed = Fixed4::fromInt(50);
    valueDisplayStep(ps);
    // The text from before any step has no decimal, while a step writes one, so this shows that
    // the hidden step wrote nothing.
    EXPECT_EQ(d.Label1, "0 km/h");
    ps.presentation.valueDisplayVisible = true;
    valueDisplayStep(ps);
    EXPECT_EQ(d.Label1, "50.0 km/h");
}

} // namespace
} // namespace evo
