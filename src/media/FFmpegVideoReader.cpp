#include "media/FFmpegVideoReader.h"

#include "media/LocalFile.h"
#include "media/MediaLimits.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "media/FFmpegFormats.h"
#include "platform/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace evo {

namespace {

// The part of a frame that the cab shows.
constexpr int ShownWidth = 480;
constexpr int ShownHeight = 240;

// Decoded frames kept at most, in bytes of their pictures: two key-frame intervals of a 1080p
// video (about 190 MB), a little more than one of a 2160p video (a second of it is 370 MB).
constexpr double KeepBytes = 480.0 * 1024 * 1024;

// Frames larger than this (in pixels) decode on frame threads after a seek: two more than
// the cores (each frame waits on its reference frame's rows), at least four, at most eight.
constexpr int LargeFrameArea = 640 * 480;
constexpr int LargeFrameThreads = 4;
constexpr int MaxBurstThreads = 8;

// Pixels a second that one thread decodes with room to spare (1080p at 60 frames a second
// takes about half a core); a larger or faster video stays on frame threads.
constexpr double SteadyPixelRate = 1920.0 * 1088 * 60;

// One pool of picture buffers for both of a reader's decoders: a frame kept from either goes
// back to the same buffers, where each decoder's own pool would hold as many again. Decoder
// threads take buffers at once.
struct SharedFramePool {
    std::mutex lock;
    int width = 0;
    int height = 0;
    int format = -1;
    int linesize[4] = {};
    AVBufferPool* pools[4] = {};

    void reset() {
        for (AVBufferPool*& pool : pools) {
            av_buffer_pool_uninit(&pool); // buffers still held are freed when given back
        }
        format = -1;
    }
    ~SharedFramePool() { reset(); }

    // The planes' strides and sizes for this picture, as FFmpeg's own pool lays them out.
    bool layOut(AVCodecContext* codec, const AVFrame* frame) {
        reset();
        const auto fmt = static_cast<AVPixelFormat>(frame->format);
        int w = frame->width;
        int h = frame->height;
        int align[AV_NUM_DATA_POINTERS] = {};
        avcodec_align_dimensions2(codec, &w, &h, align);
        int lines[4] = {};
        for (bool aligned = false; !aligned; w += w & ~(w - 1)) {
            if (av_image_fill_linesizes(lines, fmt, w) < 0) {
                return false;
            }
            aligned = true;
            for (int i = 0; i < 4; ++i) {
                aligned = aligned && lines[i] % std::max(align[i], 1) == 0;
            }
            if (aligned) {
                break;
            }
        }
        const ptrdiff_t strides[4] = {lines[0], lines[1], lines[2], lines[3]};
        size_t sizes[4] = {};
        if (av_image_fill_plane_sizes(sizes, fmt, h, strides) < 0) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            linesize[i] = lines[i];
            if (sizes[i] > 0) {
                pools[i] = av_buffer_pool_init(sizes[i] + 16 + 64 - 1, av_buffer_allocz);
                if (pools[i] == nullptr) {
                    reset();
                    return false;
                }
            }
        }
        width = frame->width;
        height = frame->height;
        format = frame->format;
        return true;
    }
};

int sharedGetBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
    auto* shared = static_cast<SharedFramePool*>(codec->opaque);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (shared == nullptr || desc == nullptr ||
        (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) != 0) {
        return avcodec_default_get_buffer2(codec, frame, flags);
    }
    std::lock_guard<std::mutex> guard(shared->lock);
    if ((frame->width != shared->width || frame->height != shared->height ||
         frame->format != shared->format) &&
        !shared->layOut(codec, frame)) {
        return AVERROR(ENOMEM);
    }
    for (int i = 0; i < 4 && shared->pools[i] != nullptr; ++i) {
        frame->linesize[i] = shared->linesize[i];
        frame->buf[i] = av_buffer_pool_get(shared->pools[i]);
        if (frame->buf[i] == nullptr) {
            av_frame_unref(frame);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace

// Display order is counted, not read from time stamps (AVI stores none, and with B-frames the
// guessed ones are shifted). After a seek to key frame K (decode index d) and a flush, the
// decoder drops the B-frames stored after K that show before it, then puts out K and every
// following frame in display order. The frames sent before K's own picture comes out are
// K, those dropped B-frames and the decoder's reorder delay, which gives K's display index.
struct FFmpegVideoReader::Impl {
    LocalFile file; // the descriptor FFmpeg reads through; outlives `format`
    enum class Result { Found, Overshot, End };

    SharedFramePool pictures; // outlives the decoders, which free before it
    AVFormatContext* format = nullptr;
    // The decoder in use: `burst` (frame threads) from each seek, so that a jump decodes its
    // catch-up frames on every core; `steady` (one thread, when the stream has no reordered
    // frames) from the next key frame on, since frame threads cost about a tenth more
    // processor time a frame for the same pictures. Driving forward a frame or two in a tick
    // needs no more than one thread; a faster film (shown frames further apart) stays on, or
    // goes back to, `burst` at the next key frame.
    AVCodecContext* codec = nullptr;
    AVCodecContext* burst = nullptr;
    AVCodecContext* steady = nullptr;
    AVPacket* pending = nullptr; // the key frame `next` starts on, while `codec` drains
    AVCodecContext* next = nullptr;
    bool switching = false;
    bool skipping = false; // the shown frames lie more than two apart, twice in a row
    int stride = 0;        // frames from the one shown before to the one shown last
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* held = nullptr; // the last picture put out by the decoder
    AVPacket* packet = nullptr;
    int stream = -1;
    int width = 0; // the stored frame size, as the stream states it
    int height = 0;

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
    int convW = 0, convH = 0, convFmt = -1, convOutW = 0, convOutH = 0;
    bool convFull = false;
    VideoPlanes::Matrix convMatrix = VideoPlanes::Matrix::Bt601;

    // Decoded frames by display index (references to the decoder's pictures), at most
    // keepLimit of them; the ones farthest from the frame last asked for go first.
    std::map<int, AVFrame*> kept;
    int keepLimit = 0;
    int focus = 0;

    void keep(const AVFrame* picture, int display) {
        if (keepLimit <= 0 || kept.count(display) != 0) {
            return;
        }
        AVFrame* copy = av_frame_clone(picture);
        if (copy == nullptr) {
            return;
        }
        kept.emplace(display, copy);
        while (static_cast<int>(kept.size()) > keepLimit) {
            auto far = std::abs(kept.begin()->first - focus) >=
                               std::abs(std::prev(kept.end())->first - focus)
                           ? kept.begin()
                           : std::prev(kept.end());
            av_frame_free(&far->second);
            kept.erase(far);
        }
    }

    const AVFrame* keptFrame(int display) const {
        auto it = kept.find(display);
        return it != kept.end() ? it->second : nullptr;
    }

    ~Impl() {
        for (auto& [display, picture] : kept) {
            av_frame_free(&picture);
        }
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_frame_free(&held);
        av_packet_free(&packet);
        av_packet_free(&pending);
        avcodec_free_context(&burst);
        avcodec_free_context(&steady);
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
        avcodec_flush_buffers(burst);
        if (steady != nullptr) {
            avcodec_flush_buffers(steady);
        }
        codec = burst;
        switching = false;
        if (pending != nullptr) {
            av_packet_unref(pending);
        }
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
        int got = avcodec_receive_frame(codec, frame);
        if (got == AVERROR_EOF && switching) {
            // Every picture before the key frame is out: the other decoder goes on from it.
            avcodec_flush_buffers(codec);
            codec = next;
            switching = false;
            avcodec_send_packet(codec, pending);
            av_packet_unref(pending);
            got = avcodec_receive_frame(codec, frame);
        }
        if (got != 0) {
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
        keep(held, heldDisplay);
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
            AVCodecContext* wanted = skipping ? burst : steady;
            if (steady != nullptr && codec != wanted && nextDisplay >= 0 &&
                std::binary_search(keys.begin(), keys.end(), readDecode - 1)) {
                // A key frame after pictures came out: drain the decoder in use, then the
                // other one takes the key frame.
                av_packet_move_ref(pending, packet);
                avcodec_send_packet(codec, nullptr);
                next = wanted;
                switching = true;
                return;
            }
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

    // Converts a decoded picture straight into the view's 32-bit format (0xAARRGGBB words,
    // bytes B G R A): swscale writes the opaque alpha itself. Null when it cannot convert.
    // With no picture size (0 x 0) only the classic cab's area is converted: a frame of
    // 480 x 240 or smaller as it is, a larger one's middle 2:1 part scaled to 480 x 240. With
    // a picture size, the whole frame scaled once to it.
    std::shared_ptr<Image> convert(FramePool& pool, const AVFrame* source, int pictureW,
                                   int pictureH) {
        AVFrame* cropped = nullptr;
        const AVFrame* from = source;
        int inW = 0, inH = 0, outW = 0, outH = 0;
        int flags = SWS_BICUBIC;
        if (pictureW > 0 && pictureH > 0) {
            inW = source->width;
            inH = source->height;
            outW = pictureW;
            outH = pictureH;
        } else if (isLargerThanClassicArea(source->width, source->height)) {
            // The middle 2:1 part, as the classic conversion of the same video keeps.
            int cw = source->width, ch = source->width / 2;
            if (ch > source->height) {
                ch = source->height;
                cw = 2 * ch;
            }
            cropped = av_frame_clone(source);
            if (cropped == nullptr) {
                return nullptr;
            }
            cropped->crop_left = static_cast<size_t>((source->width - cw) / 2);
            cropped->crop_right = static_cast<size_t>(source->width - cw) - cropped->crop_left;
            cropped->crop_top = static_cast<size_t>((source->height - ch) / 2) & ~size_t{1};
            cropped->crop_bottom = static_cast<size_t>(source->height - ch) - cropped->crop_top;
            if (av_frame_apply_cropping(cropped, AV_FRAME_CROP_UNALIGNED) < 0) {
                av_frame_free(&cropped);
                return nullptr;
            }
            from = cropped;
            inW = cropped->width;
            inH = cropped->height;
            outW = ShownWidth;
            outH = ShownHeight;
        } else {
            inW = outW = std::min(source->width, ShownWidth);
            inH = outH = std::min(source->height, ShownHeight);
            flags = SWS_BILINEAR; // no scaling: the same pixels as ever
        }
        bool full = from->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat fmt = plainFormat(static_cast<AVPixelFormat>(from->format), full);
        scaler = sws_getCachedContext(scaler, inW, inH, fmt, outW, outH, AV_PIX_FMT_BGRA, flags,
                                      nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            av_frame_free(&cropped);
            return nullptr;
        }
        // The matrix of the stored frame, as the planes handed to a viewer state it.
        const VideoPlanes::Matrix matrix = colourMatrix(source->colorspace, width, height);
        if (inW != convW || inH != convH || fmt != convFmt || full != convFull ||
            outW != convOutW || outH != convOutH || matrix != convMatrix) {
            const int* coefficients = swscaleCoefficients(matrix);
            sws_setColorspaceDetails(scaler, coefficients, full ? 1 : 0, coefficients, 1, 0,
                                     1 << 16, 1 << 16);
            convW = inW;
            convH = inH;
            convOutW = outW;
            convOutH = outH;
            convFmt = fmt;
            convFull = full;
            convMatrix = matrix;
        }
        std::shared_ptr<Image> out = pool.take(outW, outH);
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out->pixels.data()), nullptr, nullptr,
                           nullptr};
        int dstStride[4] = {outW * 4, 0, 0, 0};
        sws_scale(scaler, from->data, from->linesize, 0, inH, dst, dstStride);
        av_frame_free(&cropped);
        return out;
    }
};

namespace {

// The planes of a decoded picture, sharing its buffers (no pixel is copied); null for a
// format that is not 8-bit planar YUV or grey.
std::shared_ptr<const VideoPlanes> planesOf(const AVFrame* source, int width, int height) {
    using Layout = VideoPlanes::Layout;
    VideoPlanes planes;
    switch (static_cast<AVPixelFormat>(source->format)) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        planes.layout = Layout::Yuv420;
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        planes.layout = Layout::Yuv422;
        break;
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUVJ440P:
        planes.layout = Layout::Yuv440;
        break;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
        planes.layout = Layout::Yuv444;
        break;
    case AV_PIX_FMT_GRAY8:
        planes.layout = Layout::Gray;
        break;
    default:
        return nullptr;
    }
    bool full = source->color_range == AVCOL_RANGE_JPEG;
    plainFormat(static_cast<AVPixelFormat>(source->format), full);
    AVFrame* ref = av_frame_clone(source);
    if (ref == nullptr) {
        return nullptr;
    }
    std::shared_ptr<const AVFrame> owner(ref, [](const AVFrame* f) {
        AVFrame* free = const_cast<AVFrame*>(f);
        av_frame_free(&free);
    });
    planes.width = ref->width;
    planes.height = ref->height;
    planes.fullRange = full;
    planes.matrix = colourMatrix(ref->colorspace, width, height);
    const int count = planes.hasChroma() ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        planes.data[static_cast<std::size_t>(i)] = ref->data[i];
        planes.stride[static_cast<std::size_t>(i)] = ref->linesize[i];
    }
    planes.owner = std::move(owner);
    return std::make_shared<const VideoPlanes>(std::move(planes));
}

} // namespace

