#pragma once

#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/LocalFile.h"

namespace evo {

// The first video stream of any file FFmpeg reads, with its decoder open: what the route video
// conversion and the preview share. Not thread-safe; one per task.
struct VideoInput {
    LocalFile file; // the descriptor FFmpeg reads through; outlives `format`
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    std::string error; // why decoding stopped early ("" at a clean end)

    VideoInput() = default;
    ~VideoInput();
    VideoInput(const VideoInput&) = delete;
    VideoInput& operator=(const VideoInput&) = delete;

    // Opens `path` with `threads` decoder threads (0: one per core); "" or the reason why not.
    std::string open(const std::string& path, int threads);

    // The stream's frame rate: its nominal rate when that agrees with the average, else the
    // average ({0, 1} when the file gives neither).
    AVRational frameRate() const;
    // Frames the container says the stream has, else duration x rate; 0 when not known.
    long long expectedFrames() const;
    // Frames the container states the stream has (an index's count), 0 when it states none.
    long long statedFrames() const;
    // Seconds of the stream, 0 when not known.
    double duration() const;
    // How far the picture is to be turned for display, clockwise: 0, 90, 180 or 270 (a phone
    // films upside down or upright and marks it so).
    int rotation() const;
    // The file's or the stream's "creation_time" tag ("" when it has none).
    std::string creationTime() const;
    // Seconds from the stream's start of a decoded picture.
    double secondsOf(const AVFrame* picture) const;

    // Decodes from the current place to the end, handing each picture to `take` (which may
    // change the picture's crop fields); `take` returns false to stop. False when reading
    // failed (`error` says why); true at the end and when `take` stopped.
    bool decodeAll(const std::function<bool(AVFrame*)>& take);

    // Seeks to the key frame at or before `seconds` and flushes the decoder.
    void seek(double seconds);
};

} // namespace evo
