#pragma once

namespace evo {

struct ProgramState;

// Reads TrainPrefix + "_train.txt" into ps.trainFile and the notch image list.
void readTrainFile(ProgramState& ps);

} // namespace evo
