#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demogen {

// A YUV 4:2:0 picture with helpers for the scanline fills the renderers use.
struct Yuv {
    std::uint8_t y, u, v;
};
Yuv yuvOf(int r, int g, int b);

struct Frame {
    int width, height;
    std::vector<std::uint8_t> Y, U, V;
    Frame(int w, int h);
    // Fills [x0, x1) of row y; chroma is taken from the even rows.
    void span(int y, int x0, int x1, Yuv c);
    void rect(int x0, int y0, int x1, int y1, Yuv c);
    void row(int y, Yuv c) { span(y, 0, width, c); }
};

// Writes an AVI of MPEG-4 part 2 video (no B-frames, a key frame every `gop` frames) at 30
// frames per second, and optionally 16-bit mono PCM sound. Bit-exact: no version or time
// stamps in the file, so equal input gives equal bytes.
class AviWriter {
public:
    AviWriter(const std::string& path, int width, int height, int gop, int quality, int audioRate);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    void addFrame(const Frame& f);
    void addAudio(const std::vector<std::int16_t>& samples);
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace demogen
