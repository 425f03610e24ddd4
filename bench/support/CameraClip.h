#pragma once

#include <string>

namespace evo::bench {

// A clip as a phone or dash camera writes it: 1920 x 1080 H.264 (High profile, CABAC,
// B-frames) in MP4, 30 frames a second, a key frame every 2 s. The picture is a cab view in
// motion (a textured track bed and tree lines rushing past, sensor grain), so that it costs
// the decoder what real footage does: 16 Mbit/s with strong grain as a phone films it, or
// 8 Mbit/s with little grain as a dash camera or a smoother scene gives it.
constexpr int CameraWidth = 1920;
constexpr int CameraHeight = 1080;
constexpr int CameraRate = 30;
constexpr int CameraKeyInterval = 60; // frames

// The clip's path in `folder`, `seconds` long at `megabits` a second, encoded there on the
// first call (its name carries its length, rate and the version of the picture); empty when
// it could not be written.
std::string cameraClip(const std::string& folder, int seconds, int megabits = 16);

// Pins the calling process to two of its processors (the machine of the speed targets);
// restores the former set when it goes.
class TwoCores {
public:
    TwoCores();
    ~TwoCores();
    TwoCores(const TwoCores&) = delete;
    TwoCores& operator=(const TwoCores&) = delete;
    int cores() const { return cores_; }

private:
    struct Saved;
    Saved* saved_;
    int cores_ = 0;
};

} // namespace evo::bench
