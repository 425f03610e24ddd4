#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QTranslator>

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

// A command that does not read is told in English for the scripts that read the reply, also
// in a program that shows Qt's own texts in Japanese.
TEST(JsonFields, ParseErrorsAreEnglishWhateverQtsLanguage) {
    static int argc = 1;
    static char name[] = "test_remote";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv); // kept for the other tests of this program
    }
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral("qtbase_ja"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&japanese);
    const std::pair<const char*, const char*> table[] = {
        {"{\"a\":\"x", "a string is not closed at offset 8"},
        {"{\"a\" 1}", "a key is not followed by ':' at offset 6"},
        {"{\"command\":\"char\"} trailing", "something follows the value at offset 19"},
        {"{\"a\":tru}", "a value is not valid JSON at offset 6"},
    };
    for (const auto& [text, english] : table) {
        QJsonParseError error;
        (void)QJsonDocument::fromJson(text, &error);
        EXPECT_EQ(jsonErrorText(error).toStdString(), english) << text;
    }
    QCoreApplication::removeTranslator(&japanese);
}

} // namespace
} // namespace evo
