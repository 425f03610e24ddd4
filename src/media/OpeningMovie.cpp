/*
 * Decodes a movie picture by picture on demand and paces the pictures by its sound. One packet
 * reader serves both streams: sound packets are decoded as they are read, while video packets wait
 * in a queue until the picture decoder needs them. A call for the next frame first tops up the
 * sound, then compares the picture's timestamp with the sound's position and shows, holds or drops
 * it. A held picture stays decoded, with framePending set, and is judged again on the next call.
 */
#include "media/OpeningMovie.h"

#include <cmath>
#include <deque>
#include <limits>

#include "audio/MovieSound.h"
#include "media/FFmpegFormats.h"
#include "media/LocalFile.h"
#include "platform/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace evo {

namespace {

// Sound decoded ahead of what is heard, so the source never runs dry between two frames.
constexpr double SoundLead = 0.5;
// Video packets kept while reading ahead for the sound.
constexpr std::size_t MaxVideoBacklog = 256;

} // namespace

// Can be destroyed at any stage of opening: the pointers start null, and the FFmpeg free functions
// accept that. `file` and `sound` are destroyed after the destructor's body, so the descriptor is
// still there when `format` is closed.
struct OpeningMovie::Impl {
    LocalFile file; // the descriptor FFmpeg reads through; outlives `format`
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    // Stays positive, since open replaces it only with a valid fraction; nextFrame divides by it.
    double rate = 30.0;
    bool drained = false;   // the video decoder has been flushed
    bool endOfFile = false; // every packet has been read
    // Owned here, in file order; each is freed after decoding or by the destructor.
    std::deque<AVPacket*> videoPackets;
    bool framePending = false; // `frame` holds a decoded frame not shown yet
    // Set once a picture has been converted. Until then no frame is held back, so the caller does
    // not wait for its first picture.
    bool shownAny = false;
    // The scaler's source: size, plain format and range.
    int scaleW = 0;
    int scaleH = 0;
    AVPixelFormat scaleFormat = AV_PIX_FMT_NONE;
    bool scaleFull = false;

    AVCodecContext* audio = nullptr;
    int audioStream = -1;
    SwrContext* resampler = nullptr;
    AVFrame* audioFrame = nullptr;
    AVFrame* pcm = nullptr;
    MovieSound sound;
    // Timestamp in seconds of the first decoded sound frame; NaN until there is one.
    double audioStart = std::numeric_limits<double>::quiet_NaN();

    ~Impl() {
        sound.close();
        for (AVPacket*& p : videoPackets) {
            av_packet_free(&p);
        }
        swr_free(&resampler);
        av_frame_free(&audioFrame);
        av_frame_free(&pcm);
        avcodec_free_context(&audio);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Opens the sound track, if any; on any failure the movie stays silent.
    void openSound(std::function<void()> refresh) {
        const AVCodec* decoder = nullptr;
        // Passing the video stream as the related one prefers a sound track of the same program.
        audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, stream, &decoder, 0);
        if (audioStream < 0 || decoder == nullptr) {
            audioStream = -1;
            return;
        }
        const AVCodecParameters* par = format->streams[audioStream]->codecpar;
        audio = avcodec_alloc_context3(decoder);
        audioFrame = av_frame_alloc();
        pcm = av_frame_alloc();
        resampler = swr_alloc();
        // Mono stays mono and anything wider is mixed down to stereo, so six channels become two.
        // drainAudio applies the same rule to the samples it delivers.
        const int channels = par->ch_layout.nb_channels >= 2 ? 2 : 1;
        // The checks run in order, so the sound output is opened only once the decoder works. What
        // was allocated before a failure is freed by the destructor.
        if (audio == nullptr || audioFrame == nullptr || pcm == nullptr || resampler == nullptr ||
            avcodec_parameters_to_context(audio, par) < 0 ||
            avcodec_open2(audio, decoder, nullptr) < 0 ||
            !sound.open(par->sample_rate, channels, std::move(refresh))) {
            stopSound();
        }
    }

    // An audioStream of -1 is the mark for silence: readPacket then discards sound packets and
    // feedSound stops reading ahead. The decoder and resampler stay allocated until destruction.
    void stopSound() {
        sound.close();
        audioStream = -1;
    }

