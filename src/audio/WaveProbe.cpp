/*
 * Opens a wave file through libsndfile, copies its header values and tries a short read to see
 * whether samples really come out.
 */
#include "audio/WaveProbe.h"
#include "platform/RegularFile.h"

#include <sndfile.h>

#include <array>

namespace evo {

bool probeWaveFile(const std::string& path, WaveFormat& out) {
    SF_INFO info{};
    // Only a regular file, opened without waiting (a FIFO would block the drive).
    std::string why;
    const int fd = openRegularFile(path, why);
    SNDFILE* file = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (file == nullptr) {
        return false;
    }
    out = WaveFormat{};
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.frames = static_cast<long long>(info.frames);
    // The buffer's 512 samples hold 256 frames of two channels; more channels would overrun it.
    if (info.channels >= 1 && info.channels <= 2) {
        std::array<short, 512> samples{};
        out.decodes = sf_readf_short(file, samples.data(), 256) > 0;
    }
    sf_close(file);
    return true;
}

} // namespace evo
