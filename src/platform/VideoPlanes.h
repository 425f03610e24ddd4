#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace evo {

// A decoded video picture as the decoder left it: 8-bit Y, Cb and Cr planes (Cb and Cr
// subsampled by the layout), with the colour matrix and range they were coded with. A viewer
// converts and scales it itself (the wide view on the graphics card). The planes stay valid
// and unchanged while any handle holds the picture.
struct VideoPlanes {
    enum class Layout { Yuv420, Yuv422, Yuv440, Yuv444, Gray };
    enum class Matrix { Bt601, Bt709, Bt2020 };

    int width = 0;
    int height = 0;
    Layout layout = Layout::Yuv420;
    Matrix matrix = Matrix::Bt601;
    bool fullRange = false; // 0..255 instead of 16..235 (luma) and 16..240 (chroma)
    std::array<const std::uint8_t*, 3> data{};
    std::array<int, 3> stride{}; // bytes from one row to the next, per plane
    // Keeps the decoder's buffers alive while the picture is held.
    std::shared_ptr<const void> owner;

    int chromaWidth() const {
        return layout == Layout::Yuv444 || layout == Layout::Yuv440 ? width : (width + 1) / 2;
    }
    int chromaHeight() const {
        return layout == Layout::Yuv420 || layout == Layout::Yuv440 ? (height + 1) / 2 : height;
    }
    bool hasChroma() const { return layout != Layout::Gray; }
};

} // namespace evo
