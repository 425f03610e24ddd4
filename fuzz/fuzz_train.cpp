/*
 * Reads the input as a train file into a fresh program state, then runs the cab, label, door and
 * brake steps on it, even when a DataError stopped the reading partway.
 */
#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "common/DataError.h"
#include "data/CabBuilder.h"
#include "data/TrainReader.h"

// The train file reader, then the cab built from whatever it read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    evo::fuzz::FuzzProgram program;
    evo::ProgramState& ps = *program.ps;
    ps.train.TrainPrefix = "701";
    evo::TextReader text = evo::fuzz::fuzzText(data, size, "fuzz_train.txt");
    try {
        evo::readTrainFile(ps, text);
    } catch (const evo::DataError&) {
    }
    evo::buildCab(ps);
    evo::setCarsLabel(ps);
    evo::buildDoorTemp(ps);
    evo::brakeStepCheck(ps);
    return 0;
}
