/*
 * Pins down how data files become values: TextReader cuts bytes into counted lines, and toInteger,
 * toFixed4 and toExtended turn one line into a number or raise a DataError. The converters take a
 * reader beside the line because the error names that reader's file and the number of the line
 * last read. Tests of error positions therefore advance a reader first, even when the text being
 * converted comes from a table. The on-disk tests add the opening of files by name, with a fresh
 * folder for each test.
 */
#include "data/TextFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "support/TestHost.h"

namespace evo {
namespace {

// Testing eof() before each read means that a final line break adds no empty line: "a\nb\n" gives
// two lines, not three.
std::vector<std::string> readAll(const std::string& bytes, int extra = 0) {
    TextReader r(bytes, "t.txt");
    std::vector<std::string> lines;
    while (!r.eof()) {
        lines.push_back(r.readLine());
    }
    for (int i = 0; i < extra; ++i) {
        lines.push_back(r.readLine());
    }
    return lines;
}

using Lines = std::vector<std::string>;

// "\r\n" is one break, and a lone "\r" or "\n" is one too. So "\r\r\n" is two breaks with an empty
// line between them, and so is "\n\r". The byte 0x1A ends the text wherever it stands, and adds no
// line of its own after a break.
TEST(TextReader, LineEnds) {
    // Literals are split after \x1A because a hex escape takes in every hex digit that follows,
    // such as the "c" or "abc" here.
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\nb\x1A"
         "c\r\nd",
         {"a", "b"}},
        {"\x1A"
         "abc",
         {}},
        {"a\r\n\x1A", {"a"}},
        {" x \t\r\n", {" x \t"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAll(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST(TextReader, LongLineAndBytesStayAsTheyAre) {
    std::string longLine(TextReader::MaxLineBytes - 3, 'x');
    // These three bytes bring the line to exactly MaxLineBytes, the longest length accepted. The
    // bytes above 0x7F and the backslash must come back unchanged.
    longLine += "\x82\xA0\x5C";
    EXPECT_EQ(readAll(longLine + "\r\nz"), (Lines{longLine, "z"}));
}

// A line beyond the limit (a 50 MB number or file name) fails at once, naming file and line.
TEST(TextReader, ALineBeyondTheLimitIsTheRangeError) {
    // The limit has to hold both when a line break follows and when the text simply ends.
    for (const char* end : {"\r\nz", ""}) {
        TextReader r("a\r\n" + std::string(TextReader::MaxLineBytes + 1, '7') + end, "t.txt");
        EXPECT_EQ(r.readLine(), "a");
        try {
            r.readLine();
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            // The failing line is already counted, so the report says 2 although that line was
            // never returned.
            EXPECT_EQ(e.report(), "範囲チェックエラー\nt.txt:2");
        }
    }
}

TEST(TextReader, PastTheEndGivesEmptyLinesAndCountsThem) {
    TextReader r("a\r\nb", "t.txt");
    // The count is 0 before the first read and rises with each readLine, so two real lines and two
    // reads past the end make 4.
    EXPECT_EQ(r.lineNumber(), 0);
    EXPECT_EQ(r.readLine(), "a");
    EXPECT_EQ(r.readLine(), "b");
    EXPECT_TRUE(r.eof());
    EXPECT_EQ(r.readLine(), "");
    EXPECT_EQ(r.readLine(), "");
    EXPECT_EQ(r.lineNumber(), 4);
}

// Blanks may come first, then a sign, then decimal digits or a hex number after "$" or "0x". The
// sign stands before the prefix: "-$10" is minus 16. INT_MIN must be accepted although its
// magnitude does not fit in an int.
TEST(Conversion, Integers) {
    struct Case {
        const char* line;
        int value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"   12", 12},
        {"\t-3", -3},
        {"007", 7},
        {"$1F", 31},
        {"$ff", 255},
        {"0x10", 16},
        {"0XaB", 171},
        {"-$10", -16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$7FFFFFFF", INT_MAX},
    };
    TextReader at("", "route.txt");
    for (const auto& c : cases) {
        EXPECT_EQ(toInteger(c.line, at), c.value) << c.line;
    }
}

// Unlike leading blanks, trailing ones are refused. Values one step outside int fail on both
// sides, and "$80000000" is an error rather than wrapping round to a negative number.
TEST(Conversion, NotIntegers) {
    const char* bad[] = {"",
                         " ",
                         "12 ",
                         "1 2",
                         "1.0",
                         "abc",
                         "+-1",
                         "--1",
                         "-",
                         "$",
                         "0x",
                         "$-1",
                         "1e3",
                         "2147483648",
                         "-2147483649",
                         "$80000000",
                         "99999999999999999999",
                         "１",
                         "12\t",
                         "0x1G"};
    // Two of the three lines are read, which puts the reports at route.txt:2.
    TextReader at("a\r\nb\r\nc", "route.txt");
    at.readLine();
    at.readLine();
    for (const char* line : bad) {
        try {
            toInteger(line, at);
            // ADD_FAILURE does not leave the test, so the remaining entries are still tried.
            ADD_FAILURE() << "accepted '" << line << "'";
        } catch (const DataError& e) {
            EXPECT_EQ(e.report(), std::string("'") + line + "' は整数ではありません\nroute.txt:2");
        }
    }
}

// The raw value counts ten-thousandths, so 1.5 is 15000. Ties go to the even neighbour: 0.00015 is
// 1.5 units and gives 2, 0.00025 is 2.5 units and also gives 2, and 0.00005 is half a unit and
// gives 0. Blanks after the number are accepted here, unlike in toInteger.
TEST(Conversion, DecimalsToFixed4RoundToNearestHalvesToEven) {
    struct Case {
        const char* line;
        std::int64_t raw;
    } cases[] = {
        {"0", 0},         {"1.5", 15000},    {"-2.25", -22500}, {"+3", 30000},
        {".5", 5000},     {"5.", 50000},     {"1e2", 1000000},  {"2.5E-3", 25},
        {"  0.1 ", 1000}, {"0.12344", 1234}, {"0.12346", 1235}, {"0.00005", 0},
        {"0.00015", 2},   {"0.00025", 2},    {"-0.00015", -2},  {"123456789.0001", 1234567890001},
    };
    TextReader at("", "t.txt");
    for (const auto& c : cases) {
        EXPECT_EQ(toFixed4(c.line, at).raw, c.raw) << c.line;
    }
}

TEST(Conversion, DecimalsToExtended) {
    TextReader at("", "t.txt");
    // Compared with a long double literal, so a conversion by way of double would lose digits and
    // fail. 1e4000 below is far outside the range of double as well.
    EXPECT_EQ(toExtended("0.1", at), 0.1L);
    EXPECT_EQ(toExtended("-1.25e3", at), -1250.0L);
    EXPECT_EQ(toExtended("1e4000", at), 1e4000L);
}

TEST(Conversion, NotDecimals) {
    // "inf", "nan" and "0x1" are forms that the C library's own parsing accepts, but they are no
    // numbers in a data file. "1e99999" is too large even for long double.
    const char* bad[] = {"",   "  ",  "abc", "1,5", "1.2.3", "--1", "+-1", "1e",
                         "e5", "inf", "nan", "0x1", "$1",    "1 2", ".",   "1e99999"};
    TextReader at("x\r\n", "train.txt");
    at.readLine();
    for (const char* line : bad) {
        for (int kind = 0; kind < 2; ++kind) {
            try {
                // The casts to void give both branches the same type, as the conditional operator
                // needs, and drop the unused result.
                kind == 0 ? (void)toFixed4(line, at) : (void)toExtended(line, at);
                ADD_FAILURE() << "accepted '" << line << "'";
            } catch (const DataError& e) {
                EXPECT_EQ(e.report(),
                          std::string("'") + line + "' は浮動小数点数ではありません\ntrain.txt:1");
            }
        }
    }
    // Within long double but beyond what a Fixed4 holds.
    EXPECT_THROW(toFixed4("1e300", at), DataError);
    EXPECT_NO_THROW(toExtended("1e300", at));
}

TEST(Conversion, RangeErrorNamesFileAndLine) {
    TextReader at("a\r\nb\r\nc", "mascon.txt");
    at.readLine();
    at.readLine();
    at.readLine();
    try {
        rangeError(at);
    } catch (const DataError& e) {
        EXPECT_EQ(e.report(), "範囲チェックエラー\nmascon.txt:3");
    }
}

class TextFileOnDisk : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders. Whatever an earlier run left under the same name is removed before the
        // folder is made.
        dir = std::filesystem::temp_directory_path() /
              ("evo_textfile_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "sub");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

TEST_F(TextFileOnDisk, OpensByMappedNameAndReadsLines) {
    write("Mascon.TXT", "a\r\nb");
    write("sub/x.txt", "y\n");
    TextReader r = openTextFile(dir.string(), "mascon.txt");
    // The reader keeps the name as it was asked for, not the spelling found on disk.
    EXPECT_EQ(r.fileName(), "mascon.txt");
    EXPECT_EQ(r.readLine(), "a");
    EXPECT_EQ(r.readLine(), "b");
    EXPECT_TRUE(r.eof());
    // Both letter case and the backslash are mapped, so this finds sub/x.txt.
    EXPECT_EQ(openTextFile(dir.string(), "SUB\\X.txt").readLine(), "y");
}

TEST_F(TextFileOnDisk, MissingFileOrFolderIsNotFound) {
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0); // never waited on
    // A missing file, a folder and a pipe all give the same message with the requested name.
    // Opening the pipe for reading would block until a writer came.
    for (const char* name : {"nothing.txt", "sub", "fifo.txt"}) {
        try {
            openTextFile(dir.string(), name);
            ADD_FAILURE() << name;
        } catch (const DataError& e) {
            EXPECT_EQ(e.text(), "ファイルが見つかりません");
            EXPECT_EQ(e.file(), name);
        }
    }
}

// A huge file is not read whole: the reading stops at the first over-long line, which raises
// the range error at its line, and a file larger than any data file is refused by its name.
TEST_F(TextFileOnDisk, HugeFilesStopAtTheFirstLongLineOrAreRefused) {
    {
        // The inner block closes the stream, so everything is written before the file is resized.
        std::ofstream out(dir / "route.txt", std::ios::binary);
        out << "[LineName]\r\nA\r\n" << std::string(TextReader::MaxLineBytes + 10, 'x');
    }
    std::filesystem::resize_file(dir / "route.txt", std::uintmax_t{1} << 32); // 4 GiB, sparse
    TextReader r = openTextFile(dir.string(), "route.txt");
    EXPECT_EQ(r.readLine(), "[LineName]");
    EXPECT_EQ(r.readLine(), "A");
    try {
        r.readLine();
        ADD_FAILURE() << "no range error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.line(), 3);
    }

    {
        std::ofstream out(dir / "big.txt", std::ios::binary);
        const std::string lines(1 << 20, '\n');
        // The limit shifted by 20 is its size in MiB, and "<=" writes one block more: 65 blocks
        // for 64 MiB. Each line is empty, so the line limit cannot be what refuses the file.
        for (std::size_t i = 0; i <= TextReader::MaxFileBytes >> 20; ++i) {
            out << lines;
        }
    }
    try {
        openTextFile(dir.string(), "big.txt");
        ADD_FAILURE() << "read";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "big.txt");
        EXPECT_EQ(e.text(), "the file is larger than 64 MiB");
    }
}

TEST_F(TextFileOnDisk, ErrorTextShowsTheLineConvertedForDisplay) {
    write("route.txt", "\x82\xA0\r\n");
    ProgramState ps;
    TestHost host;
    ps.host = &host;
    ps.dataDir = dir.string();
    TextReader r = openDataFile(ps, "route.txt");
    std::string line = r.readLine();
    try {
        toInteger(line, r);
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_EQ(e.report(), "'あ' は整数ではありません\nroute.txt:1");
    }
}

} // namespace
} // namespace evo
