#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/StringFile.h"
#include "data/TextFile.h"

// "string.txt" from arbitrary bytes, with a driving window for the menu captions. Without a
// host the captions keep their bytes (the fuzzers link no toolkit or codec).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    evo::ProgramState ps;
    ps.form1 = std::make_unique<evo::Form1Model>();
    evo::TextReader reader(std::string(reinterpret_cast<const char*>(data), size), "string.txt");
    try {
        evo::readStrings(ps, reader);
    } catch (const evo::DataError& e) {
        (void)e.report();
    }
    return 0;
}
