#pragma once

namespace evo {

struct ProgramState;
class TextReader;

// Reads TrainPrefix + "_line.txt" from ps.dataDir into ps.route and the image lists of
// ps.form1 (SignImageList, OtherImageList, SignalImageList).
void readRouteFile(ProgramState& ps);
// The same from a reader already open (tests and fuzzers feed strings).
void readRouteFile(ProgramState& ps, TextReader& text);

// Fills ps.form1->GoTo1 with one command "Sta" + i for every stopping station but the last.
void buildStationMenu(ProgramState& ps);

} // namespace evo
