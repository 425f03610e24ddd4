/*
 * Gathers the key help for each handle mode, and the controller layouts with their blank
 * separators dropped and their order kept.
 */
#include "presentation/KeyList.h"

#include "common/Texts.h"
#include "presentation/PadHelp.h"

namespace evo {

// Within an entry, handle and the argument of keyHelp must be the same mode.
std::vector<KeyList> keyLists() {
    return {
        {EVO_TRANSLATE_NOOP("Core", "Keys of a two-handle train (such as 789)"), 1, keyHelp(1)},
        {EVO_TRANSLATE_NOOP("Core", "Keys of a one-handle train (such as 701)"), 0, keyHelp(0)},
    };
}

std::vector<std::string> padHelpLines() {
    std::vector<std::string> lines;
    for (const std::string& line : gamePadHelpLines()) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace evo
