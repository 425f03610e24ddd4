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

// A numbered video of any size, rate and codec: the number's columns fill the rectangle
// (x, y, w, h) of the picture (the whole picture when w is 0) and the rest is red.
struct VideoShape {
    int width = Width;
    int height = Height;
    int frames = 30;
    int rateNum = 30; // frames per second as a fraction
    int rateDen = 1;
    int gop = 30;
    bool h264 = false;  // libx264 (the container from the file name: .mp4, .mkv, .avi)
    bool mjpeg = false; // every frame a key frame
    int bFrames = 0;
    int x = 0, y = 0, w = 0, h = 0;
    std::string creationTime; // the container's creation_time tag, when not empty
    int rotation = 0;         // clockwise degrees to turn the picture for display (MP4)
    bool indexFirst = false;  // MP4: the index before the pictures, as a camera's fast start
};
bool writeNumberedVideo(const std::string& path, const VideoShape& shape);

// The number a decoded frame shows, or -1 when it is not one of our frames.
int numberIn(const Image& image);
// The same for a picture whose columns fill the whole of it, whatever its size.
int numberAcross(const Image& image);
// Whether a pixel is the red outside the numbered rectangle.
bool isRed(std::uint32_t pixel);

// A path in the temporary folder of this test process (tests may run in parallel).
std::string tempPath(const std::string& name);

// Whether the file's first video stream reorders frames (has B-frames).
bool hasBFrames(const std::string& path);

} // namespace evo::testavi
