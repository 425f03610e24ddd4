#include "controls/Serial.h"
#include "ControlsFixture.h"

namespace evo::test {
namespace {

// Aspect voice 4 (G) on channel 20 + 4 with 20 drive sounds and no route sounds.
constexpr int DriveSounds = 20;
constexpr int GreenVoice = DriveSounds + 4;

// The controller map of the tests: row 1 is a full five-character code, row 3 one that is
// too long to ever match; rows 23 to 26 are left empty.
const char* const Rows[22] = {"ABCDE", "P2",  "LONGER", "P4", "P5", "P6", "N",  "B1",
                              "B2",    "B3",  "B4",     "B5", "B6", "B7", "B8", "EB",
                              "F",     "REN", "R",      "SP", "HN", "ENT"};

class SerialTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        for (int n = 0; n < 22; ++n) {
            ps.mascon.rows[static_cast<std::size_t>(n)] = Rows[n];
        }
        ps.mascon.count = 22;
        ps.trainFile.DriveSounds.count = DriveSounds;
        ASSERT_TRUE(channels.load(GreenVoice, wavePath));
        ps.train.Reverser = 0;
    }
};

struct CodeCase {
    const char* chunk;
    int power;
    int brake;
};

// The train is [Power] 4, [Brake] 8 and stands in EB (B8) before each chunk.
TEST_F(SerialTest, NotchCodes) {
    const CodeCase cases[] = {
        {"ABCDE", 1, 0},     // exactly the code
        {"ABCDEP2", 1, 0},   // only the first five characters count
        {" ABCDE", 0, -8},   // a byte before the code: no match
        {"ABCD", 0, -8},     // shorter than the row
        {"P2", 2, 0},        // a short row matches a chunk of its own length
        {"P2\r\n", 0, -8},   // ... and no longer chunk
        {"LONGER", 0, -8},   // a row longer than five never matches
        {"LONGE", 0, -8},    //
        {"P6", 6, 0},        // above [Power]: taken unchecked
        {"N", 0, 0},         //
        {"B1", 0, -1},       //
        {"B7", 0, -7},       //
        {"EB", 0, -8},       // emergency: the train's own EB notch
        {"p2", 0, -8},       // case matters
        {"\x82\xa0", 0, -8}, // unknown bytes
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.chunk)));
        setTrain(0, 1, 4, 8, 1);
        ps.train.BrakeNotch = -8;
        clearFlags();
        RxChar(ps, c.chunk);
        EXPECT_EQ(ps.train.PowerNotch, c.power);
        EXPECT_EQ(ps.train.BrakeNotch, c.brake);
        const bool moved = c.power != 0 || c.brake != -8 || std::string(c.chunk) == "EB";
        EXPECT_EQ(ps.train.PowerChanged, moved ? 1 : 0);
        EXPECT_EQ(ps.train.BrakeChanged, moved ? 1 : 0);
        EXPECT_EQ(ps.train.HoldPosition, 0);
        // The value display's title shows the chunk, code or not.
        EXPECT_EQ(ps.presentation.form3.caption, host.toDisplay(c.chunk));
    }
}

// The emergency code brakes every train with its own emergency notch, from any handle place,
// and always restarts [Sound_EB]; the hold position stays as it was.
TEST_F(SerialTest, EmergencyCodeIsTheTrainsOwnEmergencyNotch) {
    for (int brake : {5, 8, 9, 10}) {
        SCOPED_TRACE(brake);
        setTrain(0, 1, 4, brake, 1);
        ps.train.PowerNotch = 3;
        ps.train.BrakeNotch = 0;
        ps.train.HoldPosition = 1;
        silence();
        clearFlags();
        RxChar(ps, "EB");
        EXPECT_EQ(ps.train.PowerNotch, 0);
        EXPECT_EQ(ps.train.BrakeNotch, -brake);
        EXPECT_EQ(ps.train.HoldPosition, 1);
        EXPECT_EQ(ps.train.BrakeChanged, 1);
        EXPECT_TRUE(playing(ChEB));
    }
}

TEST_F(SerialTest, NotchCodeRefreshesTheIndicator) {
    ps.form1->Lamp_P.clear();
    ps.form1->Lamp_B.clear();
    RxChar(ps, "P4");
    EXPECT_EQ(drawn(ps.form1->Lamp_P), std::vector<int>{3});
}

