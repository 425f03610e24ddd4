#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "common/Texts.h"
#include "i18n/Language.h"
#include "i18n/ProgramTexts.h"

namespace evo {
namespace {

TEST(Language, LocaleNamesThatMeanJapanese) {
    for (const char* name : {"ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.eucJP", "ja@x"}) {
        EXPECT_EQ(languageOfLocaleName(name), Language::Japanese) << name;
    }
    for (const char* name : {"", "C", "POSIX", "C.UTF-8", "en_US.UTF-8", "jav_ID", "de_DE"}) {
        EXPECT_EQ(languageOfLocaleName(name), Language::English) << name;
    }
}

// LC_ALL outranks LC_MESSAGES, which outranks LANG; an empty variable counts as unset.
TEST(Language, SystemLanguageFollowsTheMessageVariables) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", Language::English},
        {"ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::Japanese},
        {"", "", "ja_JP.UTF-8", Language::Japanese},
        {nullptr, nullptr, nullptr, Language::English},
    };
    for (const Case& c : cases) {
        for (auto [name, value] : {std::pair{"LC_ALL", c.all}, std::pair{"LC_MESSAGES", c.messages},
                                   std::pair{"LANG", c.lang}}) {
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        EXPECT_EQ(systemLanguage(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(chosenLanguage("en"), Language::English);
    EXPECT_EQ(chosenLanguage(""), Language::Japanese);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(chosenLanguage("ja"), Language::Japanese);
    EXPECT_EQ(chosenLanguage("xx"), Language::English);
    unsetenv("LANG");
}

// The choice survives a restart: what one program saves, the next one reads from the file.
// QSettings keeps a file's keys in memory for the whole process, so the next program is a
// store on a copy of the file that this process never opened. A file written before the key
// was spelt as Qt reads it back ([%General]) keeps its choice too.
TEST(ProgramTexts, LanguageChoiceReadsBackFromTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* code : {"ja", "en", ""}) {
        const QString written = dir.filePath(QStringLiteral("written-%1.conf").arg(code));
        const QString restarted = dir.filePath(QStringLiteral("restarted-%1.conf").arg(code));
        {
            QSettings store(written, QSettings::IniFormat);
            saveLanguageChoice(store, code);
        }
        ASSERT_TRUE(QFile::copy(written, restarted));
        const QSettings next(restarted, QSettings::IniFormat);
        EXPECT_EQ(savedLanguageChoice(next), code) << code;
    }
    const QString earlier = dir.filePath(QStringLiteral("earlier.conf"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[%General]\nlanguage=ja\n\n[remote]\nport=8765\n");
    }
    const QSettings old(earlier, QSettings::IniFormat);
    EXPECT_EQ(savedLanguageChoice(old), "ja");
}

// The built translation files are found from the program's folder in the build tree, and
// the core's texts come out in Japanese; a text without a translation stays English.
TEST(ProgramTexts, BuiltFilesTranslate) {
    const std::string appDir = std::string(EVO_BINARY_DIR) + "/app";
    ASSERT_FALSE(findTranslationsDir(appDir).empty());
    const ProgramTexts ja(Language::Japanese, appDir);
    ASSERT_TRUE(ja.loaded());
    EXPECT_EQ(ja.text("LanguageMenu", "System language"), "システムの言語");
    EXPECT_EQ(ja.text("LanguageMenu", "no such text"), "no such text");
    const ProgramTexts en(Language::English, appDir);
    ASSERT_TRUE(en.loaded());
    EXPECT_EQ(en.text("LanguageMenu", "System language"), "System language");
}

// The Japanese texts the form's own program shows are exactly its texts: the status lines
// while a train is prepared, and the preparation's boxes.
TEST(ProgramTexts, JapaneseCoreTextsAreTheFormsOwn) {
    const ProgramTexts ja(Language::Japanese, std::string(EVO_BINARY_DIR) + "/app");
    const std::pair<const char*, const char*> table[] = {
        {"Reading the settings files", "設定ファイルを読み込んでいます"},
        {"Drawing the cab", "運転台を描画しています"},
        {"Making the sound output", "DirectSoundオブジェクトを作成しています"},
        {"Loading the sounds", "Soundを読み込んでいます"},
        {"Set the brake to three steps or more", "ブレーキの段数を3段以上に設定してください"},
        {"Settings out of range", "設定値が範囲外です"},
    };
    for (const auto& [english, japanese] : table) {
        EXPECT_EQ(ja.text(CoreTextContext, english), japanese);
    }
    EXPECT_EQ(ja.text("evo::TitleWindow", "Making the window"), "Formを作成しています");
    EXPECT_EQ(ja.text("evo::DrivingWindow", "Connected to the controller."),
              "Connect to controller.");
    EXPECT_EQ(ja.text("evo::DrivingWindow", "&Key help"), "操作説明(&H)");
}

// The data readers' errors, worded in Japanese as the form's program did, show in English in
// an English program, their file:line line kept; other texts and a Japanese program keep them.
TEST(ProgramTexts, DataReaderErrorsShowInTheUsersLanguage) {
    const std::string appDir = std::string(EVO_BINARY_DIR) + "/app";
    const ProgramTexts en(Language::English, appDir);
    const ProgramTexts ja(Language::Japanese, appDir);
    const std::pair<const char*, const char*> table[] = {
        {"ファイルが見つかりません\n789_line.txt:0", "The file cannot be found\n789_line.txt:0"},
        {"ファイル image\\a.bmp は開けません\nx_train.txt:12",
         "The file image\\a.bmp cannot be opened\nx_train.txt:12"},
        {"'12a' は整数ではありません\nx_line.txt:3", "'12a' is not a whole number\nx_line.txt:3"},
        {"'1.2.3' は浮動小数点数ではありません", "'1.2.3' is not a number"},
        {"範囲チェックエラー\nmascon.txt:40", "Range check error\nmascon.txt:40"},
        {"the file is larger than 16 MiB", "the file is larger than 16 MiB"},
    };
    for (const auto& [japanese, english] : table) {
        EXPECT_EQ(en.shownError(japanese), english);
        EXPECT_EQ(ja.shownError(japanese), japanese);
    }
}

TEST(Texts, ArgumentsGoWhereTheTextPutsThem) {
    EXPECT_EQ(withArgs("%2 の %1", {"a", "b"}), "b の a");
    EXPECT_EQ(withArgs("100% of %1", {"x"}), "100% of x");
    EXPECT_EQ(withArgs("%1%2%3", {"a", "b"}), "ab%3");
    EXPECT_EQ(withArgs("trailing %", {}), "trailing %");
}

} // namespace
} // namespace evo
