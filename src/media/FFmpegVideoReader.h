#pragma once

#include <memory>
#include <string>

#include "media/FramePool.h"
#include "platform/VideoReader.h"

namespace evo {

// The route video reader on FFmpeg: frame n of the file's first video stream, exact, counted
// in display order (also for streams with B-frames). Sequential requests decode forward; a
// jump seeks to the key frame at or before n and decodes forward from there. Not thread-safe:
// one thread uses a reader at a time (the handles it gives may go to any thread). Only the
// shown top-left 480 x 240 of a larger frame is converted and kept.
class FFmpegVideoReader : public VideoReader {
public:
    FFmpegVideoReader();
    ~FFmpegVideoReader() override;
    FFmpegVideoReader(const FFmpegVideoReader&) = delete;
    FFmpegVideoReader& operator=(const FFmpegVideoReader&) = delete;

    bool open(const std::string& path) override;
    bool isOpen() const override;
    void close() override;
    int frameCount() const override;
    std::shared_ptr<const Image> frameHandle(int n) override;
    double frameRate() const override;
    const Image& frame(int n) override;
    int frameWidth() const override;
    int frameHeight() const override;
    int longestKeyFrameGap() const override;
    std::shared_ptr<const Image> keyFrameHandle(int n, int* shown = nullptr) override;

    // Seeks made since the file was opened (a sequential read makes none).
    int seekCount() const { return seeks_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FramePool pool_;
    // The last frame handed out; kept across a failed or out-of-range request.
    std::shared_ptr<const Image> last_;
    int lastShown_ = -1; // the frame number of last_
    int seeks_ = 0;
};

} // namespace evo
