// A drive in English and in Japanese: the program's texts follow LANG, the simulation does
// not. The drive is the README's first drive, which has to reach the first stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/StateField.h"

namespace {

using evo::field;

// The headless state lines of the README's first drive, run under LANG=`lang` with settings
// of its own (so that no saved language choice counts).
std::vector<std::string> firstDrive(const std::string& lang) {
    const auto dir = std::filesystem::path(EVO_BINARY_DIR) / "e2e-work" / ("language-" + lang);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cmd = "env -u LC_ALL -u LC_MESSAGES LANG=" + lang + " XDG_CONFIG_HOME='" +
                            dir.string() +
                            "' " EVO_BINARY_DIR "/app/evoruvozu --headless --data '" +
                            EVO_BINARY_DIR "/demo' --train 789 --script '" EVO_SOURCE_DIR
                                           "/tests/e2e/FirstDrive.txt' --state '" +
                            (dir / "states").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> lines;
    std::ifstream in(dir / "states");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::filesystem::remove_all(dir);
    return lines;
}

TEST(LanguageDrive, StateLinesAreTheSameInEnglishAndJapanese) {
    const std::vector<std::string> english = firstDrive("en_US.UTF-8");
    const std::vector<std::string> japanese = firstDrive("ja_JP.UTF-8");
    ASSERT_GT(english.size(), 30u);
    EXPECT_EQ(english, japanese);
    // The README's drive ends standing at the first stop with the doors open.
    const std::string& last = english.back();
    EXPECT_EQ(field(last, "Label4"), "東町") << last;
    EXPECT_EQ(field(last, "DoorsOpen"), "1") << last;
    const int frame = std::stoi(field(last, "FrameIndex"));
    EXPECT_GE(frame, 6440);
    EXPECT_LE(frame, 6560);
}

} // namespace
