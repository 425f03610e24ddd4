#pragma once

namespace evo {

struct ProgramState;

// Signals fed by the preceding train, and the ATS/ATC protection.

// Raw aspects from the preceding train, then the fixed aspects (slow step, before the
// gradient sample).
void signalFirstPassStep(ProgramState& ps);
// The display pass (signal in view, signal passed), then ATC and ATS supervision.
void signalStep(ProgramState& ps);

// Raw aspects: 0 R, 1 YY, 2 Y, 3 YG, 4 G.
enum RawAspect { AspectR = 0, AspectYY = 1, AspectY = 2, AspectYG = 3, AspectG = 4 };

// The display code of a raw aspect on a signal head of `kind` 0..5; an aspect outside 0..4 or
// a kind outside 0..5 is the display code unchanged. It indexes SignalImageList.
int signalDisplayCode(int kind, int raw);

// The groups of display codes that protection, lamps and calling voices act on.
enum class CodeGroup { None, Stop, YY, Y, YG, G, Middle };
CodeGroup signalCodeGroup(int code);

} // namespace evo
