#pragma once

#include <string>
#include <vector>

namespace evo {

// The help window's lines on the game controllers (UTF-8), shown after those of
// "operation.txt" and an empty line: the generic gamepad's layout and the one-handle controller's
// buttons. Each line fits the help memo (26 half-width columns).
std::vector<std::string> gamePadHelpLines();

} // namespace evo
