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
// picture handed out is converted (the classic cab's area, or the whole frame at the picture
// size set), from the decoded frames the reader keeps: those of the current key-frame interval
// and the one before or after it, so that reversing and small jumps do not decode again.
// A large frame decodes on frame threads after a seek (a jump catches up on every core) and on
// one thread from the next key frame on (less processor time a frame when driving on at up to
// twice the film's speed).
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
    std::string openProblem() const override { return openProblem_; }
    std::shared_ptr<const Image> keyFrameHandle(int n, int* shown = nullptr) override;
    void setPictureSize(int w, int h) override;
    bool prefetch(int n) override;
    std::shared_ptr<const VideoPlanes> planesHandle(int n) override;

    // Decoded frames kept now, and at most.
    int keptFrames() const;
    int keepLimit() const;

    // Threads of the decoder in use: a large frame's frame threads from a seek to the next key
    // frame, one after it when the stream stores its frames in display order (unless the frames
    // shown lie more than two apart, time after time).
    int decoderThreads() const;

    // Seeks made since the file was opened (a sequential read makes none).
    int seekCount() const { return seeks_; }

private:
    bool decodeTo(int n);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    FramePool pool_;
    // The last frame handed out; kept across a failed or out-of-range request.
    std::shared_ptr<const Image> last_;
    int lastShown_ = -1; // the frame number of last_
    std::string openProblem_;
    int converted_ = -1; // the frame last_ was converted from at the current picture size
    int pictureW_ = 0;   // 0: the classic cab's area
    int pictureH_ = 0;
    int seeks_ = 0;
    std::shared_ptr<const VideoPlanes> lastPlanes_; // the planes last handed out
    int planesShown_ = -1;                          // their frame number
};

} // namespace evo
