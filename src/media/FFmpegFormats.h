#pragma once

#include "platform/VideoPlanes.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace evo {

// The full-range ("j") YUV formats are deprecated in swscale: returns the plain format for one
// of them and sets `fullRange`, so the range is given to swscale separately and converts the
// same without a warning. Any other format is returned as it is and `fullRange` left alone.
AVPixelFormat plainFormat(AVPixelFormat f, bool& fullRange);

// The colour matrix a picture was coded with: the one it states, or, when it states none, the
// one players assume for its size (BT.709 for HD pictures, BT.601 for smaller ones).
VideoPlanes::Matrix colourMatrix(AVColorSpace space, int width, int height);
// The matrix's coefficients as swscale takes them.
const int* swscaleCoefficients(VideoPlanes::Matrix matrix);

} // namespace evo
