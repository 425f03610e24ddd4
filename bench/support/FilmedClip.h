#pragma once

#include <string>

namespace evo::bench {

// A clip that costs the decoder what a video filmed from a cab does: a textured track bed,
// sleepers, rails, a tree line on both sides and poles rushing past in perspective, a slight
// shake and sensor grain, encoded as MPEG-4 part 2 in AVI at about 2 Mbit/s (480 x 240,
// 30 frames per second, a key frame every 250 frames).
constexpr int FilmedWidth = 480;
constexpr int FilmedHeight = 240;
constexpr int FilmedFrames = 900;
constexpr double FilmedRate = 30.0; // frames per second

// The clip's path in `folder`, encoded there on the first call (its name carries the version
// of the picture and the encoder settings); empty when it could not be written.
std::string filmedClip(const std::string& folder);

} // namespace evo::bench