    // Decodes what the sound decoder has ready into 16-bit samples for the source.
    void drainAudio() {
        while (audioStream >= 0 && avcodec_receive_frame(audio, audioFrame) == 0) {
            if (std::isnan(audioStart)) {
                const AVRational tb = format->streams[audioStream]->time_base;
                const int64_t pts = audioFrame->best_effort_timestamp;
                // With a time base of 1/48000, a first timestamp of 4800 gives 0.1 seconds. A
                // missing timestamp counts as the movie's start.
                audioStart = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * av_q2d(tb);
            }
            // Set anew for each frame, because av_frame_unref below clears these fields. The
            // resampler configures itself from the two frames on its first conversion and
            // allocates the samples of `pcm`.
            av_channel_layout_default(&pcm->ch_layout, audio->ch_layout.nb_channels >= 2 ? 2 : 1);
            pcm->sample_rate = audio->sample_rate;
            pcm->format = AV_SAMPLE_FMT_S16;
            // Some files give only a channel count. The usual layout for that count is filled in;
            // the count is saved first because uninit clears it.
            if (audioFrame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                const int n = audioFrame->ch_layout.nb_channels;
                av_channel_layout_uninit(&audioFrame->ch_layout);
                av_channel_layout_default(&audioFrame->ch_layout, n);
            }
            const int ok = swr_convert_frame(resampler, pcm, audioFrame);
            av_frame_unref(audioFrame);
            if (ok < 0) {
                av_frame_unref(pcm);
                stopSound();
                return;
            }
            // The 16-bit format is interleaved, so the first plane holds both channels; nb_samples
            // counts samples per channel.
            sound.append(reinterpret_cast<const std::int16_t*>(pcm->data[0]), pcm->nb_samples);
            av_frame_unref(pcm);
        }
    }

    // Reads one packet: a video packet is kept for the picture decoder, a sound packet is
    // decoded at once. False at the end of the file.
    bool readPacket() {
        if (endOfFile) {
            return false;
        }
        if (av_read_frame(format, packet) < 0) {
            endOfFile = true;
            if (audioStream >= 0) {
                // The null packet makes the decoder release the frames it still holds, which must
                // be appended before the sound is told that it ends.
                avcodec_send_packet(audio, nullptr);
                drainAudio();
                sound.finish();
            }
            return false;
        }
        if (packet->stream_index == stream) {
            AVPacket* kept = av_packet_alloc();
            if (kept != nullptr) {
                // Moves the data without copying and leaves `packet` blank, so the shared unref
                // below does not touch the kept one.
                av_packet_move_ref(kept, packet);
                videoPackets.push_back(kept);
            }
        } else if (packet->stream_index == audioStream) {
            if (avcodec_send_packet(audio, packet) == 0) {
                drainAudio();
            }
        }
        av_packet_unref(packet);
        return true;
    }

    // Keeps the sound fed a little ahead of what is heard.
    void feedSound() {
        // The backlog limit bounds memory when a file stores a long run of pictures before the
        // next sound.
        while (audioStream >= 0 && !endOfFile && sound.aheadSeconds() < SoundLead &&
               videoPackets.size() < MaxVideoBacklog) {
            readPacket();
        }
        sound.update();
    }

