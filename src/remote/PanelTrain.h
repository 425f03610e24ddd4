#pragma once

#include <QByteArray>

namespace evo {

struct ProgramState;

// The train of the drive as the panel page builds its cab from it, one JSON object: the train
// file's handle settings (Handle, BrakeType, Brake, Power, Hold, EB), the handle's positions
// from full power down to the emergency notch with the captions the cab's notch indicator
// gives them ("Notches": power, brake, hold, caption, kind), the screen strings of the
// indicator ("Texts"), and the cab's own lamp pictures as PNG data addresses ("Lamps", by
// control name; a lamp without a picture is left out). Read under the state's lock.
QByteArray panelTrainJson(const ProgramState& ps);

} // namespace evo
