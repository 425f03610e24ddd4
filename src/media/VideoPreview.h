#pragma once

#include <string>

#include "platform/Image.h"

namespace evo {

// What a video file holds, as far as a person choosing a crop needs to know.
struct VideoFacts {
    int width = 0; // the picture as it shows (turned as the file says)
    int height = 0;
    int rotation = 0;         // how far the stored picture is turned to show, clockwise degrees
    double frameRate = 0;     // frames per second (0 when the file does not say)
    double duration = 0;      // seconds (0 when not known)
    long long frameCount = 0; // from the container, else duration x rate (0 when not known)
    std::string codec;        // the decoder's name ("h264", "mpeg4", ...)
    // When the camera started filming, as the file states it (ISO 8601, such as
    // "2024-05-01T08:30:12.000000Z"); empty when it does not.
    std::string creationTime;
};

struct VideoPreview {
    bool ok = false;
    std::string message; // why not, naming the file, when !ok
    VideoFacts facts;
    Image image;     // the whole picture as it shows, at its own size
    double time = 0; // seconds into the video of the picture shown
};

// Opens `path` and returns the picture at `seconds` into it (the first picture at or after
// that time; the last one when the time lies beyond the end). For a crop preview: the whole
// frame at its own size, whatever the codec. Blocking, and safe to call from any thread.
VideoPreview readVideoPreview(const std::string& path, double seconds = 0);

} // namespace evo
