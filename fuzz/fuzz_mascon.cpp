/*
 * Each input becomes one named text parsed into a fresh table; a DataError counts as an ordinary
 * refusal, while any other exception escapes and stops the fuzzer.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/DataError.h"
#include "data/MasconFile.h"
#include "data/ScreenStrings.h"
#include "data/TextFile.h"

// "mascon.txt" from arbitrary bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    evo::MasconTable table;
    evo::TextReader reader(std::string(reinterpret_cast<const char*>(data), size), "mascon.txt");
    try {
        evo::readMascon(table, reader);
    } catch (const evo::DataError& e) {
        (void)e.report();
    }
    return 0;
}
