#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Image.h"
#include "platform/VideoPlanes.h"

namespace evo {

struct ProgramState;
class VideoReader;

// The window program's idle-time video display. A decoder thread of its own sleeps until the
// fast step publishes a new DisplayFrame, converts that frame (decoded ahead, in the direction
// of travel, while the train stood between frames) and hands it by handle to the window
// thread, which presents it and calls `presented`. Frames decoded ahead are converted only
// when shown. No picture is copied on the way. An unchanged frame costs nothing. The reader is used
// only by the decoder thread while the pump exists; a null reader presents the empty picture.
class VideoPump : public QObject {
    Q_OBJECT
public:
    VideoPump(ProgramState& ps, VideoReader* reader);
    ~VideoPump() override;

    // Called on the window thread after each presented frame (to repaint).
    std::function<void()> presented;

    static constexpr int CacheAhead = 4;

    // The size pictures are converted to: the whole frame at w x h (the wide view), or with
    // 0 x 0 the classic cab's area. Any thread; the shown frame is converted again at once.
    void setPictureSize(int w, int h);
    // The decoder's planes instead of converted pictures (a view that converts them itself);
    // pictures the reader cannot hand out as planes are converted as before. Any thread; the
    // shown frame is handed again at once.
    void setPlanes(bool on);

private:
    void run();
    // A frame's picture: its planes when they are wanted and the reader has them, else the
    // converted picture.
    struct Shown {
        std::shared_ptr<const Image> picture;
        std::shared_ptr<const VideoPlanes> planes;
    };
    Shown decode(std::int32_t frame, bool planes);
    bool prefetch(std::int32_t from, int direction);
    void present(std::int32_t frame, Shown shown);
    void repicture(std::int32_t frame, Shown shown);

    ProgramState& ps_;
    VideoReader* reader_;
    int frameCount_ = 0;
    std::atomic<std::uint64_t> pictureSize_{0}; // w << 32 | h
    std::atomic<bool> planes_{false};
    std::atomic<bool> stopping_{false};
    std::int32_t firstShown_;
    std::thread thread_;
};

} // namespace evo
