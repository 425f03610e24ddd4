#pragma once

#include <cstdint>

#include "media/RouteVideoConvert.h"

namespace evo {

// Turning a picture for display: phones store a picture as the sensor saw it and mark how far
// to turn it (clockwise degrees: 0, 90, 180 or 270).

// The size a stored w x h picture shows at.
void shownSize(int rotation, int w, int h, int& shownW, int& shownH);

// The stored rectangle that shows as `shown` in the turned picture of a stored w x h one.
CropRect storedRect(const CropRect& shown, int rotation, int w, int h);

// Writes the turned copy of a w x h plane (one byte or one 32-bit word a pixel, `stride` in
// elements) into `out` (its stride in elements); `out` is the shown size.
void turnPlane(const std::uint8_t* in, int stride, int w, int h, int rotation, std::uint8_t* out,
               int outStride);
void turnPlane(const std::uint32_t* in, int stride, int w, int h, int rotation, std::uint32_t* out,
               int outStride);

} // namespace evo
