/*
 * Puts a list of findings in order and turns it into a text listing, a JSON array or a one-line
 * count. sortFindings changes the caller's vector in place, while the other functions only read it
 * and keep the order they are given. A caller who wants ordered output without repeats, or counts
 * without them, therefore sorts first.
 */
#include "checker/Report.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace evo {

namespace {

const char* severityName(Severity s) {
    switch (s) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

// A JSON string: quotes, backslashes and control characters escaped; other bytes (UTF-8)
// kept as they are.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

} // namespace

void sortFindings(std::vector<Finding>& findings) {
    // Severity is not part of the key: of findings that differ only in it, the stable sort keeps
    // the earliest first and that one survives.
    auto key = [](const Finding& f) { return std::tie(f.file, f.line, f.id, f.text); };
    std::stable_sort(findings.begin(), findings.end(),
                     [&](const Finding& a, const Finding& b) { return key(a) < key(b); });
    // std::unique compares neighbours only, so it needs the sort above, by the same key.
    findings.erase(
        std::unique(findings.begin(), findings.end(),
                    [&](const Finding& a, const Finding& b) { return key(a) == key(b); }),
        findings.end());
}

std::string findingsSummary(const std::vector<Finding>& findings) {
    const auto errors = static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [](const Finding& f) { return f.severity == Severity::Error; }));
    const auto notes = static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [](const Finding& f) { return f.severity == Severity::Note; }));
    // Warnings are what remains: 5 findings with 2 errors and 1 note give "2 errors, 2 warnings, 1
    // note". Without notes the last part is left out.
    std::string summary =
        plural(errors, "error") + ", " + plural(findings.size() - errors - notes, "warning");
    return notes > 0 ? summary + ", " + plural(notes, "note") : summary;
}

std::string findingsText(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) {
        // A finding's text is one line: line ends inside it would break the format.
        std::string text = f.text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::replace(text.begin(), text.end(), '\r', ' ');
        out += f.file + ":" + std::to_string(f.line) + ": " + severityName(f.severity) + " [" +
               f.id + "]: " + text + "\n";
    }
    return out;
}

std::string findingsJson(const std::vector<Finding>& findings) {
    if (findings.empty()) {
        return "[]\n";
    }
    std::string out = "[\n";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        out += "  {\"file\": " + jsonString(f.file) + ", \"line\": " + std::to_string(f.line) +
               ", \"severity\": \"" + severityName(f.severity) + "\", \"id\": " + jsonString(f.id) +
               ", \"text\": " + jsonString(f.text) + "}";
        // JSON allows no comma after the last object.
        out += i + 1 < findings.size() ? ",\n" : "\n";
    }
    return out + "]\n";
}

} // namespace evo
