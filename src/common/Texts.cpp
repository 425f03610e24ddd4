/*
 * Fills numbered placeholders in a single pass over the text, so a "%1" inside an inserted
 * argument is copied as it stands and not replaced again.
 */
#include "common/Texts.h"

#include <vector>

namespace evo {

std::string withArgs(std::string_view text, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
            // A number beyond the arguments stays as written.
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace evo
