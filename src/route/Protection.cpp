#include "route/Protection.h"

#include "common/ProgramState.h"

namespace evo {

void protectionDisplayStep(ProgramState& ps) {}

} // namespace evo
