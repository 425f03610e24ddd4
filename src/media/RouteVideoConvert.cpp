#include "media/RouteVideoConvert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "media/FFmpegFormats.h"
#include "media/Rotation.h"
#include "media/VideoInput.h"
#include "platform/OutputFile.h"
#include "platform/RunFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace evo {

namespace {

namespace fs = std::filesystem;

// Fixed quantiser of the route video: plain cab views at 480 x 240 come out at 1 to 2 Mbit/s,
// well inside what the reader decodes thousands of frames a second of.
constexpr int Quantiser = 4;

// x264's speed preset for HD route videos: about twice as fast as its default "medium" for
// a few percent more bits at the same quality.
constexpr const char* HdPreset = "fast";

// Largest time-base denominator MPEG-4 part 2 can store (16-bit time increment resolution).
constexpr int MaxRateDenominator = 65535;

// How often the progress callback runs at most.
constexpr auto ProgressPeriod = std::chrono::milliseconds(100);

VideoConvertResult fail(VideoConvertStatus status, std::string message) {
    VideoConvertResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// The crop of a picture whose size changed within the stream: the same part of it.
CropRect scaledCrop(const CropRect& c, int fromW, int fromH, int toW, int toH) {
    CropRect s;
    s.x = static_cast<int>(std::lround(static_cast<double>(c.x) * toW / fromW));
    s.y = static_cast<int>(std::lround(static_cast<double>(c.y) * toH / fromH));
    s.width = static_cast<int>(std::lround(static_cast<double>(c.width) * toW / fromW));
    s.height = static_cast<int>(std::lround(static_cast<double>(c.height) * toH / fromH));
    // Sizes are clamped before positions, because the position limits depend on them. Halving a
    // 640 wide picture turns x 101, width 539 into 51 and 270, which ends at 321 of 320 pixels;
    // the clamp moves x back to 50.
    s.width = std::clamp(s.width, 2, toW);
    s.height = std::clamp(s.height, 2, toH);
    s.x = std::clamp(s.x, 0, toW - s.width);
    s.y = std::clamp(s.y, 0, toH - s.height);
    return s;
}

// The route video being written: an MPEG-4 part 2 encoder and the AVI muxer.
struct Output {
    OutputFile file; // the temporary beside the output, renamed over it when complete
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    // Belongs to `format` and is freed with it, so the destructor does not free it itself.
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;

    ~Output() {
        closeWriter();
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        avformat_free_context(format);
    }

    // Writes through the temporary's descriptor: the file is never opened again by a name.
    static int writePacket(void* opaque, uint8_t* data, int size) {
        auto* out = static_cast<OutputFile*>(opaque);
        return out->write(std::string_view(reinterpret_cast<const char*>(data),
                                           static_cast<std::size_t>(size)))
                   ? size
                   : AVERROR(EIO);
    }
    static int64_t seekTo(void* opaque, int64_t offset, int whence) {
        auto* out = static_cast<OutputFile*>(opaque);
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(out->fd(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
        }
        const off_t at = ::lseek(out->fd(), static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
    }

    void closeWriter() {
        if (format != nullptr && format->pb != nullptr) {
            avio_flush(format->pb);
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
    }

    // Creates the temporary file and writes the header; a message on failure. An HD route
    // video is H.264 at `quality`, the classic one MPEG-4 part 2.
    std::string open(const std::string& path, AVRational rate, int width, int height, bool hd,
                     int quality) {
        if (avformat_alloc_output_context2(&format, nullptr, "avi", nullptr) < 0) {
            return "no AVI writer in this FFmpeg build";
        }
        const AVCodec* codec =
            hd ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (codec == nullptr) {
            return hd ? "no libx264 H.264 encoder in this FFmpeg build"
                      : "no MPEG-4 encoder in this FFmpeg build";
        }
        stream = avformat_new_stream(format, nullptr);
        encoder = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        if (stream == nullptr || encoder == nullptr || packet == nullptr) {
            return "out of memory";
        }
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->sample_aspect_ratio = AVRational{1, 1};
        encoder->time_base = av_inv_q(rate);
        encoder->framerate = rate;
        // A key frame at least once a second: a jump decodes at most a second of frames.
        encoder->gop_size = std::max(1, static_cast<int>(std::floor(av_q2d(rate))));
        encoder->max_b_frames = 0; // display order is stored order: seeks stay exact
        if (hd) {
            // Exactly one key frame a second (none at scene cuts), constant quality. CAVLC, not
            // CABAC: a 1080p frame decodes in little more than half the time, which is most of
            // what driving and every jump cost, for about 15 % more bits at the same quality.
            encoder->keyint_min = encoder->gop_size;
            encoder->thread_count = 0; // x264's own threads, one set per core
            av_opt_set(encoder->priv_data, "preset", HdPreset, 0);
            av_opt_set_double(encoder->priv_data, "crf", quality, 0);
            av_opt_set(encoder->priv_data, "x264-params", "scenecut=0:cabac=0", 0);
        } else {
            encoder->thread_count = 1;
            encoder->flags |= AV_CODEC_FLAG_QSCALE;
            encoder->global_quality = FF_QP2LAMBDA * Quantiser;
        }
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (avcodec_open2(encoder, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
            return hd ? "the H.264 encoder does not open" : "the MPEG-4 encoder does not open";
        }
        stream->time_base = encoder->time_base;
        stream->avg_frame_rate = rate;
        stream->r_frame_rate = rate;
        std::string why;
        if (!file.create(path, why)) {
            return why;
        }
        constexpr int BufferBytes = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(BufferBytes));
        format->pb = buffer == nullptr ? nullptr
                                       : avio_alloc_context(buffer, BufferBytes, 1, &file, nullptr,
                                                            writePacket, seekTo);
        if (format->pb == nullptr) {
            av_free(buffer);
            return "out of memory";
        }
        if (avformat_write_header(format, nullptr) < 0) {
            return "cannot write the file's header";
        }
        headerWritten = true;
        return {};
    }

    // Encodes one picture (null: the end) and writes what comes out; false when writing fails.
    bool put(AVFrame* picture) {
        // A null picture starts draining, after which the encoder takes no more pictures. The loop
        // then runs until AVERROR_EOF; for an ordinary picture it ends at EAGAIN, when the encoder
        // wants more input.
        if (avcodec_send_frame(encoder, picture) < 0) {
            return false;
        }
        for (;;) {
            const int rc = avcodec_receive_packet(encoder, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                return false;
            }
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // can be filled again on the next round.
            if (av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }

    // Ends the stream and renames the file into place; false when writing fails.
    bool finish() {
        if (!put(nullptr) || av_write_trailer(format) < 0) {
            return false;
        }
        avio_flush(format->pb);
        const bool flushed = format->pb->error == 0 && !file.failed();
        closeWriter();
        std::string why;
        return flushed && file.commit(why, true);
    }
};

} // namespace

CropRect defaultCrop(int width, int height) {
    return defaultCrop(width, height, 2, 1);
}

CropRect defaultCrop(int width, int height, int aspectW, int aspectH) {
    if (width <= 0 || height <= 0 || aspectW <= 0 || aspectH <= 0) {
        return {};
    }
    CropRect c;
    const long long w = width, h = height;
    if (w * aspectH >= h * aspectW) {
        c.height = height;
        c.width = static_cast<int>(h * aspectW / aspectH);
    } else {
        c.width = width;
        c.height = static_cast<int>(w * aspectH / aspectW);
    }
    c.x = (width - c.width) / 2;
    c.y = (height - c.height) / 2;
    return c;
}

bool parseVideoSize(const std::string& text, VideoSize& size) {
    using Kind = VideoSize::Kind;
    if (text == "1280x720") {
        size = VideoSize{Kind::Fixed, 1280, 720};
    } else if (text == "1920x1080") {
        size = VideoSize{Kind::Fixed, 1920, 1080};
    } else if (text == "source") {
        size = VideoSize{Kind::Source, 0, 0};
    } else {
        return false;
    }
    return true;
}

void outputSize(const VideoSize& size, int cropW, int cropH, int& width, int& height) {
    if (size.kind != VideoSize::Kind::Source) {
        width = size.width;
        height = size.height;
        return;
    }
    double w = cropW, h = cropH;
    const double fit = std::min({1.0, MaxHdWidth / w, MaxHdHeight / h});
    width = std::max(2, static_cast<int>(w * fit) & ~1);
    height = std::max(2, static_cast<int>(h * fit) & ~1);
}

std::string cropProblem(const CropRect& c, int width, int height) {
    if (c.width < 2 || c.height < 2) {
        return "the crop " + std::to_string(c.width) + "x" + std::to_string(c.height) +
               " is smaller than 2 x 2 pixels";
    }
    // Compares against the room left instead of adding position and size, so a huge x or y cannot
    // overflow. The size check above has already ruled out negative sizes.
    if (c.x < 0 || c.y < 0 || c.x > width - c.width || c.y > height - c.height) {
        return "the crop " + std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
               std::to_string(c.x) + "," + std::to_string(c.y) + " does not lie inside the " +
               std::to_string(width) + "x" + std::to_string(height) + " picture";
    }
    return {};
}

VideoConvertResult convertRouteVideo(const VideoConvertOptions& options,
                                     const VideoConvertProgressFn& progress) {
    using Status = VideoConvertStatus;
    const std::string& in = options.input;
    const std::string& out = options.output;

    // The converted video may replace neither the video it comes from nor anything but a
    // regular file.
    RunFiles files;
    files.addInput("the video to convert", in);
    files.addOutput("the route video", out);
    if (std::string clash = files.problem(); !clash.empty()) {
        return fail(Status::BadInput, clash);
    }

    VideoInput input;
    // Frame threads beyond the cores keep them busy while frames wait on their references
    // (fewer for large pictures: see VideoInput::open).
    const int threads = std::clamp(av_cpu_count() + 2, 4, 16);
    if (std::string why = input.open(in, threads); !why.empty()) {
        return fail(Status::BadInput, in + ": " + why);
    }
    const int width = input.codec->width;
    const int height = input.codec->height;
    // The crop is chosen on the picture as it shows, turned as the file says.
    const int rotation = input.rotation();
    int shownW = width, shownH = height;
    shownSize(rotation, width, height, shownW, shownH);
    const bool hd = options.size.kind != VideoSize::Kind::Classic;
    if (hd && (options.quality < 0 || options.quality > MaxHdQuality)) {
        return fail(Status::BadInput, "the quality " + std::to_string(options.quality) +
                                          " lies outside 0 to " + std::to_string(MaxHdQuality));
    }
    // By default the largest part of the picture at the output's aspect (the whole picture
    // for the source's own size).
    const CropRect crop = options.crop.value_or(
        options.size.kind == VideoSize::Kind::Source
            ? CropRect{0, 0, shownW, shownH}
            : defaultCrop(shownW, shownH, options.size.width, options.size.height));
    if (std::string why = cropProblem(crop, shownW, shownH); !why.empty()) {
        return fail(Status::BadInput, in + ": " + why);
    }
    const CropRect stored = storedRect(crop, rotation, width, height);
    AVRational rate = input.frameRate();
    if (rate.num <= 0 || rate.den <= 0) {
        return fail(Status::BadInput, in + ": the video does not say its frame rate");
    }
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, MaxRateDenominator);
    const long long expected = input.expectedFrames();
    const double duration = input.duration();

    int outW = RouteVideoWidth, outH = RouteVideoHeight;
    outputSize(options.size, crop.width, crop.height, outW, outH);
    Output output;
    if (std::string why = output.open(out, rate, outW, outH, hd, options.quality); !why.empty()) {
        return fail(Status::CannotWrite, out + ": " + why);
    }

    // Scaled as stored, then turned into the route video's picture.
    const bool across = rotation == 90 || rotation == 270;
    const int scaledW = across ? outH : outW;
    const int scaledH = across ? outW : outH;
    AVFrame* scaled = av_frame_alloc();
    AVFrame* turned = av_frame_alloc();
    SwsContext* scaler = nullptr;
    auto cleanUp = [&]() {
        sws_freeContext(scaler);
        av_frame_free(&scaled);
        av_frame_free(&turned);
    };
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = scaledW;
    scaled->height = scaledH;
    turned->format = AV_PIX_FMT_YUV420P;
    turned->width = outW;
    turned->height = outH;
    if (av_frame_get_buffer(scaled, 0) < 0 || av_frame_get_buffer(turned, 0) < 0) {
        cleanUp();
        return fail(Status::CannotWrite, out + ": out of memory");
    }

    VideoConvertResult result;
    result.frameRate = av_q2d(rate);
    result.crop = crop;
    result.width = outW;
    result.height = outH;
    // Bicubic keeps an HD picture's detail; the classic picture keeps its bilinear scaling.
    const int filter = hd ? SWS_BICUBIC : SWS_BILINEAR;
    long long frames = 0;
    int scalerW = 0, scalerH = 0, scalerFmt = -1;
    bool scalerFull = false;
    bool writeFailed = false;
    bool cancelled = false;
    auto lastReport = std::chrono::steady_clock::now() - ProgressPeriod; // the first frame reports

    auto report = [&](double seconds, bool done) {
        VideoConvertProgress p;
        p.framesDone = frames;
        p.framesExpected = expected;
        if (expected > 0) {
            p.fraction = static_cast<double>(frames) / static_cast<double>(expected);
        } else if (duration > 0) {
            p.fraction = seconds / duration;
        }
        // At the end the whole file is done, or as far as a file cut short goes.
        const bool cut = input.statedFrames() > 0 && frames < input.statedFrames();
        p.fraction = done && !cut ? 1.0 : std::clamp(p.fraction, 0.0, 1.0);
        p.finished = done;
        return !progress || progress(p);
    };

    // Crops, scales and encodes one decoded picture.
    auto take = [&](AVFrame* picture) {
        if (picture->width != width || picture->height != height) {
            const CropRect c = scaledCrop(stored, width, height, picture->width, picture->height);
            picture->crop_left = static_cast<size_t>(c.x);
            picture->crop_top = static_cast<size_t>(c.y);
            picture->crop_right = static_cast<size_t>(picture->width - c.x - c.width);
            picture->crop_bottom = static_cast<size_t>(picture->height - c.y - c.height);
        } else {
            picture->crop_left = static_cast<size_t>(stored.x);
            picture->crop_top = static_cast<size_t>(stored.y);
            picture->crop_right = static_cast<size_t>(width - stored.x - stored.width);
            picture->crop_bottom = static_cast<size_t>(height - stored.y - stored.height);
        }
        if (av_frame_apply_cropping(picture, AV_FRAME_CROP_UNALIGNED) < 0) {
            return true; // a picture the cropping cannot take is left out, as a damaged one
        }
        bool full = picture->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat fmt = plainFormat(static_cast<AVPixelFormat>(picture->format), full);
        scaler =
            sws_getCachedContext(scaler, picture->width, picture->height, fmt, scaledW, scaledH,
                                 AV_PIX_FMT_YUV420P, filter, nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            return true;
        }
        if (picture->width != scalerW || picture->height != scalerH || fmt != scalerFmt ||
            full != scalerFull) {
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(scaler, coefficients, full ? 1 : 0, coefficients, 0, 0,
                                     1 << 16, 1 << 16);
            scalerW = picture->width;
            scalerH = picture->height;
            scalerFmt = fmt;
            scalerFull = full;
        }
        if (av_frame_make_writable(scaled) < 0) {
            writeFailed = true;
            return false;
        }
        sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, scaled->data,
                  scaled->linesize);
        AVFrame* picked = scaled;
        if (rotation != 0) {
            if (av_frame_make_writable(turned) < 0) {
                writeFailed = true;
                return false;
            }
            for (int p = 0; p < 3; ++p) {
                const int shift = p == 0 ? 0 : 1;
                turnPlane(scaled->data[p], scaled->linesize[p], scaledW >> shift, scaledH >> shift,
                          rotation, turned->data[p], turned->linesize[p]);
            }
            picked = turned;
        }
        picked->pts = frames;
        picked->pict_type = AV_PICTURE_TYPE_NONE;
        picked->quality = output.encoder->global_quality;
        if (!output.put(picked)) {
            writeFailed = true;
            return false;
        }
        ++frames;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport >= ProgressPeriod) {
            lastReport = now;
            if (!report(input.secondsOf(picture), false)) {
                cancelled = true;
                return false;
            }
        }
        return true;
    };

    const bool decoded = input.decodeAll(take);
    if (!cancelled && !writeFailed && decoded && frames > 0) {
        writeFailed = !output.finish();
    }
    cleanUp();
    if (cancelled || writeFailed || !decoded || frames == 0) {
        output.closeWriter();
        output.file.discard();
        if (cancelled) {
            return fail(Status::Cancelled, out + ": the conversion was cancelled");
        }
        if (writeFailed) {
            return fail(Status::CannotWrite, out + ": cannot write the video (disk full?)");
        }
        return fail(Status::BadInput,
                    in + ": " +
                        (decoded ? std::string("no picture of the video decodes") : input.error));
    }
    result.status = Status::Done;
    result.frames = frames;
    report(duration, true);
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%.6g", result.frameRate);
    result.message = out + ": " + std::to_string(frames) + " frames of " + in + " at " + rateText +
                     " frames a second, " + std::to_string(outW) + " x " + std::to_string(outH);
    // The container's count is exact when it states one; a file cut short (a phone's battery,
    // a copy that stopped) holds fewer pictures than it says.
    if (input.statedFrames() > 0 && frames < input.statedFrames()) {
        result.warning = in + ": the video ends at frame " + std::to_string(frames) + " of " +
                         std::to_string(input.statedFrames()) + " (the file is cut short)";
    }
    return result;
}

} // namespace evo