FFmpegVideoReader::FFmpegVideoReader() = default;
FFmpegVideoReader::~FFmpegVideoReader() = default;

bool FFmpegVideoReader::open(const std::string& path) {
    close();
    av_log_set_level(AV_LOG_FATAL); // the program keeps no log; a damaged frame is not news
    auto m = std::make_unique<Impl>();
    // Only a regular file (a FIFO would block the drive), read through the file protocol
    // whatever the name looks like.
    openProblem_.clear();
    if (std::string why = m->file.open(path, m->format); !why.empty()) {
        openProblem_ = why.starts_with("is ") ? why : std::string();
        return false;
    }
    // Pictures larger than any camera writes are refused before a frame is decoded: a few
    // such frames take gigabytes.
    auto tooLarge = [this, &m] {
        for (unsigned i = 0; i < m->format->nb_streams; ++i) {
            const AVCodecParameters* p = m->format->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->width > 0) {
                openProblem_ = frameSizeProblem(p->width, p->height);
                if (!openProblem_.empty()) {
                    return true;
                }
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
    m->burst = avcodec_alloc_context3(decoder);
    if (m->burst == nullptr || avcodec_parameters_to_context(m->burst, par) < 0) {
        return false;
    }
    // One thread decodes a route-sized frame fastest after a seek; a camera's large frames
    // take so long that a jump decodes a second of them several times faster on frame threads.
    const bool large = par->width * par->height > LargeFrameArea;
    // Each frame thread holds frames of its own: fewer of them for the largest pictures.
    const int cores = av_cpu_count();
    m->burst->thread_count =
        large && cores >= 2
            ? frameThreadsFor(par->width, par->height,
                              std::clamp(cores + 2, LargeFrameThreads, MaxBurstThreads))
            : 1;
    m->burst->thread_type = FF_THREAD_FRAME;
    if (avcodec_open2(m->burst, decoder, nullptr) < 0) {
        return false;
    }
    m->codec = m->burst;
    if ((m->burst->active_thread_type & FF_THREAD_FRAME) != 0) {
        m->threadDelay = m->burst->thread_count - 1;
        // Pictures in stored order (no reordering): a key frame starts afresh, so the one-thread
        // decoder can take over there.
        const AVStream* st = m->format->streams[m->stream];
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 60;
        if (par->video_delay == 0 && m->burst->has_b_frames == 0 &&
            static_cast<double>(par->width) * par->height * fps <= SteadyPixelRate) {
            m->steady = avcodec_alloc_context3(decoder);
            m->pending = av_packet_alloc();
            if (m->steady != nullptr) {
                m->steady->thread_count = 1;
                m->steady->opaque = &m->pictures;
                m->steady->get_buffer2 = sharedGetBuffer;
            }
            if (m->steady == nullptr || m->pending == nullptr ||
                avcodec_parameters_to_context(m->steady, par) < 0 ||
                avcodec_open2(m->steady, decoder, nullptr) < 0) {
                avcodec_free_context(&m->steady);
            } else {
                // Frame threads take the callback with each packet sent.
                m->burst->opaque = &m->pictures;
                m->burst->get_buffer2 = sharedGetBuffer;
            }
        }
    }
    m->width = m->codec->width;
    m->height = m->codec->height;
    m->frame = av_frame_alloc();
    m->held = av_frame_alloc();
    m->packet = av_packet_alloc();
    if (m->frame == nullptr || m->held == nullptr || m->packet == nullptr || !m->buildIndex()) {
        return false;
    }
    m->seekTo(0);
    impl_ = std::move(m);
    // Two key-frame intervals, so that reversing over a key frame finds the interval before
    // it kept; a small frame's few more cost nothing.
    const double frameBytes = 1.5 * par->width * par->height;
    const int gap = std::max(1, longestKeyFrameGap());
    impl_->keepLimit = std::clamp(static_cast<int>(KeepBytes / std::max(frameBytes, 1.0)), 0,
                                  std::max(16, 2 * gap + 2));
    return true;
}

bool FFmpegVideoReader::isOpen() const {
    return impl_ != nullptr;
}

void FFmpegVideoReader::close() {
    impl_.reset();
    seeks_ = 0;
    lastShown_ = -1;
    converted_ = -1;
    lastPlanes_.reset();
    planesShown_ = -1;
}

void FFmpegVideoReader::setPictureSize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == 0 || h == 0) {
        w = h = 0;
    }
    if (w != pictureW_ || h != pictureH_) {
        pictureW_ = w;
        pictureH_ = h;
        converted_ = -1; // the same frame is converted again at the new size
    }
}

