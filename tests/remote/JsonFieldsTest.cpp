/*
 * Checks the splitter that cuts one JSON object into its top-level names and raw value texts.
 * Values keep their quotes, escapes and nesting as written, and the fields keep their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/JsonFields.h"

namespace evo {
namespace {

TEST(JsonFields, SplitsTheTopLevelFieldsOfAStateLine) {
    const std::string line = R"({"Speed":"12.3456","PowerNotch":3,"Label3":"10:00:02",)"
                             R"("Caption":"a \"quoted\", {braced} [text]","Lamp_R":false,)"
                             R"("Playing":[0,1,100],"Volumes":{"0":0,"1":-4000},"Pad":""})";
    std::vector<JsonField> fields;
    ASSERT_TRUE(splitJsonFields(line, fields));
    const std::vector<JsonField> want{
        {"Speed", "\"12.3456\""},
        {"PowerNotch", "3"},
        {"Label3", "\"10:00:02\""},
        {"Caption", R"("a \"quoted\", {braced} [text]")"},
        {"Lamp_R", "false"},
        {"Playing", "[0,1,100]"},
        {"Volumes", R"({"0":0,"1":-4000})"},
        {"Pad", "\"\""},
    };
    EXPECT_EQ(fields, want);
    // The vector still holds the eight fields from above, so this also shows that a split replaces
    // old content.
    EXPECT_TRUE(splitJsonFields("{}", fields));
    EXPECT_TRUE(fields.empty());
}

TEST(JsonFields, RefusesWhatIsNotOneObject) {
    std::vector<JsonField> fields;
    // Among these are an unclosed string, a trailing comma, mismatched brackets, text after the
    // object and an unquoted name.
    for (const char* bad : {"", "[]", "{", R"({"a")", R"({"a":})", R"({"a":1,})", R"({"a":"x})",
                            R"({"a":[1})", R"({"a":1}x)", R"({a:1})", R"({"a":1]})"}) {
        EXPECT_FALSE(splitJsonFields(bad, fields)) << bad;
    }
}

} // namespace
} // namespace evo
