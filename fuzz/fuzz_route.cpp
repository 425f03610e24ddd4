#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "common/DataError.h"
#include "data/RouteReader.h"

// The route file reader and the station menu over arbitrary bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    evo::fuzz::FuzzProgram program;
    evo::ProgramState& ps = *program.ps;
    evo::TextReader text = evo::fuzz::fuzzText(data, size, "fuzz_line.txt");
    try {
        evo::readRouteFile(ps, text);
    } catch (const evo::DataError&) {
    }
    evo::buildStationMenu(ps);
    return 0;
}
