#pragma once

namespace evo {

struct ProgramState;

// The door command (door keys and the station logic): opens closed doors or closes open
// ones, only at standstill. The caller holds ps.lock.
void Door_operate(ProgramState& ps);
// Slow step: the doors count as closed, and [Lamp_Door] lights, once a close command has
// been given and both door sounds have ended.
void doorCompletionStep(ProgramState& ps);

} // namespace evo
