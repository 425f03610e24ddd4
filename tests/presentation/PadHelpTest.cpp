#include "presentation/PadHelp.h"

#include <gtest/gtest.h>

namespace evo {
namespace {

// Columns of the cab font: ASCII takes one, every other character two.
int columns(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) {
        if (c < 0x80) {
            n += 1;
        } else if ((c & 0xC0) != 0x80) {
            n += 2; // the lead byte of a multi-byte character
        }
    }
    return n;
}

// The help memo is 225 px wide with a scroll bar: 26 columns of 8 px are seen whole.
TEST(PadHelp, EveryLineFitsTheHelpMemo) {
    const std::vector<std::string> lines = gamePadHelpLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), ""); // apart from the lines before it
    for (const std::string& line : lines) {
        EXPECT_LE(columns(line), 26) << line;
    }
}

} // namespace
} // namespace evo
