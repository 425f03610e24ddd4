/*
 * Fetches a single picture of a video for display, together with the facts about the file. It
 * seeks to a key frame before the wanted time, decodes forward until a picture is close enough,
 * then converts that one to 32-bit colour and turns it upright. The facts are filled in once the
 * file opens, so they are there even when no picture can be shown.
 */
#include "media/VideoPreview.h"

#include <algorithm>

#include "media/FFmpegFormats.h"
#include "media/Rotation.h"
#include "media/VideoInput.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace evo {

namespace {

// The whole picture in the view's 32-bit format (0xAARRGGBB words, bytes B G R A).
bool toImage(AVFrame* picture, Image& out) {
    bool full = picture->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat fmt = plainFormat(static_cast<AVPixelFormat>(picture->format), full);
    const int w = picture->width;
    const int h = picture->height;
    SwsContext* scaler =
        sws_getContext(w, h, fmt, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        return false;
    }
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // The output is full range whatever the source is; brightness 0 and contrast and saturation 1
    // << 16 (1.0 in 16.16 fixed point) leave the colours unchanged.
    sws_setColorspaceDetails(scaler, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    Image image(w, h);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(image.pixels.data()), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(scaler, picture->data, picture->linesize, 0, h, dst, dstStride);
    sws_freeContext(scaler);
    // The scaler wrote to the pixels directly, which does not count as a write; this assignment
    // gives `out` a new version so that viewers notice the change.
    out = std::move(image);
    return true;
}

} // namespace

VideoPreview readVideoPreview(const std::string& path, double seconds) {
    VideoPreview preview;
    VideoInput input;
    if (std::string why = input.open(path, 1); !why.empty()) {
        preview.message = path + ": " + why;
        return preview;
    }
    VideoFacts& facts = preview.facts;
    facts.rotation = input.rotation();
    shownSize(facts.rotation, input.codec->width, input.codec->height, facts.width, facts.height);
    const AVRational rate = input.frameRate();
    facts.frameRate = rate.num > 0 ? av_q2d(rate) : 0;
    facts.duration = input.duration();
    facts.frameCount = input.expectedFrames();
    facts.codec = input.codec->codec != nullptr ? input.codec->codec->name : "";
    facts.creationTime = input.creationTime();

    // A negative time becomes 0, and so does NaN, because std::max returns its first argument when
    // the comparison is false.
    seconds = std::max(0.0, seconds);
    if (seconds > 0) {
        input.seek(seconds);
    }
    // The first picture at or after the time; the last one decoded when the file ends first.
    AVFrame* kept = av_frame_alloc();
    bool have = false;
    double keptTime = 0;
    input.decodeAll([&](AVFrame* picture) {
        // av_frame_ref needs an empty target, so the former picture is released first. The new
        // reference outlives decodeAll's own unref.
        av_frame_unref(kept);
        av_frame_ref(kept, picture);
        have = true;
        keptTime = input.secondsOf(picture);
        // Half a frame early still counts: time stamps are rounded.
        const double slack = facts.frameRate > 0 ? 0.5 / facts.frameRate : 0;
        // True asks for another picture. At 25 frames per second the slack is 0.02 s: for 1.00 s,
        // a picture at 0.96 goes on (0.98 < 1.00) and one at 0.99 stops.
        return keptTime + slack < seconds;
    });
    if (!have && seconds > 0) {
        // Nothing after a seek beyond the end: read from the start and keep the last picture.
        input.seek(0);
        input.decodeAll([&](AVFrame* picture) {
            av_frame_unref(kept);
            av_frame_ref(kept, picture);
            have = true;
            keptTime = input.secondsOf(picture);
            return true;
        });
    }
    if (!have) {
        preview.message = path + ": no picture of the video decodes";
    } else if (!toImage(kept, preview.image)) {
        preview.message = path + ": its pictures do not convert to colour";
    } else {
        if (facts.rotation != 0) {
            // The facts hold the size after turning, while preview.image still has the stored
            // size; for 90 or 270 degrees the two differ in width and height, so a second buffer
            // is needed.
            Image turned(facts.width, facts.height);
            turnPlane(preview.image.pixels.data(), preview.image.width, preview.image.width,
                      preview.image.height, facts.rotation, turned.pixels.data(), turned.width);
            preview.image = std::move(turned);
        }
        preview.ok = true;
        preview.time = keptTime;
    }
    av_frame_free(&kept);
    return preview;
}

} // namespace evo
