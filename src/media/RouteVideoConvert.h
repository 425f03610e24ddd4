#pragma once

#include <functional>
#include <optional>
#include <string>

namespace evo {

// The size of the picture the cab shows: a route video of exactly this size is shown whole.
constexpr int RouteVideoWidth = 480;
constexpr int RouteVideoHeight = 240;

// A rectangle of the source video's picture as it shows (turned as the file says, as a phone
// marks an upright or upside-down picture), in its pixels.
struct CropRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CropRect&) const = default;
};

// The largest 2:1 rectangle of a width x height picture, centred; the whole picture when it
// is already 2:1. Empty for an empty picture.
CropRect defaultCrop(int width, int height);
// The largest rectangle of aspect aspectW:aspectH, centred (the same rule for any aspect).
CropRect defaultCrop(int width, int height, int aspectW, int aspectH);

// The largest HD route video: frames up to 3840 x 2160.
constexpr int MaxHdWidth = 3840;
constexpr int MaxHdHeight = 2160;

// The picture size of the route video written. Classic: 480 x 240 MPEG-4 part 2, what the
// classic cab shows 1:1. Fixed: width x height in H.264. Source: the crop's own size (at most
// MaxHdWidth x MaxHdHeight, scaled down keeping its aspect beyond), in H.264.
struct VideoSize {
    enum class Kind { Classic, Fixed, Source };
    Kind kind = Kind::Classic;
    int width = RouteVideoWidth;
    int height = RouteVideoHeight;
    bool operator==(const VideoSize&) const = default;
};

// "1280x720", "1920x1080" or "source" (the sizes offered for an HD route video); false for
// anything else.
bool parseVideoSize(const std::string& text, VideoSize& size);

// The H.264 quality of an HD route video: x264's constant rate factor, 0 (lossless) to 51;
// lower is better and larger.
constexpr int DefaultHdQuality = 20;
constexpr int MaxHdQuality = 51;

// The frame size written for `size` from a crop of cropW x cropH: even sides, as H.264's
// colour planes need.
void outputSize(const VideoSize& size, int cropW, int cropH, int& width, int& height);

// Why a crop cannot be used on a width x height picture ("" when it can): it must lie inside
// the picture and be at least 2 x 2 pixels. Any aspect is accepted (the result is stretched
// to 2:1); the studio offers 2:1 rectangles.
std::string cropProblem(const CropRect& crop, int width, int height);

struct VideoConvertOptions {
    std::string input;  // any video the FFmpeg build reads
    std::string output; // the route video to write (AVI); replaced only when the work is done
    std::optional<CropRect> crop;   // none: defaultCrop of the input at the output's aspect
    VideoSize size;                 // the classic 480 x 240 unless an HD size is asked for
    int quality = DefaultHdQuality; // HD sizes only
};

struct VideoConvertProgress {
    long long framesDone = 0;
    long long framesExpected = 0; // from the container; 0 when it does not say
    double fraction = 0;          // 0..1, from the frames or the time decoded
    // The last call, once the input has ended; a file cut short ends below 1 where it stops.
    bool finished = false;
};

// Called on the converting thread after each batch of frames (a few times a second at most)
// and once at the end; returning false cancels the conversion.
using VideoConvertProgressFn = std::function<bool(const VideoConvertProgress&)>;

enum class VideoConvertStatus {
    Done,
    Cancelled,   // the callback said stop; nothing was written
    BadInput,    // the input does not open or decode, or the crop does not fit it
    CannotWrite, // the output could not be created or written
};

struct VideoConvertResult {
    VideoConvertStatus status = VideoConvertStatus::BadInput;
    std::string message;  // one line naming the file; on success a summary
    std::string warning;  // on success, what the user must know ("" when nothing)
    long long frames = 0; // frames written
    double frameRate = 0; // frames per second of input and output
    CropRect crop;        // the rectangle used
    int width = 0;        // the frame size written
    int height = 0;
};

// Writes the route video of `options.input`: every frame of its first video stream, turned
// as the file says, cropped,
// scaled to 480 x 240, at the input's frame rate, as MPEG-4 part 2 in AVI with a key frame
// at least once a second and no B-frames, so that the program decodes it fast and seeks
// exactly. An HD size is written the same way in H.264 (libx264), a key frame every second. Sound
// is left out. The output is written beside its final name and renamed when complete: a failed or
// cancelled conversion leaves no file and an existing output as it was. Blocking; runs on the
// caller's thread (the decoder uses the machine's cores).
VideoConvertResult convertRouteVideo(const VideoConvertOptions& options,
                                     const VideoConvertProgressFn& progress = {});

} // namespace evo
