#pragma once

namespace evo {

struct ProgramState;

// ATS and ATC train protection. The caller holds ps.lock.

// A new display code was drawn under ATS: a stop signal in view arms the approach alarm.
void atsApproachRule(ProgramState& ps);
// The signal last in view (its code still in SignalCode) was just passed.
void atsPassingRule(ProgramState& ps);

// ATC: ForcedBrake while the train is faster than the signal in view allows.
void atcSupervisionStep(ProgramState& ps);
// ATS: the alarm, its confirmation sound, the restriction lamps and the alarm timer.
void atsSupervisionStep(ProgramState& ps);

// Train-specific protection displays: train "789" switches between ATS and ATC at its fixed
// point, with its traction settings and its ATS/ATC board.
void protectionDisplayStep(ProgramState& ps);

} // namespace evo
