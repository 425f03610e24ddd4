// The demo's help text: per train, the keys that act for its handle mode and no others.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/Keyboard.h"
#include "media/TextCodec.h"

namespace {

// The lines of operation.txt from the title of a train's section to the next blank line.
std::vector<std::string> section(const std::string& title) {
    std::ifstream in(std::string(EVO_BINARY_DIR) + "/demo/operation.txt", std::ios::binary);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        line = evo::cp932ToUtf8(line);
        if (inside && line.empty()) {
            break;
        }
        if (inside) {
            lines.push_back(line);
        }
        inside = inside || line.find(title) != std::string::npos;
    }
    return lines;
}

// The first word of each line that names keys: the single characters listed.
std::string listedCharacters(const std::vector<std::string>& lines) {
    std::string keys;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        for (std::string w; words >> w && (w.size() == 1 || w == "space");) {
            keys += w == "space" ? ' ' : w[0];
        }
    }
    return keys;
}

TEST(DemoHelp, ListsTheKeysOfEachTrainsHandleMode) {
    struct Case {
        const char* title;
        int handle;
        const char* listed;    // must be there
        const char* notListed; // keys that do nothing for this train
    } cases[] = {
        {"【789", 1, "za,./0582r", ";q"},
        {"【701", 0, "zaq0582r", ";/,."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<std::string> lines = section(c.title);
        ASSERT_FALSE(lines.empty());
        const std::string keys = listedCharacters(lines);
        std::string expected;
        for (const evo::KeyHelpLine& line : evo::keyHelp(c.handle)) {
            std::istringstream words(line.keys);
            for (std::string w; words >> w && (w.size() == 1 || w == "space");) {
                expected += w == "space" ? ' ' : w[0];
            }
        }
        EXPECT_EQ(keys, expected);
        for (const char* k = c.listed; *k; ++k) {
            EXPECT_NE(keys.find(*k), std::string::npos) << *k;
        }
        for (const char* k = c.notListed; *k; ++k) {
            EXPECT_EQ(keys.find(*k), std::string::npos) << *k;
        }
        bool reset = false;
        for (const std::string& line : lines) {
            reset = reset || line.find("EB装置リセット") != std::string::npos;
        }
        EXPECT_TRUE(reset) << "the EB device's reset is not listed";
    }
}

} // namespace
