#include "CommandLine.h"

#include <algorithm>
#include <cstring>

namespace evo {

namespace {

const OptionSpec* findOption(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& spec : table) {
        if (name == spec.name || (spec.shortName != nullptr && name == spec.shortName)) {
            return &spec;
        }
    }
    return nullptr;
}

std::string optionColumn(const OptionSpec& spec) {
    std::string text = spec.shortName != nullptr ? std::string(spec.shortName) + ", " : "    ";
    text += spec.name;
    if (spec.value != nullptr) {
        text += std::string(" ") + spec.value;
    }
    return text;
}

} // namespace

bool parseCommandLine(std::span<const OptionSpec> table, int argc, const char* const* argv,
                      CommandLine& out, std::string& error) {
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
            }
        }
        const OptionSpec* spec = findOption(table, name);
        if (spec == nullptr) {
            error = "unknown option '" + std::string(name) + "'";
            return false;
        }
        if (spec->value == nullptr) {
            if (hasInline) {
                error = std::string(spec->name) + " takes no value";
                return false;
            }
            out.options[spec->name] = "";
            continue;
        }
        if (hasInline) {
            out.options[spec->name] = std::string(inlineValue);
        } else if (i + 1 < argc) {
            out.options[spec->name] = argv[++i];
        } else {
            error = std::string(spec->name) + " needs a value (" + spec->value + ")";
            return false;
        }
    }
    return true;
}

std::string usageText(std::span<const char* const> synopsis, std::string_view description,
                      std::span<const OptionSpec> table) {
    std::string text;
    for (std::size_t i = 0; i < synopsis.size(); ++i) {
        text += i == 0 ? "Usage: " : "       ";
        text += synopsis[i];
        text += '\n';
    }
    text += '\n';
    text += description;
    text += "\n\nOptions:\n";
    std::size_t width = 0;
    for (const OptionSpec& spec : table) {
        width = std::max(width, optionColumn(spec).size());
    }
    for (const OptionSpec& spec : table) {
        const std::string column = optionColumn(spec);
        text += "  " + column + std::string(width - column.size() + 2, ' ') + spec.help + '\n';
    }
    return text;
}

} // namespace evo
