#include "media/FFmpegVideoReader.h"

#include "media/MediaLimits.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/FFmpegFormats.h"
#include "platform/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libswscale/swscale.h>
}

namespace evo {

namespace {

// The part of a frame that the cab shows.
constexpr int ShownWidth = 480;
constexpr int ShownHeight = 240;

// Frames larger than this (in pixels) decode on LargeFrameThreads frame threads.
constexpr int LargeFrameArea = 640 * 480;
constexpr int LargeFrameThreads = 4;

} // namespace

// Display order is counted, not read from time stamps (AVI stores none, and with B-frames the
// guessed ones are shifted). After a seek to key frame K (decode index d) and a flush, the
// decoder drops the B-frames stored after K that show before it, then puts out K and every
// following frame in display order. The frames sent before K's own picture comes out are
// K, those dropped B-frames and the decoder's reorder delay, which gives K's display index.
struct FFmpegVideoReader::Impl {
    enum class Result { Found, Overshot, End };

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* held = nullptr; // the last picture put out by the decoder
    AVPacket* packet = nullptr;
    int stream = -1;

    std::vector<std::int64_t> stamps; // every frame's stored time stamp, in decode order
    std::vector<int> keys;            // decode indices of the key frames, ascending
    // Display index of each key frame's first picture after a seek to it (-1: not yet seen).
    // With B-frames a key frame shows after frames stored behind it: those need the key
    // frame before.
    std::vector<int> keyShows;
    int seekKey = -1; // the index in `keys` of the last seek

    // Decoder position.
    bool synced = false;  // the decoder runs forward from a seek
    bool drained = false; // the end of the file was sent
    int readDecode = -1;  // decode index of the next packet read (-1: not known yet)
    int firstDecode = 0;  // decode index of the first packet after the seek
    int skipTo = -1;      // packets before this decode index are read past, not decoded
    int threadDelay = 0;  // pictures the decoder's frame threads hold back
    int sent = 0;         // pictures sent since the seek
    int nextDisplay = -1; // display index of the next picture put out (-1: not known yet)
    int heldDisplay = -1; // display index of `held`
    bool haveHeld = false;
    int lastIndex = -1; // the frame last converted into the reader's picture

    // Conversion to 32-bit pixels.
    int convW = 0, convH = 0, convFmt = -1;
    bool convFull = false;

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_frame_free(&held);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    int count() const { return static_cast<int>(stamps.size()); }

    int decodeIndexOf(std::int64_t ts) const {
        auto it = std::lower_bound(stamps.begin(), stamps.end(), ts);
        if (it == stamps.end() || *it != ts) {
            return -1;
        }
        return static_cast<int>(it - stamps.begin());
    }

