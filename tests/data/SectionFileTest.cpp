#include "data/SectionFile.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/DataError.h"

namespace evo {
namespace {

// A small file layout of every value kind: single text and integer keys, a fixed-count key,
// a numeric list of two-line entries, a text list and an alone-only key.
struct Sample {
    std::string name = "unset";
    int cars = -1;
    Fixed4 speed = Fixed4::fromInt(-1);
    long double rate = -1;
    std::array<int, 3> xyz{-1, -1, -1};
    struct Entry {
        int frame = 0;
        std::string text;
    };
    std::array<Entry, 4> stations{};
    int stationCount = -1;
    std::array<std::string, 3> words{};
    int wordCount = -1;
    int sound = -1;
    std::vector<std::string> seen; // lines the keyless rule saw
};

std::vector<SectionKey> sampleTable(Sample& s) {
    return {
        {"[Name]", [&](SectionReader& r) { s.name = r.readText(); }},
        {"[Cars]", [&](SectionReader& r) { s.cars = r.readInt(); }},
        {"[Speed]", [&](SectionReader& r) { s.speed = r.readFixed4(); }},
        {"[Rate]", [&](SectionReader& r) { s.rate = r.readExtended(); }},
        {"[XYZ]",
         [&](SectionReader& r) {
             for (int& v : s.xyz) {
                 v = r.readInt();
             }
         }},
        {"[Station]",
         [&](SectionReader& r) {
             r.readList(s.stationCount, int(s.stations.size()), 2,
                        [&](int i, const std::string& first) {
                            s.stations[i].text = first;
                            s.stations[i].frame = r.readInt();
                        });
         }},
        {"[Words]",
         [&](SectionReader& r) {
             r.readList(s.wordCount, int(s.words.size()), 1,
                        [&](int i, const std::string& first) { s.words[i] = first; });
         }},
        {"[Sound]", [&](SectionReader& r) { s.sound = r.readInt(); }, 10, true},
    };
}

Sample read(const std::string& bytes) {
    Sample s;
    TextReader text(bytes, "f.txt");
    auto table = sampleTable(s);
    readSectionFile(text, table);
    return s;
}

// Reads and expects a failure; returns what was stored before it and the error's report.
std::pair<Sample, std::string> readFailing(const std::string& bytes) {
    Sample s;
    TextReader text(bytes, "f.txt");
    auto table = sampleTable(s);
    try {
        readSectionFile(text, table);
        ADD_FAILURE() << "no error for " << bytes;
        return {s, ""};
    } catch (const DataError& e) {
        return {s, e.report()};
    }
}

TEST(SectionFile, ReadsEveryValueKindInAnyOrder) {
    Sample s = read("junk line\r\n"
                    "[Words]\r\nalpha\r\n\r\n#end\r\n"
                    "[Station]\r\nA\r\n100\r\nB\r\n$20\r\n#\r\n"
                    "[XYZ]\r\n1\r\n-2\r\n3\r\n"
                    "[Rate]\r\n0.5\r\n"
                    "[Speed]\r\n12.34567\r\n"
                    "[Cars]\r\n6\r\n"
                    "[Name]\r\n  two words  \r\n");
    EXPECT_EQ(s.name, "  two words  ");
    EXPECT_EQ(s.cars, 6);
    EXPECT_EQ(s.speed.raw, 123457);
    EXPECT_EQ(s.rate, 0.5L);
    EXPECT_EQ(s.xyz, (std::array<int, 3>{1, -2, 3}));
    ASSERT_EQ(s.stationCount, 2);
    EXPECT_EQ(s.stations[0].text, "A");
    EXPECT_EQ(s.stations[0].frame, 100);
    EXPECT_EQ(s.stations[1].text, "B");
    EXPECT_EQ(s.stations[1].frame, 32);
    ASSERT_EQ(s.wordCount, 2);
    EXPECT_EQ(s.words[0], "alpha");
    EXPECT_EQ(s.words[1], "");
}

TEST(SectionFile, MissingKeysLeaveSettingsAsTheyWere) {
    Sample s = read("[Cars]\n4\n");
    EXPECT_EQ(s.cars, 4);
    EXPECT_EQ(s.name, "unset");
    EXPECT_EQ(s.stationCount, -1);
}

TEST(SectionFile, KeyMatching) {
    struct Case {
        const char* file;
        int cars;
        int sound;
    } cases[] = {
        {"[Cars] comment\r\n5\r\n", 5, -1},   // text behind a key is ignored
        {"[Cars]5\r\n7\r\n", 7, -1},          // even without a blank
        {" [Cars]\r\n5\r\n", -1, -1},         // the key must start the line
        {"[cars]\r\n5\r\n", -1, -1},          // case-sensitive
        {"[Car]\r\n5\r\n", -1, -1},           // shorter than the key
        {"[Sound]\r\n9\r\n", -1, 9},          // alone on its line
        {"[Sound] comment\r\n9\r\n", -1, -1}, // not with text behind it
        {"[Sound] \r\n9\r\n", -1, -1},        // nor a trailing blank
        {"[Sound]\r\n9\r\n[Sound]x\r\n8\r\n", -1, 9},
    };
    for (const auto& c : cases) {
        Sample s = read(c.file);
        EXPECT_EQ(s.cars, c.cars) << c.file;
        EXPECT_EQ(s.sound, c.sound) << c.file;
    }
}

TEST(SectionFile, DuplicateKeysKeepTheSecondValueAndList) {
    Sample s = read("[Cars]\n1\n[Words]\na\nb\nc\n#\n[Cars]\n2\n[Words]\nz\n#\n");
    EXPECT_EQ(s.cars, 2);
    ASSERT_EQ(s.wordCount, 1);
    EXPECT_EQ(s.words[0], "z");
    EXPECT_EQ(s.words[1], "b"); // the first list's later entries are not cleared
}

TEST(SectionFile, HashOnlyEndsAListOnAnEntrysFirstLine) {
    Sample s = read("[Name]\n#not a comment\n[Station]\n#x\n[Words]\n#\n");
    EXPECT_EQ(s.name, "#not a comment");
    EXPECT_EQ(s.stationCount, 0);
    EXPECT_EQ(s.wordCount, 0);
    // The second line of an entry is not tested: "#" there is a (bad) integer.
    auto [t, report] = readFailing("[Station]\nA\n#\n");
    EXPECT_EQ(report, "'#' は整数ではありません\nf.txt:3");
}

TEST(SectionFile, LaterKeysSeeTheLastValueLineRead) {
    // [Name] reads "[Cars]" as its value; [Cars], later in the table, is then tested against
    // that same line and matches.
    Sample s = read("[Name]\n[Cars]\n3\n");
    EXPECT_EQ(s.name, "[Cars]");
    EXPECT_EQ(s.cars, 3);
    // [Cars] comes before [Words] in the table: a [Cars] line consumed as a [Words] entry
    // is never tested as a key again.
    s = read("[Words]\n[Cars]\n#\n4\n");
    EXPECT_EQ(s.words[0], "[Cars]");
    EXPECT_EQ(s.cars, -1);
    // A list's end line is what the keys after it see.
    s = read("[Station]\n#[Words]\nq\n#\n");
    EXPECT_EQ(s.stationCount, 0);
    EXPECT_EQ(s.wordCount, -1); // "#[Words]" does not start with "[Words]"
}

TEST(SectionFile, KeylessRulesRunOnEveryPass) {
    Sample s;
    auto table = sampleTable(s);
    table.insert(table.begin() + 1,
                 SectionKey{nullptr, [&](SectionReader& r) { s.seen.push_back(r.current()); }});
    TextReader text("a\n[Name]\nv\nb", "f.txt");
    readSectionFile(text, table);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"a", "v", "b"}));
}