int FFmpegVideoReader::keptFrames() const {
    return impl_ ? static_cast<int>(impl_->kept.size()) : 0;
}

int FFmpegVideoReader::decoderThreads() const {
    return impl_ ? impl_->codec->thread_count : 0;
}

int FFmpegVideoReader::keepLimit() const {
    return impl_ ? impl_->keepLimit : 0;
}

// From the stream's parameters at the opening: the window thread asks while the decoder's
// threads may update the codec's own fields.
int FFmpegVideoReader::frameWidth() const {
    return impl_ ? impl_->width : 0;
}

int FFmpegVideoReader::frameHeight() const {
    return impl_ ? impl_->height : 0;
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
    if (m.synced && m.haveHeld && m.lastIndex >= key && m.lastIndex <= n &&
        lastShown_ == m.lastIndex && converted_ == lastShown_) {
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
        if (std::shared_ptr<Image> picture = m.convert(pool_, m.held, pictureW_, pictureH_)) {
            last_ = std::move(picture);
            m.lastIndex = m.heldDisplay;
            lastShown_ = m.heldDisplay;
            converted_ = m.heldDisplay;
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

// Decodes until picture n is held: forward from where the decoder stands, unless n's key
// frame lies beyond it, else from a seek. False when n cannot be decoded.
bool FFmpegVideoReader::decodeTo(int n) {
    Impl& m = *impl_;
    using Result = Impl::Result;
    const int key = m.keyAtOrBefore(n);
    const int position = m.readDecode >= 0 ? m.readDecode : m.firstDecode;
    if (m.synced && (!m.haveHeld || n >= m.heldDisplay) &&
        m.keys[static_cast<std::size_t>(key)] <= position) {
        if (m.advanceTo(n) == Result::Found) {
            return true;
        }
    }
    // Seek; when n shows before the key frame it is stored after, one key frame earlier.
    for (int k = key; k >= 0; --k) {
        m.seekTo(m.keys[static_cast<std::size_t>(k)]);
        ++seeks_;
        const Result r = m.advanceTo(n);
        if (r == Result::Found) {
            return true;
        }
        if (r == Result::End) {
            break;
        }
    }
    return false;
}

std::shared_ptr<const Image> FFmpegVideoReader::frameHandle(int n) {
    if (!impl_ || n < 0 || n >= impl_->count()) {
        return last_;
    }
    Impl& m = *impl_;
    if (n == converted_) {
        return last_;
    }
    if (lastShown_ >= 0) {
        // Two strides of more than two frames in a row: a faster film, not one jump.
        const int stride = n - lastShown_;
        m.skipping = stride > 2 && m.stride > 2;
        m.stride = stride;
    }
    m.focus = n;
    auto hand = [&](const AVFrame* source) -> std::shared_ptr<const Image> {
        if (std::shared_ptr<Image> picture = m.convert(pool_, source, pictureW_, pictureH_)) {
            last_ = std::move(picture);
            lastShown_ = n;
            converted_ = n;
        }
        return last_;
    };
    if (m.haveHeld && m.synced && m.heldDisplay == n) {
        m.lastIndex = n;
        return hand(m.held);
    }
    if (const AVFrame* kept = m.keptFrame(n)) {
        return hand(kept); // decoded before: only converted
    }
    if (decodeTo(n)) {
        m.lastIndex = n;
        return hand(m.held);
    }
    return last_;
}

std::shared_ptr<const VideoPlanes> FFmpegVideoReader::planesHandle(int n) {
    if (!impl_ || n < 0 || n >= impl_->count()) {
        return nullptr;
    }
    if (n == planesShown_ && lastPlanes_) {
        return lastPlanes_;
    }
    Impl& m = *impl_;
    m.focus = n;
    const AVFrame* source = m.keptFrame(n);
    if (m.haveHeld && m.synced && m.heldDisplay == n) {
        source = m.held;
        m.lastIndex = n;
    } else if (source == nullptr && decodeTo(n)) {
        source = m.held;
        m.lastIndex = n;
    }
    if (source == nullptr) {
        return nullptr;
    }
    lastPlanes_ = planesOf(source, m.width, m.height);
    planesShown_ = lastPlanes_ ? n : -1;
    return lastPlanes_;
}

bool FFmpegVideoReader::prefetch(int n) {
    if (!impl_ || n < 0 || n >= impl_->count() || impl_->keepLimit <= 0 ||
        impl_->keptFrame(n) != nullptr) {
        return false;
    }
    impl_->focus = n;
    decodeTo(n);
    return true;
}

} // namespace evo
