#pragma once

#include <string>

namespace evo {

// The value of a top-level field of a state line: a number, or a string without its quotes.
inline std::string field(const std::string& json, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos) {
        return {};
    }
    auto p = at + k.size();
    if (json[p] == '"') {
        return json.substr(p + 1, json.find('"', p + 1) - p - 1);
    }
    return json.substr(p, json.find_first_of(",}", p) - p);
}

} // namespace evo
