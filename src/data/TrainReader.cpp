#include "data/TrainReader.h"

#include "common/ProgramState.h"

namespace evo {

void readTrainFile(ProgramState& ps) {}

} // namespace evo
