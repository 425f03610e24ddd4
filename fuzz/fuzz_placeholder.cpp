#include <cstddef>
#include <cstdint>

#include "common/Fixed4.h"

// Exercises the shared number helpers until the readers' fuzz targets replace it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    long double v = 0;
    for (std::size_t i = 0; i < size; ++i) {
        v = v * 7 + data[i] - 128;
    }
    (void)evo::Fixed4::fromLD(v).toString();
    return 0;
}
