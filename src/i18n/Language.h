#pragma once

#include <string>

namespace evo {

// The languages the program's own texts come in. English is the language of the source texts;
// Japanese is the translation.
enum class Language { English, Japanese };

// The user's choice as kept in the settings: "ja", "en", or "" (or anything else) for the
// system's language.
Language chosenLanguage(const std::string& setting);

// The system's language from the environment, as the C library reads it for messages:
// LC_ALL, then LC_MESSAGES, then LANG; the first one set decides. Japanese when it names
// Japanese ("ja", "ja_JP.UTF-8"...), English otherwise (also for "C" and "POSIX").
Language systemLanguage();
Language languageOfLocaleName(const std::string& name);

// "ja" or "en": the translation files' suffix and the settings' value.
const char* languageCode(Language language);

} // namespace evo
