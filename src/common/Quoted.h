#pragma once

#include <string>
#include <string_view>

namespace evo {

// The text in single quotes, for messages. Built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) about "'" + std::string.
inline std::string inQuotes(std::string_view text) {
    std::string q;
    q.reserve(text.size() + 2);
    q += '\'';
    q += text;
    q += '\'';
    return q;
}

} // namespace evo
