/*
 * Settles the program's language from the saved setting or, when that is not exactly "ja" or "en",
 * from the environment's locale variables, and turns a language back into its code.
 */
#include "i18n/Language.h"

#include <cstdlib>

namespace evo {

Language languageOfLocaleName(const std::string& name) {
    // "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP@modifier".
    if (name.size() >= 2 && name.compare(0, 2, "ja") == 0 &&
        (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@')) {
        return Language::Japanese;
    }
    return Language::English;
}

Language systemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset: with LC_ALL="" and LANG=ja_JP.UTF-8 as the only
        // others set, the answer is still Japanese.
        if (value != nullptr && *value != '\0') {
            return languageOfLocaleName(value);
        }
    }
    return Language::English;
}

Language chosenLanguage(const std::string& setting) {
    if (setting == "ja") {
        return Language::Japanese;
    }
    if (setting == "en") {
        return Language::English;
    }
    return systemLanguage();
}

const char* languageCode(Language language) {
    return language == Language::Japanese ? "ja" : "en";
}

} // namespace evo
