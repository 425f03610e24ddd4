/*
 * Checks how controller mapping texts become PadMapping records and how several such files
 * combine. Single texts go through a TextReader into readPadMap, which throws a DataError at the
 * first bad line, while loadPadMappings takes a list of paths, collects the errors and hands them
 * to the host. Lookups then go through findPadMapping, where the order of the files decides which
 * mapping wins. The shipped file is also compared with the mappings built into the program.
 */
#include "data/PadMapFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "controls/GamePad.h"
#include "data/TextFile.h"
#include "support/TestHost.h"

namespace evo {
namespace {

// For texts expected to be good: a DataError is not caught here and fails the calling test.
std::vector<PadMapping> read(const std::string& text) {
    TextReader reader(text, "controllers.txt");
    std::vector<PadMapping> out;
    readPadMap(out, reader);
    return out;
}

TEST(PadMapFile, ReadsControllersWithTheirAxesButtonsAndHats) {
    // Axis entries take four lines (axis, low end, high end, action), button entries two and hat
    // entries three. Axis 1 appears twice with ranges that meet at -100 and -99, so one axis can
    // carry several actions.
    const auto maps = read("comment lines are skipped\r\n"
                           "[Controller]\r\n0f0d:00c1\r\n[Name]\r\nMy handle\r\n"
                           "[Axis]\r\n1\r\n-32768\r\n-100\r\n16\r\n1\r\n-99\r\n32767\r\n7\r\n#\r\n"
                           "[Button]\r\n0\r\nchar space\r\n5\r\nvkey F1 shift\r\n#\r\n"
                           "[Hat]\r\n0\r\nleft\r\nwheel down\r\n#\r\n"
                           "[Controller]\r\nguid:00AB0000000000000000000000000000\r\n"
                           "[Layout]\r\ngamepad\r\n[Button]\r\n6\r\nreverser forward\r\n#\r\n");
    ASSERT_EQ(maps.size(), 2u);
    const PadMapping& a = maps[0];
    // The two forms of a match are brought to different cases: vendor and product become upper
    // case, while a guid becomes lower case.
    EXPECT_EQ(a.match, "0F0D:00C1");
    EXPECT_EQ(a.name, "My handle");
    EXPECT_FALSE(a.gamepadLayout);
    ASSERT_EQ(a.axes.size(), 2u);
    EXPECT_EQ(a.axes[1],
              (PadAxisRange{1, -99, 32767, {.kind = PadAction::Kind::Line, .value = 7}}));
    ASSERT_EQ(a.buttons.size(), 2u);
    EXPECT_EQ(a.buttons[0].action, (PadAction{.kind = PadAction::Kind::Char, .value = ' '}));
    // F1 has key code 112, and the word after the key name sets the shift flag instead of changing
    // the code.
    EXPECT_EQ(a.buttons[1].action,
              (PadAction{.kind = PadAction::Kind::VKey, .value = 112, .shift = true}));
    ASSERT_EQ(a.hats.size(), 1u);
    EXPECT_EQ(a.hats[0].direction, HatLeft);
    EXPECT_EQ(a.hats[0].action.kind, PadAction::Kind::WheelDown);
    EXPECT_EQ(maps[1].match, "guid:00ab0000000000000000000000000000");
    EXPECT_TRUE(maps[1].gamepadLayout);
}

TEST(PadMapFile, ErrorsNameTheFileAndLine) {
    struct Case {
        std::string file;
        std::string text;
        int line;
        std::size_t kept; // mappings read before the bad one
    } cases[] = {
        {"[Name]\nX\n", "[Controller] がありません", 1, 0},
        {"[Controller]\n0F0D-00C1\n", "'0F0D-00C1' はコントローラの指定ではありません", 2, 0},
        {"[Controller]\ngamepad\n[Layout]\nsideways\n", "'sideways' は配置ではありません", 4, 0},
        {"[Controller]\ngamepad\n[Controller]\n0001:0002\n[Button]\n0\n23\n#\n",
         "'23' はコントローラの操作ではありません", 7, 1},
        {"[Controller]\ngamepad\n[Button]\n0\nwheel left\n#\n",
         "'wheel left' はコントローラの操作ではありません", 5, 0},
        {"[Controller]\ngamepad\n[Axis]\n1\n-40000\n0\n16\n#\n", "範囲チェックエラー", 5, 0},
        {"[Controller]\ngamepad\n[Axis]\n1\n10\n0\n16\n#\n", "範囲チェックエラー", 6, 0},
        {"[Controller]\ngamepad\n[Axis]\nleft\n0\n10\n16\n#\n", "'left' は整数ではありません", 4,
         0},
        {"[Controller]\ngamepad\n[Button]\n300\n20\n#\n", "範囲チェックエラー", 4, 0},
        {"[Controller]\ngamepad\n[Hat]\n0\nnorth\n20\n#\n", "'north' はハットの向きではありません",
         5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TextReader reader(c.file, "controllers.txt");
        std::vector<PadMapping> out;
        try {
            readPadMap(out, reader);
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.file(), "controllers.txt");
            EXPECT_EQ(e.line(), c.line);
        }
        // A mapping reaches the output only once it is complete. In the case with two controllers
        // the first is kept and the one with action 23 is not, which gives 1.
        EXPECT_EQ(out.size(), c.kept);
    }
}

TEST(PadMapFile, ActionTexts) {
    using K = PadAction::Kind;
    struct Case {
        const char* text;
        bool ok;
        PadAction action;
    } cases[] = {
        {"1", true, {.kind = K::Line, .value = 1}},
        {"22", true, {.kind = K::Line, .value = 22}},
        {"0", false, {}},
        {"char d", true, {.kind = K::Char, .value = 'd'}},
        {"char dd", false, {}},
        {"vkey Enter", true, {.kind = K::VKey, .value = 13}},
        {"vkey F12 ctrl alt", true, {.kind = K::VKey, .value = 123, .ctrl = true, .alt = true}},
        {"vkey F13", false, {}},
        {"wheel up", true, {.kind = K::WheelUp}},
        {"reverser back", true, {.kind = K::ReverserBack}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        PadAction a;
        // The parsed action is compared only on success, so nothing is fixed about what a rejected
        // text leaves in it.
        EXPECT_EQ(parsePadAction(c.text, a), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a, c.action) << c.text;
        }
    }
}

// The file shipped with the program is the built-in mapping written out.
TEST(PadMapFile, TheShippedFileIsTheBuiltInMapping) {
    // Binary mode passes the line ends on unchanged, as the reader itself must cope with them.
    std::ifstream in(std::string(EVO_SOURCE_DIR) + "/data/controllers.txt", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Comparing the vectors makes the order of the mappings count as well as their contents.
    EXPECT_EQ(read(bytes), builtinPadMappings());
}

TEST(PadMapFile, EarlierFilesWinAndErrorsAreReported) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("evo_padmap_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Returns the full path, since loadPadMappings takes paths and repeats them in its error text.
    // The stream is a temporary, so the file is closed before the path is used.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    const std::string user = write("user.txt", "[Controller]\n0F0D:00C1\n[Name]\nUser\n");
    const std::string scenario =
        write("scenario.txt", "[Controller]\n0F0D:00C1\n[Name]\nScenario\n"
                              "[Controller]\n1111:2222\n[Name]\nOwn\n[Button]\nx\nchar z\n#\n"
                              "[Controller]\n3333:4444\n[Hat]\n0\nsideways\nchar z\n#\n");
    ProgramState ps;
    TestHost host;
    ps.host = &host;
    // The missing file in the middle must be passed over silently: the single error box checked
    // below speaks only of the scenario file.
    loadPadMappings(ps, {user, (dir / "missing.txt").string(), scenario});
    // The folder goes before the first ASSERT, which would leave the test early and skip the
    // cleanup.
    std::filesystem::remove_all(dir);

    // One box for the file, with every error in it.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "'x' は整数ではありません\n" + scenario +
                                  ":10\n\n'sideways' はハットの向きではありません\n" + scenario +
                                  ":17");
    const PadInfo handle{.vendor = 0x0F0D, .product = 0x00C1};
    // User and scenario files both map 0F0D:00C1; the user file comes first in the list, so its
    // name is found. A negative index means no mapping fits.
    const int m = findPadMapping(ps.pads.mappings, handle);
    ASSERT_GE(m, 0);
    EXPECT_EQ(ps.pads.mappings[static_cast<std::size_t>(m)].name, "User");
    EXPECT_LT(findPadMapping(ps.pads.mappings, {.vendor = 0x1111, .product = 0x2222}), 0);
    // The built-in mappings stay under the files.
    EXPECT_GE(findPadMapping(ps.pads.mappings, {.vendor = 0x33DD, .product = 0x0002}), 0);
    // Any device flagged as a gamepad finds a built-in mapping, whatever its name; without the
    // flag there is none.
    EXPECT_GE(findPadMapping(ps.pads.mappings, {.name = "Any pad", .gamepad = true}), 0);
    EXPECT_LT(findPadMapping(ps.pads.mappings, {.name = "Any stick"}), 0);
}

} // namespace
} // namespace evo
