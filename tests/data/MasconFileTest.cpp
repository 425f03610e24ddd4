/*
 * Feeds short texts to the row reader and checks the table it leaves, both the rows and their
 * count. The other tests hand their text straight to readMascon through a TextReader; the last one
 * goes through readMasconFile, which looks in the folder named by ProgramState::dataDir. Beyond
 * plain reading, the tests fix which rows survive a short list or a failed read.
 */
#include "data/MasconFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/TextFile.h"

namespace evo {
namespace {

// Gives R1 to Rn without a closing "#", so a caller can test the end of the text or add the "#"
// itself.
std::string rows(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
        s += "R" + std::to_string(i) + "\r\n";
    }
    return s;
}

TEST(Mascon, RowsUntilHashOrEnd) {
    struct Case {
        std::string file;
        std::vector<std::string> first; // expected rows 1..n
        int count;
    } cases[] = {
        {"", {}, 0},
        {"P1\r\nP2\r\n#\r\nlater\r\n", {"P1", "P2"}, 2},
        {"P1\r\n\r\nP3\r\n#", {"P1", "", "P3"}, 3}, // an empty row stays empty
        {"P1\nP2", {"P1", "P2"}, 2},                // no "#": read to the end
        {"#x\r\nP1\r\n", {}, 0},                    // "#" first: nothing
        {" #\r\n", {" #"}, 1},                      // "#" must be the first character
        {"ABCDEFG\r\n\x1A"
         "P2\r\n",
         {"ABCDEFG"},
         1}, // Ctrl-Z ends the file
    };
    for (const auto& c : cases) {
        MasconTable t;
        TextReader text(c.file, "mascon.txt");
        readMascon(t, text);
        EXPECT_EQ(t.count, c.count) << c.file;
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            // Rows past the expected ones must still be empty, so a "#" or a later line stored by
            // mistake shows up here.
            EXPECT_EQ(t.rows[i], i < c.first.size() ? c.first[i] : "") << c.file << " row " << i;
        }
    }
}

TEST(Mascon, TwentySixRowsFitATwentySeventhFails) {
    MasconTable t;
    TextReader full(rows(26), "mascon.txt");
    readMascon(t, full);
    EXPECT_EQ(t.count, 26);
    EXPECT_EQ(t.rows[25], "R26");

    MasconTable u;
    TextReader over(rows(27) + "#\r\n", "mascon.txt");
    try {
        readMascon(u, over);
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_EQ(e.report(), "範囲チェックエラー\nmascon.txt:27");
    }
    EXPECT_EQ(u.rows[25], "R26"); // the rows before the failure stay
}

TEST(Mascon, RowsNotGivenKeepTheirValues) {
    MasconTable t;
    t.rows[0] = "old1";
    t.rows[5] = "old6";
    TextReader text("new1\r\n#\r\n", "mascon.txt");
    readMascon(t, text);
    EXPECT_EQ(t.rows[0], "new1");
    EXPECT_EQ(t.rows[5], "old6");
}

TEST(Mascon, ReadsTheFileFromTheDataFolder) {
    auto dir =
        std::filesystem::temp_directory_path() / ("evo_mascon_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ProgramState ps;
    ps.dataDir = dir.string();
    try {
        readMasconFile(ps);
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_EQ(e.text(), "ファイルが見つかりません");
        EXPECT_EQ(e.file(), "mascon.txt");
    }
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the file is read.
    std::ofstream(dir / "mascon.txt", std::ios::binary) << "N1\r\nN2\r\n#\r\n";
    readMasconFile(ps);
    EXPECT_EQ(ps.mascon.rows[1], "N2");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace evo
