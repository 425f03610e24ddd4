#include "data/CabBuilder.h"

#include "common/ProgramState.h"

namespace evo {

void buildCab(ProgramState& ps) {}

bool brakeStepCheck(ProgramState& ps) {
    return true;
}

} // namespace evo
