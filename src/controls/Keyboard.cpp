#include "controls/Keyboard.h"

#include "common/ProgramState.h"

namespace evo {

void AsciiDown(ProgramState& ps, char key) {}
void keydowns(ProgramState& ps, int vk, ShiftState shift) {}
void WheelD(ProgramState& ps) {}
void WheelU(ProgramState& ps) {}

} // namespace evo
