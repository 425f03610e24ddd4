/*
 * Checks how masconupdate turns the handle positions in ps.train into lamp pictures and label
 * captions on the driving window. The tests put a train into a known state, call masconupdate and
 * read back what was drawn or written. Pictures and texts follow different rules: forced braking
 * changes the picture but not the texts, and a brake notch hides the power picture but not the
 * power text. Out-of-range notches differ too, since a picture index is still computed for them
 * while the caption stays as it was.
 */
#include "controls/NotchIndicator.h"
#include "ControlsFixture.h"

namespace evo::test {
namespace {

using NotchIndicatorTest = ControlsFixture;

// lampP and lampB are the picture indices expected on the two lamps, counted from 0 in the notch
// list; an empty vector means that nothing may be drawn there.
struct PictureCase {
    const char* name;
    int hold; // the train's [Hold]
    int powerNotch;
    int brakeNotch;
    std::uint8_t holdPosition;
    std::uint8_t forcedEB;
    std::uint8_t forcedBrake;
    std::vector<int> lampP;
    std::vector<int> lampB;
};

// [Power] 4, [Brake] 8: with hold the list holds 16 pictures, without 15.
TEST_F(NotchIndicatorTest, PicturesFollowTheListLayout) {
    // Power notch p uses index p - 1, and neutral uses index 4, right after the four power
    // pictures. With hold, the hold picture at 5 moves the brake pictures up by one: B1 is 4 + 1 +
    // 1 = 6, but 4 + 1 = 5 without hold. Behind EB come the ATC picture and then the forced EB
    // picture, 14 and 15 with hold; when both flags are set, the ATC picture wins.
    const PictureCase cases[] = {
        {"hold: N", 1, 0, 0, 0, 0, 0, {}, {4}},
        {"hold: hold over neutral", 1, 0, 0, 1, 0, 0, {}, {4, 5}},
        {"hold: B1", 1, 0, -1, 0, 0, 0, {}, {6}},
        {"hold: B7", 1, 0, -7, 0, 0, 0, {}, {12}},
        {"hold: EB", 1, 0, -8, 0, 0, 0, {}, {13}},
        {"hold: P1", 1, 1, 0, 0, 0, 0, {0}, {}},
        {"hold: P4", 1, 4, 0, 0, 0, 0, {3}, {}},
        {"hold: ATC braking", 1, 0, -3, 0, 0, 1, {}, {14}},
        {"hold: forced EB at P3", 1, 3, 0, 0, 1, 0, {}, {15}},
        {"hold: both forced", 1, 0, -3, 0, 1, 1, {}, {14}},
        {"no hold: N", 0, 0, 0, 0, 0, 0, {}, {4}},
        {"no hold: B1", 0, 0, -1, 0, 0, 0, {}, {5}},
        {"no hold: EB", 0, 0, -8, 0, 0, 0, {}, {12}},
        {"no hold: forced EB", 0, 0, -8, 0, 1, 0, {}, {14}},
        {"power with brake: only the brake shows", 0, 2, -3, 0, 0, 0, {}, {7}},
        {"power above [Power]: its index anyway", 0, 5, 0, 0, 0, 0, {4}, {}},
        {"brake below EB: next index when held", 1, 0, -9, 0, 0, 0, {}, {14}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        setTrain(0, 1, 4, 8, c.hold);
        ps.train.PowerNotch = c.powerNotch;
        ps.train.BrakeNotch = c.brakeNotch;
        ps.train.HoldPosition = c.holdPosition;
        ps.train.ForcedEB = c.forcedEB;
        ps.train.ForcedBrake = c.forcedBrake;
        // Leftovers of an earlier draw must go.
        ps.form1->Lamp_P.draws.push_back({0, 0, notchPicture(9)});
        ps.form1->Lamp_B.draws.push_back({0, 0, notchPicture(9)});
        masconupdate(ps);
        EXPECT_EQ(drawn(ps.form1->Lamp_P), c.lampP);
        EXPECT_EQ(drawn(ps.form1->Lamp_B), c.lampB);
    }
}

TEST_F(NotchIndicatorTest, IndexTheListDoesNotHoldDrawsNothing) {
    fillNotchList(10); // too short for EB (13) and the forced pictures sit elsewhere
    ps.train.BrakeNotch = -8;
    masconupdate(ps);
    EXPECT_TRUE(drawn(ps.form1->Lamp_B).empty());
    EXPECT_TRUE(drawn(ps.form1->Lamp_P).empty());

    // With no pictures at all, the forced braking index 14 must draw nothing either.
    fillNotchList(0);
    ps.train.ForcedEB = 1;
    ps.train.ForcedBrake = 1;
    masconupdate(ps);
    EXPECT_TRUE(drawn(ps.form1->Lamp_B).empty());
}

// Runs on the fixture's train unchanged: its handle stands in EB, hence picture 13 (4 + 8 + 1) and
// the power text for no power.
TEST_F(NotchIndicatorTest, WindowCreationState) {
    ps.strings.EBText = "\x94\xf1\x8f\xed"; // Shift-JIS, shown as UTF-8
    masconupdate(ps);
    EXPECT_EQ(ps.form1->PowerLabel.caption, "N2");
    EXPECT_EQ(ps.form1->BrakeLabel.caption, "\xe9\x9d\x9e\xe5\xb8\xb8");
    EXPECT_EQ(ps.form1->Label1.caption, "FWD");
    EXPECT_TRUE(drawn(ps.form1->Lamp_P).empty());
    EXPECT_EQ(drawn(ps.form1->Lamp_B), std::vector<int>{13});
}

// With brake type 0, notches -1 and -2 read as lap and apply, while type 1 numbers its steps. For
// both, the notch equal to minus [Brake] is EB.
struct TextCase {
    const char* name;
    int brakeType;
    int brake;
    int powerNotch;
    int brakeNotch;
    std::uint8_t holdPosition;
    const char* power;
    const char* brakeText;
};

TEST_F(NotchIndicatorTest, Texts) {
    const TextCase cases[] = {
        {"release", 1, 8, 0, 0, 0, "N2", "N"},
        {"B1", 1, 8, 0, -1, 0, "N2", "B1"},
        {"B7", 1, 8, 0, -7, 0, "N2", "B7"},
        {"EB", 1, 8, 0, -8, 0, "N2", "EB"},
        {"hold", 1, 8, 0, 0, 1, "N2", "HLD"},
        {"P3", 1, 8, 3, 0, 0, "P3", "N"},
        {"two-handle P2 at B3", 1, 8, 2, -3, 0, "P2", "B3"},
        {"air brake release", 0, 3, 0, 0, 0, "N2", "N"},
        {"air brake lap", 0, 3, 0, -1, 0, "N2", "LAP"},
        {"air brake apply", 0, 3, 0, -2, 0, "N2", "APL"},
        {"air brake EB", 0, 3, 0, -3, 0, "N2", "EB"},
        // Positions no rule matches keep the previous captions.
        {"power above [Power], brake below EB", 1, 8, 5, -9, 0, "keep", "keep"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        setTrain(0, c.brakeType, 4, c.brake, 1);
        // A marker text reveals whether masconupdate wrote the label at all.
        ps.form1->PowerLabel.caption = "keep";
        ps.form1->BrakeLabel.caption = "keep";
        ps.train.PowerNotch = c.powerNotch;
        ps.train.BrakeNotch = c.brakeNotch;
        ps.train.HoldPosition = c.holdPosition;
        masconupdate(ps);
        EXPECT_EQ(ps.form1->PowerLabel.caption, c.power);
        EXPECT_EQ(ps.form1->BrakeLabel.caption, c.brakeText);
    }
}

// The lamp would show the forced EB picture here, but the labels go on telling where the handles
// stand.
TEST_F(NotchIndicatorTest, ForcedBrakingKeepsTheHandleTexts) {
    ps.train.PowerNotch = 3;
    ps.train.BrakeNotch = 0;
    ps.train.ForcedEB = 1;
    masconupdate(ps);
    EXPECT_EQ(ps.form1->PowerLabel.caption, "P3");
    EXPECT_EQ(ps.form1->BrakeLabel.caption, "N");
}

TEST_F(NotchIndicatorTest, ReverserText) {
    // 2 is no reverser position, so the marker must survive.
    const std::pair<int, const char*> cases[] = {{1, "FWD"}, {0, "NEU"}, {-1, "REV"}, {2, "keep"}};
    for (auto [reverser, text] : cases) {
        ps.form1->Label1.caption = "keep";
        ps.train.Reverser = reverser;
        masconupdate(ps);
        EXPECT_EQ(ps.form1->Label1.caption, text) << reverser;
    }
}

// An empty text is still written to its label, unlike an unmatched position, which leaves the
// label alone.
TEST_F(NotchIndicatorTest, MissingTextsShowEmpty) {
    ps.strings = {};
    masconupdate(ps);
    EXPECT_EQ(ps.form1->PowerLabel.caption, "");
    EXPECT_EQ(ps.form1->BrakeLabel.caption, "");
    EXPECT_EQ(ps.form1->Label1.caption, "");
}

} // namespace
} // namespace evo::test
