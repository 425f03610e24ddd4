/*
 * Parses arguments against a table of options and prints the usage text from the same kind of
 * table. parseCommandLine walks the arguments once, looks each option up with findOption and files
 * its value under the long name, or collects the argument as an operand. usageText lays the table
 * out in two aligned columns, passing descriptions and help through the caller's translation.
 */
#include "CommandLine.h"

#include "common/Texts.h"

#include <algorithm>
#include <cstring>

namespace evo {

namespace {

const OptionSpec* findOption(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& entry : table) {
        if (name == entry.name || (entry.shortName != nullptr && name == entry.shortName)) {
            return &entry;
        }
    }
    return nullptr;
}

// The four spaces stand in for a short name such as "-h, ", so the long names line up.
std::string optionColumn(const OptionSpec& entry) {
    std::string text = entry.shortName != nullptr ? std::string(entry.shortName) + ", " : "    ";
    text += entry.name;
    if (entry.value != nullptr) {
        text += std::string(" ") + entry.value;
    }
    return text;
}

} // namespace

bool parseCommandLine(std::span<const OptionSpec> table, int argc, const char* const* argv,
                      CommandLine& out, std::string& error) {
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The size test makes an empty argument and a lone "-" operands rather than options.
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            out.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        std::string_view name = arg;
        std::string_view inlineValue;
        bool hasInline = false;
        if (arg.starts_with("--")) {
            // Only the first '=' splits, so "--data=a=b" gives the value "a=b". Short names are
            // not split.
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
            }
        }
        const OptionSpec* entry = findOption(table, name);
        if (entry == nullptr) {
            error = "unknown option '" + std::string(name) + "'";
            return false;
        }
        if (entry->value == nullptr) {
            if (hasInline) {
                error = std::string(entry->name) + " takes no value";
                return false;
            }
            // Stored under the table's long name even when the short one was typed, so lookups
            // need one spelling.
            out.options[entry->name] = "";
            continue;
        }
        // "[PORT]": an optional number, taken only when the next argument is one.
        const bool optional = entry->value[0] == '[';
        auto isNumber = [](std::string_view s) {
            return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
        };
        // An inline value is taken as it stands: it may be empty, and the number test for optional
        // values does not apply to it.
        if (hasInline) {
            out.options[entry->name] = std::string(inlineValue);
        } else if (optional) {
            // The index moves on only when the next argument is all digits. Otherwise the option
            // holds "" and that argument is read in its own turn.
            out.options[entry->name] =
                i + 1 < argc && isNumber(argv[i + 1]) ? std::string(argv[++i]) : std::string();
        } else if (i + 1 < argc) {
            out.options[entry->name] = argv[++i];
        } else {
            error = std::string(entry->name) + " needs a value (" + entry->value + ")";
            return false;
        }
    }
    return true;
}

namespace {

// Columns a UTF-8 text takes in a terminal: ASCII one, other characters two.
std::size_t textColumns(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        // A UTF-8 continuation byte (10xxxxxx) adds nothing, so a character counts once, at its
        // lead byte.
        n += c < 0x80 ? 1 : (c & 0xC0) != 0x80 ? 2 : 0;
    }
    return n;
}

} // namespace

std::string usageText(std::span<const char* const> synopsis, const char* description,
                      std::span<const OptionSpec> table, const ShownText& shown) {
    std::string text;
    for (std::size_t i = 0; i < synopsis.size(); ++i) {
        const std::string usage = shown(EVO_TRANSLATE_NOOP("Core", "Usage:"));
        // Later synopsis lines are indented to start under the first: "Usage:" takes 6 columns, so
        // they get 7 spaces.
        text += i == 0 ? usage + " " : std::string(textColumns(usage) + 1, ' ');
        text += synopsis[i];
        text += '\n';
    }
    text += '\n';
    text += shown(description);
    text += "\n\n" + shown(EVO_TRANSLATE_NOOP("Core", "Options:")) + "\n";
    // The widest column must be known before any row is padded. If it is 14, a column of 10 gets
    // 14 - 10 + 2 = 6 spaces before its help.
    std::size_t width = 0;
    for (const OptionSpec& entry : table) {
        width = std::max(width, optionColumn(entry).size());
    }
    for (const OptionSpec& entry : table) {
        const std::string column = optionColumn(entry);
        text +=
            "  " + column + std::string(width - column.size() + 2, ' ') + shown(entry.help) + '\n';
    }
    return text;
}

} // namespace evo
