#pragma once

namespace evo {

struct MasconTable;
struct ProgramState;
class TextReader;

// Reads "mascon.txt" into ps.mascon.
void readMasconFile(ProgramState& ps);

// Reads the controller map from `text`: each line is the next row from row 1 until a line
// beginning with "#" or the end of the file; a 27th row raises the range error. Rows the file
// does not give stay as they were.
void readMascon(MasconTable& table, TextReader& text);

} // namespace evo
