#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace evo {

// The full-range ("j") YUV formats are deprecated in swscale: returns the plain format for one
// of them and sets `fullRange`, so the range is given to swscale separately and converts the
// same without a warning. Any other format is returned as it is and `fullRange` left alone.
AVPixelFormat plainFormat(AVPixelFormat f, bool& fullRange);

} // namespace evo
