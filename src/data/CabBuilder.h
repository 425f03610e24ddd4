#pragma once

namespace evo {

struct ProgramState;

// Builds the cab controls of ps.form1 from the train file, in creation (paint) order. A cab
// picture that cannot be loaded is reported by a message box with its file name and left
// empty; building goes on. The cab is built once per driving window.
void buildCab(ProgramState& ps);

// The brake step check: a stepped brake with fewer than 3 positions shows its message and ends
// the program; returns false then.
bool brakeStepCheck(ProgramState& ps);

// CarsLabel := "現車" + [Cars] + "両".
void setCarsLabel(ProgramState& ps);

// Train "701" only: the door_temp picture.
void buildDoorTemp(ProgramState& ps);

} // namespace evo
