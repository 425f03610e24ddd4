#pragma once

namespace evo {

struct ProgramState;

// Air brake pressures of the three brake types, the BC gauge and the compressor governor.
void airBrakeStep(ProgramState& ps);
void compressorStep(ProgramState& ps);

} // namespace evo
