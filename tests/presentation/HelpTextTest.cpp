/*
 * Checks how operation.txt in the data directory becomes the help window's caption and lines, and
 * what remains when it cannot be read. Each case writes its own file, calls readHelpText and looks
 * at the result and at the errors the host collected.
 */
#include "presentation/HelpText.h"

#include <fstream>

#include <gtest/gtest.h>

#include "common/ProgramState.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

namespace evo {
namespace {

TEST(HelpText, FirstLineIsTheCaptionAndTheRestGoesToTheMemo) {
    struct Case {
        const char* file;
        const char* caption;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", "", {}}, // an empty file still gives its (empty) first line
        {"Keys", "Keys", {}},
        {"Keys\r\n", "Keys", {}},
        {"Keys\r\nz: power\r\n\r\n/: brake\r\n", "Keys", {"z: power", "", "/: brake"}},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        TestHost host;
        ProgramState ps;
        ps.dataDir = dir.path().string();
        ps.host = &host;
        // Binary mode keeps the CR LF pairs as written. The unnamed stream closes at the end of
        // this statement, so the text is on disk before it is read.
        std::ofstream(dir.path() / "operation.txt", std::ios::binary) << c.file;
        const HelpText help = readHelpText(ps);
        EXPECT_EQ(help.caption, c.caption) << c.file;
        EXPECT_EQ(help.lines, c.lines) << c.file;
        EXPECT_TRUE(host.errors.empty());
    }
}

TEST(HelpText, MissingFileIsReportedAndTheCaptionStays) {
    testing::TempDir dir;
    TestHost host;
    ProgramState ps;
    ps.dataDir = dir.path().string();
    ps.host = &host;
    const HelpText help = readHelpText(ps);
    // Unlike an empty file, which gives an empty caption, a missing one leaves the default.
    EXPECT_EQ(help.caption, "Help");
    EXPECT_TRUE(help.lines.empty());
    EXPECT_EQ(host.errors.size(), 1u);
}

} // namespace
} // namespace evo