    // The stream's frames from the container's index, or by reading every packet once.
    bool buildIndex() {
        AVStream* st = format->streams[stream];
        const int entries = avformat_index_get_entries_count(st);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if ((e->flags & AVINDEX_KEYFRAME) != 0) {
                keys.push_back(static_cast<int>(stamps.size()));
            }
            stamps.push_back(e->timestamp);
        }
        if (stamps.empty()) {
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream) {
                    if ((packet->flags & AV_PKT_FLAG_KEY) != 0) {
                        keys.push_back(static_cast<int>(stamps.size()));
                    }
                    stamps.push_back(packet->dts != AV_NOPTS_VALUE
                                         ? packet->dts
                                         : static_cast<std::int64_t>(stamps.size()));
                }
                av_packet_unref(packet);
            }
        }
        if (!std::is_sorted(stamps.begin(), stamps.end())) {
            return false;
        }
        if (keys.empty() || keys.front() != 0) {
            keys.insert(keys.begin(), 0);
        }
        keyShows.assign(keys.size(), -1);
        return !stamps.empty();
    }

    void seekTo(int decodeIndex) {
        av_seek_frame(format, stream, stamps[static_cast<std::size_t>(decodeIndex)],
                      AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        const auto k = std::lower_bound(keys.begin(), keys.end(), decodeIndex);
        seekKey = k != keys.end() && *k == decodeIndex ? static_cast<int>(k - keys.begin()) : -1;
        synced = true;
        drained = false;
        readDecode = -1;
        skipTo = -1;
        firstDecode = decodeIndex;
        sent = 0;
        nextDisplay = -1;
        heldDisplay = -1;
        haveHeld = false;
        lastIndex = -1;
    }

    // Takes one picture from the decoder; false when it has none ready.
    bool receive() {
        if (avcodec_receive_frame(codec, frame) != 0) {
            return false;
        }
        if (nextDisplay < 0) {
            const int dropped = std::max(0, sent - 1 - codec->has_b_frames - threadDelay);
            nextDisplay = firstDecode + dropped;
            if (seekKey >= 0 && firstDecode == keys[static_cast<std::size_t>(seekKey)]) {
                keyShows[static_cast<std::size_t>(seekKey)] = nextDisplay;
            }
        }
        av_frame_unref(held);
        av_frame_move_ref(held, frame);
        heldDisplay = nextDisplay++;
        haveHeld = true;
        return true;
    }

    // Reads the next packet of the stream and sends it; at the end, drains the decoder.
    void feed() {
        for (;;) {
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(codec, nullptr);
                drained = true;
                return;
            }
            if (packet->stream_index != stream) {
                av_packet_unref(packet);
                continue;
            }
            if (readDecode < 0) {
                const int at = packet->dts != AV_NOPTS_VALUE ? decodeIndexOf(packet->dts) : -1;
                readDecode = at >= 0 ? at : firstDecode;
                if (readDecode < firstDecode && seekKey >= 0) {
                    // The demuxer landed on an earlier key frame (MP4 with B-frames seeks by
                    // shifted times): read up to the key frame asked for without decoding.
                    av_packet_unref(packet);
                    skipTo = firstDecode;
                    continue;
                }
                firstDecode = readDecode;
            } else if (skipTo >= 0) {
                if (readDecode < skipTo) {
                    ++readDecode;
                }
                if (readDecode < skipTo) {
                    av_packet_unref(packet);
                    continue;
                }
                skipTo = -1;
                firstDecode = readDecode;
            }
            ++readDecode;
            if (packet->size == 0) {
                // A dropped frame of the file: it shows the previous picture again.
                av_packet_unref(packet);
                if (nextDisplay >= 0 && haveHeld) {
                    heldDisplay = nextDisplay++;
                }
                return;
            }
            ++sent;
            avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            return;
        }
    }

    // Decodes forward until picture n is held.
    Result advanceTo(int n) {
        if (haveHeld && heldDisplay == n && synced) {
            return Result::Found;
        }
        for (;;) {
            while (receive()) {
                if (heldDisplay == n) {
                    return Result::Found;
                }
                if (heldDisplay > n) {
                    return Result::Overshot;
                }
            }
            if (drained) {
                synced = false;
                return Result::End;
            }
            const int before = heldDisplay;
            feed();
            if (haveHeld && heldDisplay != before && heldDisplay == n) {
                return Result::Found; // a dropped frame repeats the picture n - 1
            }
        }
    }

    int keyAtOrBefore(int n) const {
        auto it = std::upper_bound(keys.begin(), keys.end(), n);
        int k = static_cast<int>(it - keys.begin()) - 1;
        while (k > 0 && keyShows[static_cast<std::size_t>(k)] > n) {
            --k; // known to show after n
        }
        return k;
    }

    // Converts the held picture straight into the view's 32-bit format (0xAARRGGBB words,
    // bytes B G R A): swscale writes the opaque alpha itself. Null when it cannot convert.
    // Only the shown top-left 480 x 240 is converted: a larger frame is clipped there anyway.
    std::shared_ptr<Image> convert(FramePool& pool) {
        const int w = std::min(held->width, ShownWidth);
        const int h = std::min(held->height, ShownHeight);
        bool full = held->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat fmt = plainFormat(static_cast<AVPixelFormat>(held->format), full);
        scaler = sws_getCachedContext(scaler, w, h, fmt, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                      nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            return nullptr;
        }
        if (w != convW || h != convH || fmt != convFmt || full != convFull) {
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(scaler, coefficients, full ? 1 : 0, coefficients, 1, 0,
                                     1 << 16, 1 << 16);
            convW = w;
            convH = h;
            convFmt = fmt;
            convFull = full;
        }
        std::shared_ptr<Image> out = pool.take(w, h);
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out->pixels.data()), nullptr, nullptr,
                           nullptr};
        int dstStride[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler, held->data, held->linesize, 0, h, dst, dstStride);
        return out;
    }
};

