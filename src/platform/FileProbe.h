#pragma once

#include <string>

namespace evo {

// A wave file's format as the sound output reads it.
struct WaveFormat {
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;
    bool decodes = false; // its first samples decode
};

// What the route checker asks of media files besides pictures (Host::loadImage) and videos
// (VideoReader): each answer comes from the library that the program itself reads them with.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    // Opens a wave file and reads its format and first samples; false when it is no sound file.
    virtual bool wave(const std::string& path, WaveFormat& out) = 0;
    // Decodes a JPEG picture as the title window does; false when it cannot.
    virtual bool jpeg(const std::string& path, int& width, int& height) = 0;
};

} // namespace evo
