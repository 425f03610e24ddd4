#pragma once

#include <cstdint>
#include <string>

#include "platform/Image.h"

namespace evo::testavi {

// Small AVIs encoded with libavcodec whose every frame shows its own number: bit b of the
// number is a white (1) or black (0) column of 16 pixels at x = 16 b.
enum class Codec { Mpeg4, Mpeg4BFrames, Mjpeg };

constexpr int Width = 160;
constexpr int Height = 64;
constexpr int Bits = 10;

// Writes `frames` frames with a key frame every `gop` frames, at `fps` frames a second; false
// when encoding failed.
bool writeNumberedAvi(const std::string& path, Codec codec, int frames, int gop, int fps = 30);

// The number a decoded frame shows, or -1 when it is not one of our frames.
int numberIn(const Image& image);

// A path in the temporary folder of this test process (tests may run in parallel).
std::string tempPath(const std::string& name);

// Whether the file's first video stream reorders frames (has B-frames).
bool hasBFrames(const std::string& path);

} // namespace evo::testavi
