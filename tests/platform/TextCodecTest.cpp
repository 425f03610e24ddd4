#include "media/TextCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace evo {
namespace {

const std::string Replacement = "\xEF\xBF\xBD";

TEST(TextCodec, Cp932ToUtf8) {
    struct Case {
        std::string sjis;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"abc ~", "abc ~"},
        {"sound\\line\\a.wav", "sound\\line\\a.wav"}, // 0x5C stays a backslash, no yen sign
        {"\x82\xA0", "あ"},
        {"\x91\x4F\x90\x69", "前進"},
        {"\xB1", "ｱ"},         // half-width katakana
        {"\x87\x40", "①"},     // NEC row 13
        {"\x87\x90", "≒"},     // NEC row 13
        {"\xED\x40", "纊"},    // NEC-selected IBM extension
        {"\xFA\x40", "ⅰ"},     // IBM extension
        {"\xFF", Replacement}, // never a lead byte
        {"a\x80"
         "b",
         "a" + Replacement + "b"},
        {"\x81\x20", Replacement + " "}, // a bad trail byte is kept as its own character
        {"x\x81", "x" + Replacement},    // a lead byte cut off at the end
        {"\x81\x7F\x82\xA0", Replacement + "\x7F" + "あ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932ToUtf8(c.sjis), c.utf8) << testing::PrintToString(c.sjis);
    }
}

TEST(TextCodec, Utf8ToCp932RoundTrips) {
    for (const char* text : {"前進 停車", "①②", "ｱｲｳ", "a\\b"}) {
        EXPECT_EQ(cp932ToUtf8(utf8ToCp932(text)), text);
    }
    EXPECT_EQ(utf8ToCp932("\xE2\x82\xAC"), "?"); // no euro sign in CP932
    EXPECT_EQ(utf8ToCp932("a\xF0\x9F\x98\x80"
                          "b"),
              "a?b"); // one "?" for each character, not for each byte
}

TEST(TextCodec, ArbitraryBytesNeverFail) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(rng() % 64, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(rng());
        }
        std::string out = cp932ToUtf8(bytes);
        // Every byte turns into at least one character.
        EXPECT_GE(out.size(), bytes.size() / 2);
        EXPECT_EQ(utf8ToCp932(out).empty(), bytes.empty());
    }
}

} // namespace
} // namespace evo
