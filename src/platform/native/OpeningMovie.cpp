/*
 * Decodes the video stream that FFmpeg rates best in a file, one picture per call. open builds an
 * Impl on the side and moves it into impl_ only after the decoder has opened, so a non-null impl_
 * is what isOpen, frameRate and nextFrame go by. nextFrame asks the decoder for a picture and
 * feeds it packets for as long as it wants more, then empties it at the end of the file. Playback
 * runs forward only; starting over takes another open.
 */
#include "platform/native/OpeningMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace evo {

struct OpeningMovie::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    double rate = 30.0;
    bool drained = false;

    // Also runs on a half-built Impl when open returns early; these calls accept null pointers, so
    // whatever was set up by then is released.
    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Converts the decoded frame to 32-bit pixels.
    void convert(Image& out) {
        const int w = frame->width;
        const int h = frame->height;
        // The cached scaler is rebuilt only when the size or pixel format changes between frames.
        scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (out.width != w || out.height != h) {
            out = Image(w, h);
        }
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.pixels.data())};
        int dstStride[1] = {w * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, dstStride);
        // Forces alpha to opaque, whatever the conversion left there.
        for (auto& p : out.pixels) {
            p |= 0xFF000000u;
        }
    }
};

OpeningMovie::OpeningMovie() = default;
OpeningMovie::~OpeningMovie() = default;

bool OpeningMovie::open(const std::string& path, std::string& error) {
    // The previous movie goes first, so a failed open leaves nothing open.
    close();
    auto impl = std::make_unique<Impl>();
    if (avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open";
        return false;
    }
    if (avformat_find_stream_info(impl->format, nullptr) < 0) {
        error = "no stream information";
        return false;
    }
    const AVCodec* decoder = nullptr;
    impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (impl->stream < 0 || decoder == nullptr) {
        error = "no video stream";
        return false;
    }
    AVStream* st = impl->format->streams[impl->stream];
    impl->codec = avcodec_alloc_context3(decoder);
    if (impl->codec == nullptr || avcodec_parameters_to_context(impl->codec, st->codecpar) < 0 ||
        avcodec_open2(impl->codec, decoder, nullptr) < 0) {
        error = "cannot decode";
        return false;
    }
    // The average rate wins when it is stated; 30000/1001, for example, gives about 29.97. With
    // neither rate usable, the default of 30 stays.
    const AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (r.num > 0 && r.den > 0) {
        impl->rate = av_q2d(r);
    }
    impl->frame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    impl_ = std::move(impl);
    return true;
}

void OpeningMovie::close() {
    impl_.reset();
}

bool OpeningMovie::isOpen() const {
    return impl_ != nullptr;
}

double OpeningMovie::frameRate() const {
    return impl_ ? impl_->rate : 30.0;
}

bool OpeningMovie::nextFrame(Image& out) {
    if (!impl_) {
        return false;
    }
    Impl& m = *impl_;
    for (;;) {
        const int got = avcodec_receive_frame(m.codec, m.frame);
        if (got == 0) {
            m.convert(out);
            return true;
        }
        // EAGAIN means the decoder needs input. Any other code, or EAGAIN after the flush, ends
        // the movie.
        if (got != AVERROR(EAGAIN) || m.drained) {
            return false;
        }
        // Feed the decoder the next packet of our stream, or flush it at the end.
        bool fed = false;
        while (!fed) {
            if (av_read_frame(m.format, m.packet) < 0) {
                // A null packet starts the flush: pictures the decoder still holds come out of the
                // following receive calls.
                avcodec_send_packet(m.codec, nullptr);
                m.drained = true;
                fed = true;
            } else {
                if (m.packet->stream_index == m.stream) {
                    avcodec_send_packet(m.codec, m.packet);
                    fed = true;
                }
                // Each packet read must be released, including those of other streams that were
                // skipped.
                av_packet_unref(m.packet);
            }
        }
    }
}

} // namespace evo
