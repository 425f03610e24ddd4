#pragma once

#include <span>
#include <string>
#include <string_view>

namespace evo {

// A note tells of something that works as intended but that the author may want to know.
enum class Severity { Error, Warning, Note };

// One check of the route checker: its short identifier (shown in every finding and listed in
// the README), how grave a finding is, and what it looks for.
struct CheckInfo {
    const char* id;
    Severity severity;
    const char* summary;
};

// Every check, in the order the README lists them.
std::span<const CheckInfo> checkTable();

// The check of that identifier, or null.
const CheckInfo* findCheck(std::string_view id);

// One problem found: where (a file of the scenario folder and its line, 0 for the whole file),
// which check, and the text (UTF-8).
struct Finding {
    std::string file;
    int line = 0;
    std::string id;
    Severity severity = Severity::Error;
    std::string text;
};

} // namespace evo
