/*
 * Turns pictures by quarter turns and maps rectangles between the stored and the shown picture.
 * Both turnPlane overloads go through one template, which walks the output row by row and fetches
 * the stored pixel for each place, with the output size from shownSize. An angle other than 90,
 * 180 or 270 counts as no turn.
 */
#include "media/Rotation.h"

#include <cstddef>

namespace evo {

namespace {

template <typename T>
void turn(const T* in, int stride, int w, int h, int rotation, T* out, int outStride) {
    // Shown (x, y) takes stored (sx, sy).
    int sw = w, sh = h;
    shownSize(rotation, w, h, sw, sh);
    for (int y = 0; y < sh; ++y) {
        T* row = out + static_cast<std::ptrdiff_t>(y) * outStride;
        for (int x = 0; x < sw; ++x) {
            int sx = x, sy = y;
            switch (rotation) {
            case 90:
                sx = y;
                sy = h - 1 - x;
                break;
            case 180:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 270:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            row[x] = in[static_cast<std::ptrdiff_t>(sy) * stride + sx];
        }
    }
}

} // namespace

void shownSize(int rotation, int w, int h, int& shownW, int& shownH) {
    const bool across = rotation == 90 || rotation == 270;
    shownW = across ? h : w;
    shownH = across ? w : h;
}

CropRect storedRect(const CropRect& c, int rotation, int w, int h) {
    switch (rotation) {
    case 90:
        // Shown x runs up the stored rows, so the far edge of the crop gives the stored top. With
        // a stored 8 x 6 picture, shown {1, 2, 3, 4} becomes {2, 6 - 1 - 3 = 2, 4, 3}.
        return CropRect{c.y, h - c.x - c.width, c.height, c.width};
    case 180:
        return CropRect{w - c.x - c.width, h - c.y - c.height, c.width, c.height};
    case 270:
        return CropRect{w - c.y - c.height, c.x, c.height, c.width};
    default:
        return c;
    }
}

void turnPlane(const std::uint8_t* in, int stride, int w, int h, int rotation, std::uint8_t* out,
               int outStride) {
    turn(in, stride, w, h, rotation, out, outStride);
}

void turnPlane(const std::uint32_t* in, int stride, int w, int h, int rotation, std::uint32_t* out,
               int outStride) {
    turn(in, stride, w, h, rotation, out, outStride);
}

} // namespace evo