FFmpegVideoReader::FFmpegVideoReader() = default;
FFmpegVideoReader::~FFmpegVideoReader() = default;

bool FFmpegVideoReader::open(const std::string& path) {
    close();
    av_log_set_level(AV_LOG_FATAL); // the program keeps no log; a damaged frame is not news
    auto m = std::make_unique<Impl>();
    // Only a regular file (a FIFO would block the drive), read through the file protocol
    // whatever the name looks like.
    if (!regularFileProblem(path).empty() ||
        avformat_open_input(&m->format, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    // Pictures larger than any camera writes are refused before a frame is decoded: a few
    // such frames take gigabytes.
    auto tooLarge = [&m] {
        for (unsigned i = 0; i < m->format->nb_streams; ++i) {
            const AVCodecParameters* p = m->format->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->width > 0 &&
                !frameSizeProblem(p->width, p->height).empty()) {
                return true;
            }
        }
        return false;
    };
    if (tooLarge() || avformat_find_stream_info(m->format, nullptr) < 0 || tooLarge()) {
        return false;
    }
    for (unsigned i = 0; i < m->format->nb_streams; ++i) {
        if (m->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            m->stream = static_cast<int>(i);
            break;
        }
    }
    if (m->stream < 0) {
        return false;
    }
    for (unsigned i = 0; i < m->format->nb_streams; ++i) {
        if (static_cast<int>(i) != m->stream) {
            m->format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    const AVCodecParameters* par = m->format->streams[m->stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (decoder == nullptr) {
        return false;
    }
    m->codec = avcodec_alloc_context3(decoder);
    if (m->codec == nullptr || avcodec_parameters_to_context(m->codec, par) < 0) {
        return false;
    }
    // One thread decodes a route-sized frame fastest after a seek; a camera's large frames
    // take so long that a jump decodes a second of them several times faster on frame threads.
    const bool large = par->width * par->height > LargeFrameArea;
    // Four threads keep two cores busy while each frame waits on its reference frame's rows.
    // Each frame thread holds frames of its own: fewer of them for the largest pictures.
    m->codec->thread_count = large && av_cpu_count() >= 2
                                 ? frameThreadsFor(par->width, par->height, LargeFrameThreads)
                                 : 1;
    m->codec->thread_type = FF_THREAD_FRAME;
    if (avcodec_open2(m->codec, decoder, nullptr) < 0) {
        return false;
    }
    if ((m->codec->active_thread_type & FF_THREAD_FRAME) != 0) {
        m->threadDelay = m->codec->thread_count - 1;
    }
    m->frame = av_frame_alloc();
    m->held = av_frame_alloc();
    m->packet = av_packet_alloc();
    if (m->frame == nullptr || m->held == nullptr || m->packet == nullptr || !m->buildIndex()) {
        return false;
    }
    m->seekTo(0);
    impl_ = std::move(m);
    return true;
}

bool FFmpegVideoReader::isOpen() const {
    return impl_ != nullptr;
}

void FFmpegVideoReader::close() {
    impl_.reset();
    seeks_ = 0;
    lastShown_ = -1;
}

int FFmpegVideoReader::frameWidth() const {
    return impl_ ? impl_->codec->width : 0;
}

int FFmpegVideoReader::frameHeight() const {
    return impl_ ? impl_->codec->height : 0;
}

int FFmpegVideoReader::longestKeyFrameGap() const {
    if (!impl_) {
        return 0;
    }
    const std::vector<int>& keys = impl_->keys;
    int longest = impl_->count() - keys.back();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        longest = std::max(longest, keys[i] - keys[i - 1]);
    }
    return longest;
}

std::shared_ptr<const Image> FFmpegVideoReader::keyFrameHandle(int n, int* shown) {
    auto answer = [&]() {
        if (shown != nullptr) {
            *shown = lastShown_;
        }
        return last_;
    };
    if (!impl_ || n < 0 || n >= impl_->count()) {
        return answer();
    }
    Impl& m = *impl_;
    const int keyIndex = m.keyAtOrBefore(n);
    const int key = m.keys[static_cast<std::size_t>(keyIndex)];
    // The decoder already stands at or after that key frame on the way to n: its picture is
    // as near, and the exact frame is a short decode away.
    if (m.synced && m.haveHeld && m.lastIndex >= key && m.lastIndex <= n) {
        return answer();
    }
    // With B-frames n may show before the key frame it is stored after: one key frame earlier.
    for (int k = keyIndex; k >= 0; --k) {
        m.seekTo(m.keys[static_cast<std::size_t>(k)]);
        ++seeks_;
        while (!m.receive()) {
            if (m.drained) {
                m.synced = false;
                return answer();
            }
            m.feed();
        }
        if (m.heldDisplay <= n) {
            break;
        }
    }
    if (m.heldDisplay <= n) {
        if (std::shared_ptr<Image> picture = m.convert(pool_)) {
            last_ = std::move(picture);
            m.lastIndex = m.heldDisplay;
            lastShown_ = m.heldDisplay;
        }
    }
    return answer();
}

int FFmpegVideoReader::frameCount() const {
    return impl_ ? impl_->count() : 0;
}

double FFmpegVideoReader::frameRate() const {
    if (!impl_) {
        return 0;
    }
    // The stream's own rate; AVI gives it in its header (the time base is one frame).
    const AVStream* st = impl_->format->streams[impl_->stream];
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

const Image& FFmpegVideoReader::frame(int n) {
    static const Image none;
    frameHandle(n);
    return last_ ? *last_ : none;
}

std::shared_ptr<const Image> FFmpegVideoReader::frameHandle(int n) {
    if (!impl_ || n < 0 || n >= impl_->count()) {
        return last_;
    }
    Impl& m = *impl_;
    using Result = Impl::Result;
    if (n == m.lastIndex) {
        return last_;
    }
    auto hand = [&]() -> std::shared_ptr<const Image> {
        if (std::shared_ptr<Image> picture = m.convert(pool_)) {
            last_ = std::move(picture);
            m.lastIndex = n;
            lastShown_ = n;
        }
        return last_;
    };

    // Forward from where the decoder stands, unless n's key frame lies beyond it.
    const int key = m.keyAtOrBefore(n);
    const int position = m.readDecode >= 0 ? m.readDecode : m.firstDecode;
    if (m.synced && (!m.haveHeld || n >= m.heldDisplay) &&
        m.keys[static_cast<std::size_t>(key)] <= position) {
        if (m.advanceTo(n) == Result::Found) {
            return hand();
        }
    }
    // Seek; when n shows before the key frame it is stored after, one key frame earlier.
    for (int k = key; k >= 0; --k) {
        m.seekTo(m.keys[static_cast<std::size_t>(k)]);
        ++seeks_;
        const Result r = m.advanceTo(n);
        if (r == Result::Found) {
            return hand();
        }
        if (r == Result::End) {
            break;
        }
    }
    return last_;
}

} // namespace evo
