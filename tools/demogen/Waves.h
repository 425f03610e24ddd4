#pragma once

#include <string>
#include <vector>

#include "Route.h"

namespace demogen {

constexpr int WaveRate = 22050;

// 16-bit mono PCM at WaveRate; samples in -1..1.
void writeWave(const std::string& path, const std::vector<float>& samples);

// Speech from espeak-ng (run with a fixed argument vector); a tone pattern when it is missing.
void writeSpeech(const std::string& path, const std::string& kana, int pitch);

// Every wave of the scenario: train sounds of both trains, route sounds and calling voices.
void writeAllWaves(const std::string& root, const std::vector<Route>& routes);

// The opening movie's sound track.
std::vector<float> openingJingle(double seconds);

} // namespace demogen
