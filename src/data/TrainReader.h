#pragma once

namespace evo {

struct ProgramState;
class TextReader;

// Reads TrainPrefix + "_train.txt" from ps.dataDir into ps.trainFile and the notch image list
// of ps.form1.
void readTrainFile(ProgramState& ps);
// The same from a reader already open (tests and fuzzers feed strings).
void readTrainFile(ProgramState& ps, TextReader& text);

} // namespace evo
