#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace evo {

// A one-second 16-bit tone of `hz` at `rate`, mono or stereo, written as `name` in the
// temporary folder; returns its path. `loudFirst` starts it at its peak (a cosine), so that
// its first sample is already loud; otherwise it rises from zero (a sine).
inline std::string writeTone(const std::string& name, int rate, int channels, double hz,
                             bool loudFirst = false) {
    const auto path = std::filesystem::temp_directory_path() / name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::abort();
    }
    std::vector<short> samples(static_cast<std::size_t>(rate * channels));
    for (int i = 0; i < rate; ++i) {
        const double phase = 2 * M_PI * hz * i / rate;
        const auto v = static_cast<short>(8000 * (loudFirst ? std::cos(phase) : std::sin(phase)));
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<std::size_t>(i * channels + c)] = v;
        }
    }
    sf_writef_short(file, samples.data(), rate);
    sf_close(file);
    return path.string();
}

} // namespace evo