    // Decodes the next picture into `frame`; false at the end of the movie.
    bool decodeFrame() {
        // Asks for a picture first and feeds a packet only when the decoder wants more input. Any
        // other error ends the movie.
        for (;;) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                return true;
            }
            if (got != AVERROR(EAGAIN) || drained) {
                return false;
            }
            // Sound packets met on the way are decoded too, so the sound may get further ahead
            // than SoundLead.
            while (videoPackets.empty() && readPacket()) {
            }
            if (videoPackets.empty()) {
                // Sent once: the decoder then gives out its delayed pictures, and the loop goes on
                // until none are left.
                avcodec_send_packet(codec, nullptr);
                drained = true;
            } else {
                AVPacket* p = videoPackets.front();
                videoPackets.pop_front();
                avcodec_send_packet(codec, p);
                av_packet_free(&p);
            }
        }
    }

    // Seconds on the file's timeline: 180000 at a time base of 1/90000 is 2.0. NaN means no
    // timestamp, and nextFrame then shows the picture without pacing.
    double frameTime() const {
        const int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        return static_cast<double>(pts) * av_q2d(format->streams[stream]->time_base);
    }

    // Converts the decoded frame to 32-bit pixels.
    void convert(Image& out) {
        const int w = frame->width;
        const int h = frame->height;
        bool full = frame->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat source = plainFormat(static_cast<AVPixelFormat>(frame->format), full);
        // The scaler is kept between pictures and rebuilt only when the source changes. If it
        // cannot be made, `out` keeps its old picture.
        if (scaler == nullptr || w != scaleW || h != scaleH || source != scaleFormat ||
            full != scaleFull) {
            sws_freeContext(scaler);
            scaler = sws_getContext(w, h, source, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
            if (scaler == nullptr) {
                return;
            }
            scaleW = w;
            scaleH = h;
            scaleFormat = source;
            scaleFull = full;
            const int space =
                frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
            const int* coefficients = sws_getCoefficients(space);
            // The output is full range; brightness stays at 0, and contrast and saturation are 1.0
            // in 16.16 fixed point.
            sws_setColorspaceDetails(scaler, coefficients, full ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        }
        if (out.width != w || out.height != h) {
            out = Image(w, h);
        }
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.pixels.data())};
        int dstStride[1] = {w * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, dstStride);
        // Forces every pixel opaque: 0x00123456 becomes 0xFF123456.
        for (auto& p : out.pixels) {
            p |= 0xFF000000u;
        }
    }
};

OpeningMovie::OpeningMovie() = default;
// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
OpeningMovie::~OpeningMovie() = default;

bool OpeningMovie::open(const std::string& path, std::string& error,
                        std::function<void()> soundRefresh) {
    // The previous movie is gone even when the new one fails to open. The new one is built in a
    // local pointer, so an early return frees it and leaves nothing open.
    close();
    auto impl = std::make_unique<Impl>();
    if (const std::string why = impl->file.open(path, impl->format); !why.empty()) {
        error = why == "does not open as a video" ? "cannot open" : why;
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
    // The average rate is preferred: 30000/1001 gives about 29.97.
    const AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (r.num > 0 && r.den > 0) {
        impl->rate = av_q2d(r);
    }
    impl->frame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    if (impl->frame == nullptr || impl->packet == nullptr) {
        error = "cannot decode";
        return false;
    }
    // Comes after the video stream is chosen, which the search for the sound track uses. Its
    // failure does not fail the opening.
    impl->openSound(std::move(soundRefresh));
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

bool OpeningMovie::hasSound() const {
    return impl_ && impl_->sound.active();
}

bool OpeningMovie::soundPlaying() const {
    return impl_ && impl_->sound.isPlaying();
}

bool OpeningMovie::nextFrame(Image& out) {
    if (!impl_) {
        return false;
    }
    Impl& m = *impl_;
    m.feedSound();
    const double period = 1.0 / m.rate;
    // At most a second of pictures is dropped per call to catch up with the sound.
    int skips = static_cast<int>(m.rate) + 1;
    for (;;) {
        if (!m.framePending) {
            if (!m.decodeFrame()) {
                return false;
            }
            m.framePending = true;
        }
        const double t = m.frameTime();
        // Without a usable sound clock or timestamp, or once the sound has run out, the picture is
        // shown at once and the caller sets the pace.
        if (m.sound.active() && !std::isnan(m.audioStart) && !std::isnan(t) && !m.sound.drained()) {
            if (!m.sound.started()) {
                // Half a frame of tolerance picks the nearest picture: at 25 frames a second and a
                // sound start of 1.0, a frame at 0.99 starts it.
                if (t + period / 2 >= m.audioStart) {
                    m.sound.play(); // the sound starts with its frame
                }
            } else {
                // At 25 frames a second with 2.00 heard, a frame at 2.08 is held and one at 1.92
                // is dropped; those within 0.04 are shown. Holding requires a playing source,
                // since a stopped one could keep the picture waiting indefinitely.
                const double heard = m.audioStart + m.sound.playedSeconds();
                if (m.shownAny && t > heard + period && m.sound.isPlaying()) {
                    return true; // not due yet: the shown frame stays
                }
                // Once the skips are used up, a late picture is shown anyway, so a slow decoder
                // still gives some movement.
                if (t < heard - period && skips > 0) {
                    --skips;
                    m.framePending = false; // already passed
                    continue;
                }
            }
        }
        m.convert(out);
        m.framePending = false;
        m.shownAny = true;
        return true;
    }
}

} // namespace evo
