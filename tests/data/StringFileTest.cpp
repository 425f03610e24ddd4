/*
 * Feeds string-file text to readStrings and checks where each value lands: display texts go to
 * ps.strings with their bytes untouched, while control captions go to the form model converted
 * from Shift-JIS. The fixture supplies a host and a form and parses buffers in memory. The two
 * plain tests leave those out: one shows that the texts are read without a form, the other goes
 * through readStringFile and a real folder.
 */
#include "data/StringFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/TextFile.h"
#include "support/TestHost.h"

namespace evo {
namespace {

// "前進" (forward) and "停車" (stop) in Shift-JIS.
const std::string Zenshin = "\x91\x4F\x90\x69";
const std::string Teisha = "\x92\xE2\x8E\xD4";

// The two spaces on each side of EB show that values are not trimmed. [Display] is followed by two
// values, the menu's caption and then that of its first item.
const std::string FullFile = "[Forward]\r\n" + Zenshin + "\r\n" +
                             "[Neutral]\r\nN\r\n"
                             "[Reverse]\r\nR\r\n"
                             "[Stop]\r\n" +
                             Teisha + "\r\n" +
                             "[Pass]\r\nPass\r\n"
                             "[Stop2]\r\nStop2\r\n"
                             "[Neut]\r\nNeut\r\n"
                             "[Neut2]\r\nNeut2\r\n"
                             "[Apply]\r\nApply\r\n"
                             "[Hold]\r\nHold\r\n"
                             "[Hold2]\r\nHold2\r\n"
                             "[EB]\r\n  EB  \r\n"
                             "[Start]\r\n" +
                             Teisha + "\r\n" +
                             "[Move]\r\nIdou\r\n"
                             "[Display]\r\nHyouji\r\n" +
                             Zenshin + "(&H)\r\n" + "[Control]\r\nSeigyo\r\n";

class StringFile : public testing::Test {
protected:
    void SetUp() override {
        ps.host = &host;
        ps.form1 = std::make_unique<Form1Model>();
    }
    void read(const std::string& bytes) {
        TextReader text(bytes, "string.txt");
        readStrings(ps, text);
    }
    // Declared before ps and so destroyed after it, which keeps the pointer in ps.host valid as
    // long as ps lives.
    TestHost host;
    ProgramState ps;
};

TEST_F(StringFile, TextsStayBytesAndCaptionsAreConverted) {
    read(FullFile);
    const ScreenStrings& s = ps.strings;
    EXPECT_EQ(s.ForwardText, Zenshin);
    EXPECT_EQ(s.NeutralText, "N");
    EXPECT_EQ(s.ReverseText, "R");
    EXPECT_EQ(s.StopText, Teisha);
    EXPECT_EQ(s.PassText, "Pass");
    EXPECT_EQ(s.Stop2Text, "Stop2");
    EXPECT_EQ(s.NeutText, "Neut");
    EXPECT_EQ(s.Neut2Text, "Neut2");
    EXPECT_EQ(s.ApplyText, "Apply");
    EXPECT_EQ(s.HoldText, "Hold");
    EXPECT_EQ(s.Hold2Text, "Hold2");
    EXPECT_EQ(s.EBText, "  EB  ");
    // The same four bytes that StopText keeps raw arrive here as UTF-8.
    EXPECT_EQ(ps.form1->start1.caption, "停車");
    EXPECT_EQ(ps.form1->GoTo1.caption, "Idou");
    EXPECT_EQ(ps.form1->Show1.caption, "Hyouji");
    ASSERT_FALSE(ps.form1->Show1.items.empty());
    EXPECT_EQ(ps.form1->Show1.items[0].name, "menu_d1");
    EXPECT_EQ(ps.form1->Show1.items[0].caption, "前進(&H)");
    EXPECT_EQ(ps.form1->Controller1.caption, "Seigyo");
    EXPECT_EQ(ps.form1->Controller1.items.size(), 4u); // the items keep their captions
    EXPECT_EQ(ps.form1->Controller1.items[0].caption, "COM1");
}

TEST_F(StringFile, SimilarKeysDoNotCapture) {
    // "[Stop2]" is no "[Stop]" line, "[Neut2]" no "[Neut]", "[Hold2]" no "[Hold]".
    read("[Stop2]\r\nb\r\n[Neut2]\r\nd\r\n[Hold2]\r\nf\r\n");
    // A match that ignored the closing bracket would put "b" here.
    EXPECT_EQ(ps.strings.StopText, "");
    EXPECT_EQ(ps.strings.Stop2Text, "b");
    EXPECT_EQ(ps.strings.NeutText, "");
    EXPECT_EQ(ps.strings.Neut2Text, "d");
    EXPECT_EQ(ps.strings.HoldText, "");
    EXPECT_EQ(ps.strings.Hold2Text, "f");
}

TEST_F(StringFile, MissingKeysKeepDesignCaptionsAndValueLinesFeedLaterKeys) {
    // Set before the read, to show that an absent key leaves the old value instead of clearing it.
    ps.strings.EBText = "kept";
    // [Forward]'s value is the line "[Neutral]", which the later key [Neutral] then matches.
    read("[Forward]\r\n[Neutral]\r\nX\r\n[Pass] comment\r\n#P\r\n");
    EXPECT_EQ(ps.strings.ForwardText, "[Neutral]");
    EXPECT_EQ(ps.strings.NeutralText, "X");
    // Text after the bracket does not stop [Pass] from matching, and a leading "#" is part of the
    // value here.
    EXPECT_EQ(ps.strings.PassText, "#P");
    EXPECT_EQ(ps.strings.EBText, "kept");
    EXPECT_EQ(ps.form1->start1.caption, "Start");
    EXPECT_EQ(ps.form1->Show1.items[0].caption, "操作説明(&H)");
    EXPECT_EQ(ps.form1->Controller1.caption, "Controller(&C)");
}

// The text still holds the caption keys, so reading has to pass them without a form to write to.
TEST(StringFileWithoutWindow, SkipsTheCaptions) {
    ProgramState ps;
    TextReader text(FullFile, "string.txt");
    readStrings(ps, text);
    EXPECT_EQ(ps.strings.ForwardText, Zenshin);
    EXPECT_EQ(ps.strings.EBText, "  EB  ");
}

TEST(StringFileOnDisk, MissingFileIsNotFound) {
    auto dir =
        std::filesystem::temp_directory_path() / ("evo_strings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ProgramState ps;
    ps.dataDir = dir.string();
    EXPECT_THROW(readStringFile(ps), DataError);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next read.
    std::ofstream(dir / "String.txt", std::ios::binary) << "[EB]\r\nE\r\n";
    readStringFile(ps);
    EXPECT_EQ(ps.strings.EBText, "E");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace evo
