/*
 * Runs readTrainFile on texts built in memory and checks what ends up in ps->trainFile and in the
 * form's NotchImageList. A test joins its lines with lines(), parses them with read(), and uses
 * errorOf() where it expects a message, an empty result meaning that nothing was raised. Parsing
 * writes into the current state without clearing it, so cases that must not see earlier values
 * call fresh() first. Tables that pair a key with its destination let one loop cover many
 * settings, with values derived from the index so that a mix-up shows.
 */
#include <functional>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/TrainReader.h"

namespace evo {
namespace {

class TrainReaderTest : public DataFixture {
protected:
    // Works on whatever state ps holds now, so a second call without fresh() adds to the first.
    void read(const std::string& text) {
        TextReader reader(text, "789_train.txt");
        readTrainFile(*ps, reader);
    }
    // Replaces the whole state, which drops the settings and pictures read so far. The folder, the
    // host and the form have to be set again, because the new state does not take them over.
    void fresh() {
        ps = std::make_unique<ProgramState>();
        ps->dataDir = dir.string();
        ps->host = &host;
        ps->form1 = std::make_unique<Form1Model>();
    }
    // The reference points into the current state, so one kept across fresh() would dangle.
    const TrainFile& train() const { return ps->trainFile; }
};

// The pointer to member names a field without an object; train().*field then picks it out of the
// current state.
struct IntKey {
    const char* key;
    int TrainFile::*field;
};

struct FixedKey {
    const char* key;
    Fixed4 TrainFile::*field;
};

// Every single-value key reaches its own setting; each gets a value of its own.
TEST_F(TrainReaderTest, SingleValueKeys) {
    const std::vector<IntKey> ints = {
        {"[Handle]", &TrainFile::Handle},
        {"[BrakeType]", &TrainFile::BrakeType},
        {"[Brake]", &TrainFile::Brake},
        {"[Power]", &TrainFile::Power},
        {"[Hold]", &TrainFile::Hold},
        {"[V1]", &TrainFile::V1},
        {"[V2]", &TrainFile::V2},
        {"[PowerDelay]", &TrainFile::PowerDelay},
        {"[BrakeDelay]", &TrainFile::BrakeDelay},
        {"[BrakeUp]", &TrainFile::BrakeUp},
        {"[BrakeDown]", &TrainFile::BrakeDown},
        {"[EBPress]", &TrainFile::EBPress},
        {"[HighAirPress]", &TrainFile::HighAirPress},
        {"[LowAirPress]", &TrainFile::LowAirPress},
        {"[Curr1]", &TrainFile::Curr1},
        {"[Curr2]", &TrainFile::Curr2},
        {"[DoorType]", &TrainFile::DoorType},
        {"[Cars]", &TrainFile::Cars},
        {"[EB]", &TrainFile::EB},
        {"[MaxSpeed]", &TrainFile::MaxSpeed},
        {"[Lose_elec]", &TrainFile::Lose_elec},
        {"[Mc]", &TrainFile::Mc},
        {"[ATS_Type]", &TrainFile::ATS_Type},
        {"[ATS_Alert]", &TrainFile::ATS_Alert},
        {"[ATS_Time]", &TrainFile::ATS_Time},
        {"[ATS_Cnt]", &TrainFile::ATS_Cnt},
        {"[Sound_br1]", &TrainFile::Sound_br1},
        {"[Sound_br2]", &TrainFile::Sound_br2},
        {"[Sound_EB]", &TrainFile::Sound_EB},
        {"[Sound_Ats1]", &TrainFile::Sound_Ats1},
        {"[Sound_Ats2]", &TrainFile::Sound_Ats2},
        {"[Sound_Atc]", &TrainFile::Sound_Atc},
        {"[Sound_Horn]", &TrainFile::Sound_Horn},
        {"[Sound_Horn2]", &TrainFile::Sound_Horn2},
        {"[Sound_DoorOpen]", &TrainFile::Sound_DoorOpen},
        {"[Sound_DoorClose]", &TrainFile::Sound_DoorClose},
        {"[Sound_EBring]", &TrainFile::Sound_EBring},
        {"[Sound_squeak]", &TrainFile::Sound_squeak},
        {"[CP_Start]", &TrainFile::CP_Start},
        {"[CP_Cnt]", &TrainFile::CP_Cnt},
        {"[CP_End]", &TrainFile::CP_End},
        {"[Stop]", &TrainFile::Stop},
    };
    const std::vector<FixedKey> fixeds = {
        {"[PowerRate1]", &TrainFile::PowerRate1},
        {"[PowerRate2]", &TrainFile::PowerRate2},
        {"[PowerRate3]", &TrainFile::PowerRate3},
        {"[BrakeRate]", &TrainFile::BrakeRate},
        {"[Mt]", &TrainFile::Mt},
        {"[Tt]", &TrainFile::Tt},
        {"[Tons]", &TrainFile::Tons},
    };
    // [BrakeType] 1 keeps the stepped brake's own [Brake].
    std::string text;
    for (std::size_t i = 0; i < ints.size(); ++i) {
        // Values run from 100 upwards, so [Handle] gets 100 and [Brake] 102. Index 1 is the place
        // of [BrakeType], which must stay second in the table and ahead of [Brake]: with type 0 in
        // force, [Brake] would come back as 3.
        text += lines({ints[i].key, std::to_string(i == 1 ? 1 : 100 + i)});
    }
    for (std::size_t i = 0; i < fixeds.size(); ++i) {
        // The first key gets "1.2345", which is raw 12345 in ten-thousandths, and the last gets
        // "7.2345", raw 72345.
        text += lines({fixeds[i].key, std::to_string(i + 1) + ".2345"});
    }
    read(text);
    for (std::size_t i = 0; i < ints.size(); ++i) {
        // Adds the key to a failure message, since the loop gives each entry the same source line.
        SCOPED_TRACE(ints[i].key);
        EXPECT_EQ(train().*(ints[i].field), i == 1 ? 1 : static_cast<int>(100 + i));
    }
    for (std::size_t i = 0; i < fixeds.size(); ++i) {
        SCOPED_TRACE(fixeds[i].key);
        EXPECT_EQ(train().*(fixeds[i].field),
                  Fixed4::fromRaw(static_cast<std::int64_t>(i + 1) * 10000 + 2345));
    }
}

TEST_F(TrainReaderTest, CpCntMustStandAlone) {
    // With text after the bracket the line is no key, so 7 is passed over and the bare key
    // supplies 9.
    read(lines({"[CP_Cnt] compressor", "7", "[CP_Cnt]", "9"}));
    EXPECT_EQ(train().CP_Cnt, 9);
    fresh();
    // The first text alone could not tell a skipped 7 from one overwritten by 9, so the commented
    // key is read here without the other.
    read(lines({"[CP_Cnt] compressor", "7"}));
    EXPECT_EQ(train().CP_Cnt, 0);
}

struct BrakeCase {
    const char* name;
    std::string text;
    int brake;
};

// Type 0 forces three positions whichever key comes first, and even when the file asks for fewer.
// The number that was replaced is not remembered, so a later [BrakeType] 1 does not bring the 8
// back.
TEST_F(TrainReaderTest, BrakeTypeZeroGivesThreePositions) {
    const std::vector<BrakeCase> cases = {
        {"type 0 before [Brake]", lines({"[BrakeType]", "0", "[Brake]", "8"}), 3},
        {"type 0 after [Brake]", lines({"[Brake]", "8", "[BrakeType]", "0"}), 3},
        {"type 0, [Brake] 1", lines({"[BrakeType]", "0", "[Brake]", "1"}), 3},
        // In a fresh program [BrakeType] is 0 until its own line: the 8 is replaced.
        {"type 1 after [Brake] 8", lines({"[Brake]", "8", "[BrakeType]", "1"}), 3},
        {"type 1 before [Brake] 8", lines({"[BrakeType]", "1", "[Brake]", "8"}), 8},
    };
    for (const BrakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new state, the type left by one case would decide the result of the next.
        fresh();
        read(c.text);
        EXPECT_EQ(train().Brake, c.brake);
    }
}

TEST_F(TrainReaderTest, MotorAndDriveSounds) {
    // A motor sound is eight lines: file name, kind, then low and high values for speed, rate and
    // volume. "#" in place of a file name ends the list.
    read(lines({"[MotorSound]", "m.wav", "1", "10.5", "1e2", "0.25", "2", "-3", "100", "#",
                "[DriveSound]", "d0.wav", "", "#d2.wav?", "#"}));
    ASSERT_EQ(train().MotorSounds.count, 1);
    const MotorSoundData& m = train().MotorSounds[0];
    EXPECT_EQ(m.FileName, "m.wav");
    EXPECT_EQ(m.Kind, 1);
    EXPECT_EQ(m.SpeedLow, 10.5L);
    EXPECT_EQ(m.SpeedHigh, 100.0L);
    EXPECT_EQ(m.RateLow, 0.25L);
    EXPECT_EQ(m.RateHigh, 2.0L);
    EXPECT_EQ(m.VolumeLow, -3.0L);
    EXPECT_EQ(m.VolumeHigh, 100.0L);
    // "#d2.wav?" ends the list: only the first line of an entry is tested.
    ASSERT_EQ(train().DriveSounds.count, 2);
    // An empty line is an entry here and keeps its place in the numbering, unlike in
    // [NotchImageList].
    EXPECT_EQ(train().DriveSounds[1], "");

    fresh();
    // "fast" stands where the upper speed belongs. The message compared here comes without file
    // and line.
    EXPECT_EQ(errorOf([&] {
                  read(lines({"[MotorSound]", "m.wav", "0", "1", "fast", "1", "1", "1", "1", "#"}));
              }),
              "'fast' は浮動小数点数ではありません");
}

// The entry holds the lines of one list item, and fits is the largest number of items the list
// accepts.
struct CapacityCase {
    const char* key;
    std::vector<std::string> entry;
    int fits;
};

TEST_F(TrainReaderTest, ListCapacities) {
    const std::vector<CapacityCase> cases = {
        {"[MotorSound]", {"m.wav", "0", "0", "1", "1", "1", "50", "50"}, 100},
        {"[DriveSound]", {"d.wav"}, 501},
        {"[Others]", {"o.bmp", "1", "2"}, 11},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Each list is filled exactly to its limit and then one item beyond, so a limit that is
        // off by one either way fails.
        for (int n : {c.fits, c.fits + 1}) {
            fresh();
            std::string text = std::string(c.key) + "\r\n";
            for (int i = 0; i < n; ++i) {
                for (const std::string& l : c.entry) {
                    text += l + "\r\n";
                }
            }
            // The closing "#" is present in both runs, so only the number of items can cause the
            // error.
            EXPECT_EQ(errorOf([&] { read(text + "#\r\n"); }),
                      n == c.fits ? "" : "範囲チェックエラー");
        }
    }
    // The state is still that of the last run, which offered twelve [Others] items. The eleven
    // that fitted stay in place although the read ended in an error.
    EXPECT_EQ(train().OtherCount(), 11);
}

TEST_F(TrainReaderTest, CabLayoutRecords) {
    // Panels and lamps take a name, left and top. Needles add width, height, zero angle and
    // degrees per unit, and [Others] repeats the three-line form up to "#". The numbers within a
    // record differ, so swapped fields are noticed.
    read(lines({"[Clock]",
                "560",
                "400",
                "20",
                "[Panel]",
                "image\\panel.bmp",
                "480",
                "0",
                "[Panel2]",
                "",
                "481",
                "1",
                "[Lamp_Door]",
                "door.bmp",
                "10",
                "11",
                "[Lamp_R]",
                "r.bmp",
                "12",
                "13",
                "[Needle_Speed]",
                "n.bmp",
                "1",
                "2",
                "3",
                "4",
                "-135",
                "1.5",
                "[Needle_I]",
                "",
                "5",
                "6",
                "7",
                "8",
                "9",
                "0.125",
                "[Others]",
                "o1.bmp",
                "100",
                "200",
                "",
                "101",
                "201",
                "#"}));
    const TrainFile& t = train();
    EXPECT_EQ(std::vector<int>({t.ClockX, t.ClockY, t.ClockHand}),
              std::vector<int>({560, 400, 20}));
    EXPECT_EQ(t.Panel.FileName, "image\\panel.bmp");
    EXPECT_EQ(t.Panel.Left, 480);
    // An empty file name is a valid value, and the two coordinates after it are still read.
    EXPECT_EQ(t.Panel2.FileName, "");
    EXPECT_EQ(t.Panel2.Top, 1);
    EXPECT_EQ(t.Lamps[Lamp_Door].FileName, "door.bmp");
    EXPECT_EQ(t.Lamps[Lamp_Door].Top, 11);
    EXPECT_EQ(t.Lamps[Lamp_R].Left, 12);
    // This lamp has no key in the text, so its name stays empty.
    EXPECT_EQ(t.Lamps[Lamp_Y].FileName, "");
    const Meter& s = t.Needles[Needle_Speed];
    EXPECT_EQ(s.FileName, "n.bmp");
    EXPECT_EQ(std::vector<int>({s.Left, s.Top, s.Width, s.Height, s.ZeroAngle}),
              std::vector<int>({1, 2, 3, 4, -135}));
    EXPECT_EQ(s.DegPerUnit, 1.5L);
    EXPECT_EQ(t.Needles[Needle_I].DegPerUnit, 0.125L);
    ASSERT_EQ(t.OtherCount(), 2);
    // The blank name neither ends the list nor drops the item: its position follows as usual.
    EXPECT_EQ(t.OtherLamps[1].FileName, "");
    EXPECT_EQ(t.OtherLamps[1].Top, 201);
}

TEST_F(TrainReaderTest, LampKeysInTableOrder) {
    // The order has to match the indices of Lamps, and the array must hold LampCount keys, because
    // entry i is expected in slot i. [Lamp_Gen], the fourth key, is given the name "l3" and left
    // 3, and both must turn up in Lamps[3].
    const char* keys[] = {"[Lamp_Door]", "[Lamp_Power]", "[Lamp_EB]",  "[Lamp_Gen]",
                          "[Lamp_Air]",  "[Lamp_Ele]",   "[Lamp_Ats]", "[Lamp_G]",
                          "[Lamp_YG]",   "[Lamp_Y]",     "[Lamp_YY]",  "[Lamp_R]"};
    const char* needles[] = {"[Needle_Speed]", "[Needle_BC]", "[Needle_SAP]", "[Needle_ER]",
                             "[Needle_MR]",    "[Needle_V]",  "[Needle_I]"};
    std::string text;
    for (int i = 0; i < LampCount; ++i) {
        text += lines({keys[i], "l" + std::to_string(i), std::to_string(i), "0"});
    }
    for (int i = 0; i < NeedleCount; ++i) {
        text += lines(
            {needles[i], "n" + std::to_string(i), std::to_string(i), "0", "1", "1", "0", "1"});
    }
    read(text);
    for (int i = 0; i < LampCount; ++i) {
        EXPECT_EQ(train().Lamps[static_cast<std::size_t>(i)].FileName, "l" + std::to_string(i));
        EXPECT_EQ(train().Lamps[static_cast<std::size_t>(i)].Left, i);
    }
    for (int i = 0; i < NeedleCount; ++i) {
        EXPECT_EQ(train().Needles[static_cast<std::size_t>(i)].FileName, "n" + std::to_string(i));
    }
}

TEST_F(TrainReaderTest, NotchImageListSkipsEmptyLines) {
    writeBmp("image\\n0.bmp", 20, 30);
    writeBmp("image\\n1.bmp", 20, 30, 0xFF00FF00u);
    // The first four lines are the left and top of two positions, and picture names follow up to
    // "#". The two blank lines add nothing, so the list ends with two pictures, not four.
    read(lines(
        {"[NotchImageList]", "1", "2", "3", "4", "image\\n0.bmp", "", "image\\n1.bmp", "", "#"}));
    const TrainFile& t = train();
    EXPECT_EQ(std::vector<int>({t.LampPLeft, t.LampPTop, t.LampBLeft, t.LampBTop}),
              std::vector<int>({1, 2, 3, 4}));
    const ImageList& list = ps->form1->NotchImageList;
    EXPECT_EQ(list.width, 20);
    EXPECT_EQ(list.height, 30);
    ASSERT_EQ(list.count(), 2);
    // The second picture has its own colour, which proves that the blank line before it took no
    // slot.
    EXPECT_EQ(list.pictures[1].at(0, 0), 0xFF00FF00u);
}

TEST_F(TrainReaderTest, NotchImageListSizeChangeEmptiesIt) {
    writeBmp("image\\small.bmp", 10, 10);
    writeBmp("image\\big.bmp", 40, 20, 0xFF0000FFu);
    // All pictures in the list share one size. The 40 by 20 picture differs from the two 10 by 10
    // ones before it, so the list takes the new size, drops both and holds one.
    read(lines({"[NotchImageList]", "0", "0", "0", "0", "image\\small.bmp", "image\\small.bmp",
                "image\\big.bmp", "#"}));
    const ImageList& list = ps->form1->NotchImageList;
    EXPECT_EQ(list.width, 40);
    EXPECT_EQ(list.height, 20);
    ASSERT_EQ(list.count(), 1);
    // The last pixel of the picture shows that it was stored at its full size.
    EXPECT_EQ(list.pictures[0].at(39, 19), 0xFF0000FFu);
}

TEST_F(TrainReaderTest, NotchImageListFailures) {
    writeBmp("image\\n0.bmp", 20, 30);
    EXPECT_EQ(errorOf([&] {
                  // The missing picture is reported with the backslash as the train file writes
                  // it.
                  read(lines({"[NotchImageList]", "0", "0", "0", "0", "image\\none.bmp", "#"}));
              }),
              "ファイル image\\none.bmp は開けません");
    // Without its "#" the list ends with the file instead of reading empty lines for ever.
    fresh();
    EXPECT_EQ(errorOf([&] {
                  read(lines({"[NotchImageList]", "0", "0", "0", "0", "image\\n0.bmp"}));
              }),
              "");
    // The picture read before the text ran out is kept.
    EXPECT_EQ(ps->form1->NotchImageList.count(), 1);
}

} // namespace
} // namespace evo
