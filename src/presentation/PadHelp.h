#pragma once

#include <string>
#include <vector>

namespace evo {

// The help window's lines on the game controllers (English source texts of the core, context
// "Core"; empty lines stay empty), shown after the keys and an empty line: the generic gamepad's layout and the one-handle controller's
// buttons. Each line fits the help memo (26 half-width columns).
std::vector<std::string> gamePadHelpLines();

} // namespace evo
