#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/DataError.h"
#include "track/TrackFile.h"

// The GPS track reader (GPX and NMEA) over arbitrary bytes, with limits small enough that
// every path is reached quickly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const evo::Track t = evo::readTrack(bytes, "fuzz.gpx", {1 << 20, 1000});
        // What the reader gives back is always a place and a time in order.
        for (std::size_t i = 0; i < t.points.size(); ++i) {
            const evo::TrackPoint& p = t.points[i];
            if (!(p.latitude >= -90 && p.latitude <= 90 && p.longitude >= -180 &&
                  p.longitude <= 180) ||
                (i > 0 && !(p.time > t.points[i - 1].time))) {
                __builtin_trap();
            }
        }
    } catch (const evo::DataError&) {
    }
    return 0;
}
