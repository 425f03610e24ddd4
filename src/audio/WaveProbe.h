#pragma once

#include <string>

#include "platform/FileProbe.h"

namespace evo {

// Reads a wave file's format with libsndfile, the library the sound channels load it with,
// and decodes its first samples; false when libsndfile cannot open it.
bool probeWaveFile(const std::string& path, WaveFormat& out);

} // namespace evo
