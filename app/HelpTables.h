#pragma once

#include <string>

#include "CommandLine.h"

namespace evo {

// The driving keys (keyboard, wheel, game controllers) and the headless script's commands, as
// --help prints them after the options, in the language `shown` gives. Built from the tables
// the program uses (presentation/KeyList.h, shell/HeadlessScript.h).
std::string keysAndCommandsText(const ShownText& shown);

// The same as sections of the man page (roff, English).
std::string keysAndCommandsRoff();

} // namespace evo
