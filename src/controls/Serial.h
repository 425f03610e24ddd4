#pragma once

#include <string>

namespace evo {

struct ProgramState;

// One chunk of bytes received from the master controller (on the window thread). The caller
// holds ps.lock. A chunk of 0 bytes is ignored.
void RxChar(ProgramState& ps, const std::string& bytes);

} // namespace evo
