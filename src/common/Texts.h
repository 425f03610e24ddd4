#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text of the core that the program shows, for translation. The core cannot call Qt's
// tr(): it keeps the English source text, and the program around it (the Host) shows the
// text's translation. lupdate reads these marks as QT_TRANSLATE_NOOP; the context is always
// "Core", the one the Host translates in:
//     ps.host->localized(EVO_TRANSLATE_NOOP("Core", "Reading the settings files"))
#define EVO_TRANSLATE_NOOP(context, text) text

namespace evo {

// The text with "%1" to "%9" replaced by the arguments in order (after translation, so a
// translation may put them where its language wants them). A "%" before anything else stays.
std::string withArgs(std::string_view text, std::initializer_list<std::string_view> args);

} // namespace evo
