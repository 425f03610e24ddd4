#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <string>

#include "gui/LanguageMenu.h"
#include "i18n/ProgramTexts.h"

namespace evo {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The choice is kept in the settings (the test program's own), ticked in the next menu, and
// said to apply from the next start in a box.
TEST(LanguageMenu, TheChoiceIsKeptAndTickedNextTime) {
    application();
    saveLanguageChoice("");
    QWidget window;
    QMenu parent;
    QMenu* menu = addLanguageMenu(&parent, &window);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->findChild<QAction*>("Language_system")->isChecked());
    bool boxShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxShown = true;
            box->close();
        }
    });
    menu->findChild<QAction*>("Language_ja")->trigger();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(savedLanguageChoice(), "ja");
    EXPECT_EQ(chosenLanguage(savedLanguageChoice()), Language::Japanese);

    QMenu again;
    QMenu* next = addLanguageMenu(&again, &window);
    EXPECT_TRUE(next->findChild<QAction*>("Language_ja")->isChecked());
    EXPECT_FALSE(next->findChild<QAction*>("Language_system")->isChecked());
    saveLanguageChoice("");
}

// Installed, the Japanese translations also give Qt's own buttons and dialogs in Japanese, and
// the default locale says which language the windows show.
TEST(ProgramTexts, InstalledTheyTranslateQtsOwnTexts) {
    application();
    {
        ProgramTexts ja(Language::Japanese, std::string(EVO_BINARY_DIR) + "/app");
        ja.install();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "キャンセル");
        EXPECT_EQ(QCoreApplication::translate("LanguageMenu", "System language"), "システムの言語");
        EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace evo
