#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace evo::testing {

// Writes a silent mono PCM wave of `frames` samples at `rate` Hz, 16-bit or 8-bit (unsigned,
// silence 0x80), as a plain 44-byte RIFF header and the data; creates the folder.
inline void writeWav(const std::filesystem::path& path, int frames, int rate = 22050,
                     int bits = 16) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&out](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const auto block = static_cast<std::uint16_t>(bits / 8);
    const std::uint32_t data = static_cast<std::uint32_t>(frames) * block;
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * block); // bytes per second
    u16(block);
    u16(static_cast<std::uint16_t>(bits));
    out.write("data", 4);
    u32(data);
    const std::vector<char> silence(data, static_cast<char>(bits == 8 ? 0x80 : 0));
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// Writes a 440 Hz tone at half scale with libsndfile in `format` (any wave format it writes:
// 8- or 16-bit PCM, IMA or MS ADPCM), on every one of `channels` channels.
inline void writeToneWav(const std::filesystem::path& path, double seconds, int rate, int format,
                         int channels = 1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<short> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        const auto v = static_cast<short>(16000 * std::sin(2 * M_PI * 440 * i / rate));
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<std::size_t>(i * channels + c)] = v;
        }
    }
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
}

} // namespace evo::testing
