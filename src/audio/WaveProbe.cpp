#include "audio/WaveProbe.h"

#include <sndfile.h>

#include <array>

namespace evo {

bool probeWaveFile(const std::string& path, WaveFormat& out) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    out = WaveFormat{};
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.frames = static_cast<long long>(info.frames);
    if (info.channels >= 1 && info.channels <= 2) {
        std::array<short, 512> samples{};
        out.decodes = sf_readf_short(file, samples.data(), 256) > 0;
    }
    sf_close(file);
    return true;
}

} // namespace evo
