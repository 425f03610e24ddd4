#pragma once

#include <span>
#include <string>

#include "CommandLine.h"

namespace evo {

// The program's options, in the order the usage lists them. Adding an option is one entry
// here; the entry point that uses it reads it from the CommandLine by its long name.
std::span<const OptionSpec> programOptions();

// The usage text printed by --help (to stdout) and after a bad command line (to stderr), in
// the language `shown` gives (English without it).
std::string programUsage(const ShownText& shown = [](const char* english) {
    return std::string(english);
});

// "evoruvozu 1.0.0" and, when built from a git checkout, the commit it was built from.
std::string programVersion();

} // namespace evo
