/*
 * Builds a menu from a fixed table, one checkable entry per language, and ticks the one matching
 * the saved choice. Picking a different entry stores its code and shows a box. No translator is
 * touched here, so texts already on screen stay as they are.
 */
#include "gui/LanguageMenu.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>

#include <string>

#include "i18n/ProgramTexts.h"

namespace evo {

namespace {

struct LanguageChoice {
    const char* code;    // the value kept in the settings
    const char* name;    // English source text, or a language's own name (not translated)
    bool translatedName; // the system entry's name is translated
};

// The empty code stands for the system entry. A code added here must also join the comparison that
// ticks that entry, or both would start ticked.
constexpr LanguageChoice Choices[] = {
    {"", QT_TRANSLATE_NOOP("LanguageMenu", "System language"), true},
    {"en", "English", false},
    {"ja", "日本語", false},
};

} // namespace

QMenu* addLanguageMenu(QMenu* parent, QWidget* window) {
    QMenu* menu = parent->addMenu(QCoreApplication::translate("LanguageMenu", "&Language"));
    menu->setObjectName(QStringLiteral("LanguageMenu"));
    // Exclusive by default, so picking one entry unticks the others.
    auto* group = new QActionGroup(menu);
    const std::string saved = savedLanguageChoice();
    for (const LanguageChoice& choice : Choices) {
        const QString name = choice.translatedName
                                 ? QCoreApplication::translate("LanguageMenu", choice.name)
                                 : QString::fromUtf8(choice.name);
        QAction* action = menu->addAction(name);
        action->setObjectName(QStringLiteral("Language_") +
                              QString::fromLatin1(*choice.code ? choice.code : "system"));
        action->setCheckable(true);
        // A saved value outside the table, such as "fr", ticks the system entry, so the menu never
        // opens without a tick.
        action->setChecked(saved == choice.code ||
                           (*choice.code == '\0' && saved != "en" && saved != "ja"));
        group->addAction(action);
        const std::string code = choice.code;
        QObject::connect(action, &QAction::triggered, menu, [window, code] {
            // Read again, since an earlier pick may have changed it; picking the ticked entry also
            // triggers, and then no box appears.
            if (savedLanguageChoice() == code) {
                return;
            }
            saveLanguageChoice(code);
            QMessageBox::information(
                window, QCoreApplication::applicationName(),
                QCoreApplication::translate("LanguageMenu",
                                            "The program shows the language you chose from its "
                                            "next start."));
        });
    }
    return menu;
}

} // namespace evo
