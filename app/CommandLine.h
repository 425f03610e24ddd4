#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace evo {

// One option of the command line. `value` names its argument ("DIR"), in brackets when it
// may be left out ("[PORT]": taken only when the next argument is a number); null for a flag.
struct OptionSpec {
    const char* name;      // "--data"
    const char* shortName; // "-h", or null
    const char* value;
    const char* help;
};

// What the command line asked for: options by their long name (a flag holds ""), and the
// operands (arguments that are not options), in order.
struct CommandLine {
    std::map<std::string, std::string, std::less<>> options;
    std::vector<std::string> operands;

    bool has(std::string_view name) const { return options.find(name) != options.end(); }
    std::string value(std::string_view name, std::string fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() ? std::move(fallback) : it->second;
    }
};

// Reads argv[1..argc) against the table: "--name VALUE", "--name=VALUE", short names, flags,
// and "--" before operands that start with "-". A later option of the same name wins. False
// with a one-line reason for an unknown option or a missing value.
bool parseCommandLine(std::span<const OptionSpec> table, int argc, const char* const* argv,
                      CommandLine& out, std::string& error);

// The usage text: the synopsis lines, a blank line, the description, then every option of the
// table with its help, aligned.
// A text of the command line in the user's language (an English source text, context "Core").
using ShownText = std::function<std::string(const char*)>;

std::string usageText(std::span<const char* const> synopsis, const char* description,
                      std::span<const OptionSpec> table, const ShownText& shown);

} // namespace evo
