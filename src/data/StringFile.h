#pragma once

namespace evo {

struct ProgramState;
class TextReader;

// Reads "string.txt" into ps.strings and the menu captions of ps.form1.
void readStringFile(ProgramState& ps);

// Reads the screen strings from `text`: the twelve texts into ps.strings as bytes; the menu
// captions, converted for display by ps.host, into ps.form1 when there is one.
void readStrings(ProgramState& ps, TextReader& text);

} // namespace evo
