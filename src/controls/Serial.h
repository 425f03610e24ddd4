#pragma once

#include <string>
#include <string_view>

namespace evo {

struct ProgramState;

// One chunk of bytes received from the master controller (on the window thread). The caller
// holds ps.lock. A chunk of 0 bytes is ignored.
void RxChar(ProgramState& ps, const std::string& bytes);

// Whether a chunk carries a code of the controller map; one that does not only resets the EB
// device and shows itself in the value display's title.
bool serialChunkActs(const ProgramState& ps, std::string_view bytes);

// The effect of master-controller table line `line` (1 to 22), as a received code of that line
// performs it, after the EB device reset; the key lines (20 to 22) press their key at once.
// Other line numbers only reset the EB device. The caller holds ps.lock.
void masconLine(ProgramState& ps, int line);

} // namespace evo