TEST(SectionFile, ListsWithoutEndLine) {
    // A numeric list fails on the first empty line past the end.
    auto [s, report] = readFailing("[Station]\nA\n1\n");
    EXPECT_EQ(s.stationCount, 1);
    EXPECT_EQ(s.stations[0].frame, 1);
    EXPECT_EQ(report, "'' は整数ではありません\nf.txt:5");
    // A text list fills to its capacity with empty entries, then the range error.
    auto [t, report2] = readFailing("[Words]\nw\n");
    EXPECT_EQ(t.wordCount, 3);
    EXPECT_EQ(t.words[0], "w");
    EXPECT_EQ(t.words[2], "");
    EXPECT_EQ(report2, "範囲チェックエラー\nf.txt:5");
}

TEST(SectionFile, CapacityAndFailuresKeepWhatWasStored) {
    auto [s, report] = readFailing("[Cars]\n8\n[Words]\na\nb\nc\nd\n#\n[Name]\nlater\n");
    EXPECT_EQ(s.cars, 8);
    EXPECT_EQ(s.wordCount, 3);
    EXPECT_EQ(s.words[2], "c");
    EXPECT_EQ(s.name, "unset"); // nothing after the failing line is read
    EXPECT_EQ(report, "範囲チェックエラー\nf.txt:7");
    // Exactly the capacity is fine.
    Sample full = read("[Words]\na\nb\nc\n#\n");
    EXPECT_EQ(full.wordCount, 3);

    auto [t, report2] = readFailing("[Name]\nn\n[Cars]\n6 \n[Rate]\n1\n");
    EXPECT_EQ(t.name, "n");
    EXPECT_EQ(report2, "'6 ' は整数ではありません\nf.txt:4");
    auto [u, report3] = readFailing("[XYZ]\n1\n2\nx\n");
    EXPECT_EQ(u.xyz, (std::array<int, 3>{1, 2, -1}));
    EXPECT_EQ(report3, "'x' は整数ではありません\nf.txt:4");
    auto [v, report4] = readFailing("[Speed]\n1,5\n");
    EXPECT_EQ(report4, "'1,5' は浮動小数点数ではありません\nf.txt:2");
}

TEST(SectionFile, ListStartAndFixedEntryLength) {
    Sample s;
    TextReader text("a\nb\n#\nrest", "f.txt");
    SectionReader r(text);
    std::vector<std::pair<int, std::string>> got;
    int count = -1;
    r.readList(
        count, 4, 1, [&](int i, const std::string& first) { got.emplace_back(i, first); }, 2);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{2, "a"}, {3, "b"}}));
    EXPECT_EQ(r.current(), "#");

    // An entry reader that reads less than its entry still moves on by a whole entry.
    TextReader text2("a\nskip\nb\nskip\n#\n", "f.txt");
    SectionReader r2(text2);
    std::vector<std::string> firsts;
    r2.readList(count, 4, 2, [&](int, const std::string& first) { firsts.push_back(first); });
    EXPECT_EQ(firsts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(count, 2);

    TextReader text3("a\n", "f.txt");
    SectionReader r3(text3);
    EXPECT_THROW(r3.readList(count, 6, 1, nullptr, 6), DataError);
}

} // namespace
} // namespace evo
