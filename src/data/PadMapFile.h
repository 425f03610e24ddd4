#pragma once

#include <string>
#include <vector>

#include "controls/PadState.h"

namespace evo {

struct ProgramState;
class TextReader;

// The controller mapping file's name in the scenario folder and the user's config folder.
constexpr const char* PadMapFileName = "controllers.txt";

// Reads a controller mapping file (a section file, UTF-8) and appends its mappings in file
// order:
//   [Controller]  starts a mapping: VVVV:PPPP, guid:HEX, name:TEXT or gamepad
//   [Name]        its name, shown when no device name is known
//   [Layout]      joystick (raw input numbers, the default) or gamepad (the standard layout)
//   [Axis]        list, 4 lines an entry: axis, lowest value, highest value, action
//   [Button]      list, 2 lines an entry: button, action
//   [Hat]         list, 3 lines an entry: hat, up|down|left|right, action
// An error raises DataError at its file and line; the mapping being read is dropped and the
// ones before it stay in `out`.
void readPadMap(std::vector<PadMapping>& out, TextReader& text);

// An action line: a table line 1..22, "char C" ("char space"), "vkey NAME [shift] [ctrl]
// [alt]" (F1..F12, Enter, ScrollLock or a decimal code), "wheel up", "wheel down",
// "reverser forward" or "reverser back". False when the text is none of these.
bool parsePadAction(const std::string& text, PadAction& out);

// Fills ps.pads.mappings from the files in `paths` (the most important first; missing files
// are skipped) over the built-in mappings: for one controller the first file that maps it
// wins. A file with an error is reported in the error box with its file and line, and what
// was read before the error stays.
void loadPadMappings(ProgramState& ps, const std::vector<std::string>& paths);

} // namespace evo