TEST_F(SerialTest, OnlyTheEmergencyCodeSoundsTheEmergencyBrake) {
    RxChar(ps, "B8"); // EB of this train, yet no sound
    EXPECT_FALSE(playing(ChEB));
    RxChar(ps, "EB");
    EXPECT_TRUE(playing(ChEB));
    channels.advance(0.5);
    RxChar(ps, "EB"); // restarted from the beginning
    EXPECT_DOUBLE_EQ(channels.position(ChEB), 0.0);
}

TEST_F(SerialTest, ReverserUpToOneKmh) {
    const struct {
        std::int64_t speedRaw;
        const char* chunk;
        int reverser;
    } cases[] = {
        {0, "F", 1},     {0, "R", -1},     {10000, "F", 1}, {-10000, "R", -1},
        {10001, "F", 0}, {-10001, "R", 0}, {0, "REN", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chunk) + " at raw " + std::to_string(c.speedRaw));
        ps.train.Reverser = 0;
        ps.train.Speed.raw = c.speedRaw;
        RxChar(ps, c.chunk);
        EXPECT_EQ(ps.train.Reverser, c.reverser);
    }
    ps.train.Reverser = 1;
    ps.train.Speed.raw = 0;
    RxChar(ps, "REN");
    EXPECT_EQ(ps.train.Reverser, 0);
}

TEST_F(SerialTest, EveryChunkResetsTheEBDeviceButAnEmptyOne) {
    ps.train.EBIdleCount = 620;
    ps.form1->Lamps[Lamp_EB].visible = true;
    channels.play(ChEBring, false);
    RxChar(ps, "");
    EXPECT_EQ(ps.train.EBIdleCount, 620);
    EXPECT_TRUE(playing(ChEBring));
    EXPECT_EQ(ps.presentation.form3.caption, "Value Display");

    RxChar(ps, "nothing");
    EXPECT_EQ(ps.train.EBIdleCount, 0);
    EXPECT_FALSE(playing(ChEBring));
    EXPECT_FALSE(ps.form1->Lamps[Lamp_EB].visible);
    EXPECT_EQ(ps.train.BrakeNotch, -8);
}

TEST_F(SerialTest, EmptyRowsNeverMatch) {
    ps.mascon.rows[1].clear(); // "P2" gone
    RxChar(ps, "P2");
    EXPECT_EQ(ps.train.BrakeNotch, -8);
    EXPECT_EQ(ps.train.PowerNotch, 0);
}

TEST_F(SerialTest, IdenticalRowsAllActInRowOrder) {
    ps.mascon.rows[1] = "DUP"; // P2
    ps.mascon.rows[7] = "DUP"; // B1, after it
    RxChar(ps, "DUP");
    EXPECT_EQ(ps.train.PowerNotch, 0);
    EXPECT_EQ(ps.train.BrakeNotch, -1);
}

TEST_F(SerialTest, PostedKeysGoThroughTheKeyHandlers) {
    // Horn and ATS confirmation as the keys "3" and " ".
    RxChar(ps, "HN");
    EXPECT_TRUE(playing(ChHorn));
    ps.signals.ATSAlarm = 1;
    ps.train.BrakeNotch = -3;
    RxChar(ps, "SP");
    EXPECT_EQ(ps.signals.ATSAlarm, 0);
    EXPECT_EQ(ps.signals.ATSConfirmed, 1);

    // Enter: the calling voice of the signal in view.
    ps.train.SignalCode = 2;
    RxChar(ps, "ENT");
    EXPECT_TRUE(playing(GreenVoice));
}

TEST_F(SerialTest, BeforeStartTheHandleMovesButPostedCharactersWait) {
    ps.train.WaitingForStart = 1;
    RxChar(ps, "P2");
    EXPECT_EQ(ps.train.PowerNotch, 2);
    RxChar(ps, "HN");
    EXPECT_FALSE(playing(ChHorn));
    ps.signals.ATSAlarm = 1;
    ps.train.BrakeNotch = -3;
    RxChar(ps, "SP");
    EXPECT_EQ(ps.signals.ATSAlarm, 1);
    ps.train.SignalCode = 2;
    RxChar(ps, "ENT"); // the virtual key is not held back
    EXPECT_TRUE(playing(GreenVoice));
}

} // namespace
} // namespace evo::test
