/*
 * Parses the input into a list of mappings, takes a DataError as an ordinary refusal, then runs
 * one fixed lookup over whatever the list holds.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "controls/GamePad.h"
#include "data/PadMapFile.h"
#include "data/TextFile.h"

// A controller mapping file from arbitrary bytes; what was read is then looked up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared outside the try block, so that any mappings stored before a DataError still reach
    // the lookup.
    std::vector<evo::PadMapping> maps;
    evo::TextReader reader(std::string(reinterpret_cast<const char*>(data), size),
                           "controllers.txt");
    try {
        evo::readPadMap(maps, reader);
    } catch (const evo::DataError& e) {
        (void)e.report();
    }
    (void)evo::findPadMapping(maps,
                              {.name = "x", .vendor = 0x0F0D, .product = 0x00C1, .gamepad = true});
    return 0;
}
