/*
 * Fills planar YUV 4:2:0 pictures with flat colours and encodes them through FFmpeg into an AVI
 * with optional sound. The constructor builds muxer, encoder and streams and writes the header;
 * after that addFrame and addAudio may alternate, and finish must come last to flush the encoder
 * and write the trailer. The FFmpeg handles and two running time stamps sit in Impl, so the time
 * of a frame or sample follows from the order of the calls alone.
 */
#include "AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace demogen {

// Converts full-range RGB to limited-range YUV: black gives (16, 128, 128), white (235, 128, 128)
// and pure red (82, 90, 240).
Yuv yuvOf(int r, int g, int b) {
    // The added half turns the truncating cast into rounding; clamping comes first because casting
    // a double far outside a byte's range is undefined.
    auto clamp = [](double x) {
        return static_cast<std::uint8_t>(std::clamp(x + 0.5, 0.0, 255.0));
    };
    return {clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b),
            clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
            clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

// Both sizes must be even, so that w * h / 4 equals the half-width rows times half-height rows
// that span and addFrame index.
Frame::Frame(int w, int h)
    : width(w), height(h), Y(static_cast<std::size_t>(w * h)),
      U(static_cast<std::size_t>(w * h / 4)), V(static_cast<std::size_t>(w * h / 4)) {}

void Frame::span(int y, int x0, int x1, Yuv c) {
    if (y < 0 || y >= height) {
        return;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width);
    // An inverted or fully clipped range would otherwise reach memset as a huge unsigned length.
    if (x0 >= x1) {
        return;
    }
    std::memset(&Y[static_cast<std::size_t>(y * width + x0)], c.y,
                static_cast<std::size_t>(x1 - x0));
    // One chroma sample covers two columns, so the start rounds down and the end up: [3, 6) sets
    // samples 1 and 2, which tint columns 2 to 5.
    if ((y & 1) == 0) {
        const int cx0 = x0 / 2;
        const int cx1 = (x1 + 1) / 2;
        const std::size_t o = static_cast<std::size_t>(y / 2 * (width / 2) + cx0);
        std::memset(&U[o], c.u, static_cast<std::size_t>(cx1 - cx0));
        std::memset(&V[o], c.v, static_cast<std::size_t>(cx1 - cx0));
    }
}

void Frame::rect(int x0, int y0, int x1, int y1, Yuv c) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
        span(y, x0, x1, c);
    }
}

struct AviWriter::Impl {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    std::int64_t nextPts = 0;
    std::int64_t audioPts = 0;
    bool finished = false;

    // Sends one frame, or null to flush, then writes whatever packets the encoder has ready. One
    // frame need not yield exactly one packet, hence the loop.
    void drain(AVFrame* f) {
        if (avcodec_send_frame(enc, f) < 0) {
            throw std::runtime_error("video encoder refused a frame");
        }
        while (avcodec_receive_packet(enc, pkt) == 0) {
            // Encoder ticks are 1/30 s, but writing the header may have given the stream another
            // time base.
            av_packet_rescale_ts(pkt, enc->time_base, video->time_base);
            pkt->stream_index = video->index;
            if (av_interleaved_write_frame(fmt, pkt) < 0) {
                throw std::runtime_error("cannot write a video packet");
            }
        }
    }
};

