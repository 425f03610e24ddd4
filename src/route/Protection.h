#pragma once

namespace evo {

struct ProgramState;

// Train-specific protection displays.
void protectionDisplayStep(ProgramState& ps);

} // namespace evo
