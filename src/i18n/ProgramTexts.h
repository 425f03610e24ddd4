#pragma once

#include <QString>

#include <memory>
#include <string>

#include "i18n/Language.h"

class QSettings;
class QTranslator;

namespace evo {

// The key of the user's language choice in the program's settings ("ja", "en", "" system).
// Qt writes any group spelt "general" as [%General] and reads that back as "General", so the
// key is spelt the way it reads back from the file.
inline constexpr const char* LanguageSettingKey = "General/language";

// The language choice kept in the settings (QSettings' usual place for the program, or the
// store given), "" when none was made.
std::string savedLanguageChoice();
void saveLanguageChoice(const std::string& code);
std::string savedLanguageChoice(const QSettings& store);
void saveLanguageChoice(QSettings& store, const std::string& code);

// The context of the core's marked texts (EVO_TR_NOOP in common/Texts.h).
inline constexpr const char* CoreTextContext = "Core";

// The translations of one language: the program's own texts (evoruvozu_ja.qm, evoruvozu_en.qm)
// and Qt's own dialogs and buttons (qtbase_ja.qm from Qt's translations folder). Usable before
// any application exists (the command line's help), and installed into the application once
// there is one.
class ProgramTexts {
public:
    // Loads the files of `language`, looked for beside the program (a build tree's
    // translations/ and an installed share/evoruvozu/translations). `programDir` is the
    // folder of the executable.
    ProgramTexts(Language language, const std::string& programDir);
    ~ProgramTexts();
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;

    Language language() const { return language_; }
    // True when the program's own translation file was found and read.
    bool loaded() const { return loaded_; }

    // Makes the running application's tr() and Qt's dialogs use these translations, and the
    // default locale this language.
    void install();

    // A text in this language; the source text itself when there is no translation.
    QString translate(const char* context, const char* source) const;
    std::string text(const char* context, const char* source) const;

    // An error box's text in this language. The data files' readers word their errors as the
    // form's own program did, in Japanese (the route checker reports them the same way); in
    // English the first line of such a text is shown in its English wording, found through
    // the Japanese translation of that wording. Other texts stay as they are.
    std::string shownError(const std::string& text) const;

private:
    Language language_;
    std::string programDir_;
    bool loaded_ = false;
    bool installed_ = false;
    std::unique_ptr<QTranslator> program_;
    std::unique_ptr<QTranslator> qt_;
};

// The folder of the running executable (from /proc/self/exe, else from argv[0]).
std::string programDirectory(const char* argv0);

// The folder of the program's translation files: the installed one, else the build tree's,
// else `programDir` itself when it holds them; "" when none has them.
std::string findTranslationsDir(const std::string& programDir);

} // namespace evo