AviWriter::AviWriter(const std::string& path, int width, int height, int gop, int quality,
                     int audioRate)
    : m(std::make_unique<Impl>()) {
    if (avformat_alloc_output_context2(&m->fmt, nullptr, "avi", path.c_str()) < 0) {
        throw std::runtime_error("no AVI muxer");
    }
    m->fmt->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr) {
        throw std::runtime_error("no MPEG-4 encoder");
    }
    m->video = avformat_new_stream(m->fmt, nullptr);
    m->enc = avcodec_alloc_context3(codec);
    m->enc->width = width;
    m->enc->height = height;
    m->enc->pix_fmt = AV_PIX_FMT_YUV420P;
    m->enc->time_base = AVRational{1, 30};
    m->enc->framerate = AVRational{30, 1};
    m->enc->gop_size = gop;
    m->enc->max_b_frames = 0;
    m->enc->thread_count = 1;
    m->enc->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    m->enc->global_quality = FF_QP2LAMBDA * quality;
    // Has to be set before avcodec_open2; the parameters are copied after it, since opening
    // creates the header data that the stream needs.
    if (m->fmt->oformat->flags & AVFMT_GLOBALHEADER) {
        m->enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(m->enc, codec, nullptr) < 0) {
        throw std::runtime_error("cannot open the MPEG-4 encoder");
    }
    avcodec_parameters_from_context(m->video->codecpar, m->enc);
    m->video->time_base = m->enc->time_base;

    if (audioRate > 0) {
        m->audio = avformat_new_stream(m->fmt, nullptr);
        AVCodecParameters* a = m->audio->codecpar;
        a->codec_type = AVMEDIA_TYPE_AUDIO;
        a->codec_id = AV_CODEC_ID_PCM_S16LE;
        a->sample_rate = audioRate;
        av_channel_layout_default(&a->ch_layout, 1);
        a->format = AV_SAMPLE_FMT_S16;
        a->bits_per_coded_sample = 16;
        a->block_align = 2;
        a->bit_rate = audioRate * 16;
        m->audio->time_base = AVRational{1, audioRate};
    }
    if (avio_open(&m->fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    AVDictionary* opts = nullptr;
    if (avformat_write_header(m->fmt, &opts) < 0) {
        throw std::runtime_error("cannot write the AVI header");
    }
    m->frame = av_frame_alloc();
    m->frame->format = AV_PIX_FMT_YUV420P;
    m->frame->width = width;
    m->frame->height = height;
    // The library picks the row alignment, so linesize can exceed the width and addFrame has to
    // copy row by row.
    av_frame_get_buffer(m->frame, 0);
    m->pkt = av_packet_alloc();
}

// Without finish the file is closed but gets no trailer. The streams belong to fmt and go with it.
AviWriter::~AviWriter() {
    if (!m->finished && m->fmt != nullptr && m->fmt->pb != nullptr) {
        avio_closep(&m->fmt->pb);
    }
    av_packet_free(&m->pkt);
    av_frame_free(&m->frame);
    avcodec_free_context(&m->enc);
    avformat_free_context(m->fmt);
}

void AviWriter::addFrame(const Frame& f) {
    // The encoder may still hold the last picture's buffer; this gives the frame one of its own
    // before the pixels are overwritten.
    av_frame_make_writable(m->frame);
    const std::uint8_t* planes[3] = {f.Y.data(), f.U.data(), f.V.data()};
    const int widths[3] = {f.width, f.width / 2, f.width / 2};
    const int heights[3] = {f.height, f.height / 2, f.height / 2};
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < heights[p]; ++y) {
            std::memcpy(m->frame->data[p] + y * m->frame->linesize[p], planes[p] + y * widths[p],
                        static_cast<std::size_t>(widths[p]));
        }
    }
    m->frame->pts = m->nextPts++;
    m->frame->quality = m->enc->global_quality;
    m->drain(m->frame);
}

void AviWriter::addAudio(const std::vector<std::int16_t>& samples) {
    if (m->audio == nullptr || samples.empty()) {
        return;
    }
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, static_cast<int>(samples.size() * 2));
    for (std::size_t i = 0; i < samples.size(); ++i) { // little-endian bytes
        p->data[2 * i] = static_cast<std::uint8_t>(samples[i] & 0xff);
        p->data[2 * i + 1] = static_cast<std::uint8_t>((samples[i] >> 8) & 0xff);
    }
    // Time stamps count samples: at 44100 Hz a block of 1470 lasts one video frame and moves
    // audioPts on by 1470.
    p->pts = p->dts = m->audioPts;
    p->duration = static_cast<std::int64_t>(samples.size());
    m->audioPts += p->duration;
    p->stream_index = m->audio->index;
    av_packet_rescale_ts(p, AVRational{1, m->audio->codecpar->sample_rate}, m->audio->time_base);
    const int rc = av_interleaved_write_frame(m->fmt, p);
    av_packet_free(&p);
    if (rc < 0) {
        throw std::runtime_error("cannot write an audio packet");
    }
}

// Packets still in the encoder must precede the trailer. A later addFrame throws, as a flushed
// encoder takes no more frames.
void AviWriter::finish() {
    m->drain(nullptr);
    av_write_trailer(m->fmt);
    avio_closep(&m->fmt->pb);
    m->finished = true;
}

} // namespace demogen
