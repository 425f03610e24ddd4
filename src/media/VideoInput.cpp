#include "media/VideoInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "media/MediaLimits.h"
#include "platform/RegularFile.h"

extern "C" {
#include <libavutil/display.h>
}

namespace evo {

namespace {

// FFmpeg also reads files that are no video: its text-art readers turn any text into
// pictures, and its image readers give one still picture (or a numbered series of them).
// Neither is a cab film, so such a file is refused as a video that cannot be read.
bool isTextOrStillPicture(const AVFormatContext* format, const AVCodecParameters* picture) {
    switch (picture->codec_id) {
    case AV_CODEC_ID_ANSI:
    case AV_CODEC_ID_BINTEXT:
    case AV_CODEC_ID_XBIN:
    case AV_CODEC_ID_IDF:
        return true;
    default:
        break;
    }
    const std::string_view reader = format->iformat->name;
    for (const std::string_view text : {"tty", "bin", "xbin", "adf", "idf"}) {
        if (reader == text) {
            return true;
        }
    }
    constexpr std::string_view pipe = "_pipe";
    // "png_pipe" is longer than "_pipe" and ends in it, so it is refused. The size test comes
    // first because with a shorter name the subtraction would wrap around and substr would throw.
    return reader == "image2" || reader == "image2pipe" ||
           (reader.size() > pipe.size() && reader.substr(reader.size() - pipe.size()) == pipe);
}

// Why a regular file does not open as a video. An MP4 or QuickTime file keeps its index
// ("moov") at its end when the recording stopped cleanly; a file cut short before it has
// pictures but nothing that says where they are.
std::string openProblem(const std::string& path) {
    char head[12] = {};
    std::string why;
    const int fd = openRegularFile(path, why);
    const ssize_t n = fd >= 0 ? ::read(fd, head, sizeof head) : 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (n == static_cast<ssize_t>(sizeof head) && std::memcmp(head + 4, "ftyp", 4) == 0) {
        return "does not open as a video: the MP4 file has no index (its \"moov\" part is "
               "missing: the file is cut short, as when the recording did not end cleanly)";
    }
    return "does not open as a video";
}

} // namespace

// FFmpeg's free functions accept null pointers, so this also cleans up after an open() that
// stopped halfway.
VideoInput::~VideoInput() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

std::string VideoInput::open(const std::string& path, int threads) {
    av_log_set_level(AV_LOG_FATAL);
    // A local file only: "file:" keeps a name such as "http://..." or "concat:..." from
    // being read as a network address or a protocol, and files that name others (playlists)
    // may name local files only.
    // Only a regular file, opened without waiting (a FIFO is refused, never waited on) and
    // read through that one descriptor.
    if (std::string why = file.open(path, format); !why.empty()) {
        return why == "does not open as a video" ? openProblem(path) : why;
    }
    // A size the container states is refused before any frame is decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->width > 0 && p->height > 0) {
            if (std::string big = frameSizeProblem(p->width, p->height); !big.empty()) {
                return big;
            }
        }
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        return "does not read as a video";
    }
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0) {
        return stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video in this FFmpeg build"
                                                   : "holds no video";
    }
    if (isTextOrStillPicture(format, format->streams[stream]->codecpar)) {
        return "is not a video (text or a still picture)";
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != stream) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    codec = avcodec_alloc_context3(decoder);
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (codec == nullptr || packet == nullptr || frame == nullptr) {
        return "out of memory";
    }
    if (avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) {
        return "its video parameters do not read";
    }
    if (std::string big = frameSizeProblem(codec->width, codec->height); !big.empty()) {
        return big;
    }
    // Each frame thread holds frames of its own: fewer threads for larger pictures.
    codec->thread_count = frameThreadsFor(codec->width, codec->height, threads);
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
        return "its video decoder does not open";
    }
    if (codec->width <= 0 || codec->height <= 0) {
        return "its video has no picture size";
    }
    return {};
}

// A nominal rate above 240 or 1% or more away from the average loses to the average. Nominal 30
// with average 29.97 differs by 0.1% and gives 30; nominal 60 with average 30 gives 30.
AVRational VideoInput::frameRate() const {
    const AVStream* st = format->streams[stream];
    const AVRational nominal = st->r_frame_rate;
    const AVRational average = st->avg_frame_rate;
    const bool nominalOk = nominal.num > 0 && nominal.den > 0 && av_q2d(nominal) <= 240;
    const bool averageOk = average.num > 0 && average.den > 0;
    if (nominalOk && (!averageOk || std::fabs(av_q2d(nominal) / av_q2d(average) - 1) < 0.01)) {
        return nominal;
    }
    if (averageOk) {
        return average;
    }
    return nominalOk ? nominal : AVRational{0, 1};
}

double VideoInput::duration() const {
    const AVStream* st = format->streams[stream];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        // Ticks times the time base: 900000 ticks of 1/90000 s are 10 s. The container's own
        // duration below counts in AV_TIME_BASE units instead.
        return static_cast<double>(st->duration) * av_q2d(st->time_base);
    }
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    return 0;
}

long long VideoInput::statedFrames() const {
    const AVStream* st = format->streams[stream];
    return st->nb_frames > 0 ? st->nb_frames : 0;
}

long long VideoInput::expectedFrames() const {
    const AVStream* st = format->streams[stream];
    if (st->nb_frames > 0) {
        return st->nb_frames;
    }
    const AVRational rate = frameRate();
    if (rate.num > 0) {
        // 10 s at 30000/1001 is 299.7, rounded to 300; an unknown duration gives 0.
        return std::llround(duration() * av_q2d(rate));
    }
    return 0;
}

int VideoInput::rotation() const {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(format->streams[stream], AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix == nullptr) {
        return 0;
    }
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) {
        return 0;
    }
    // The nearest quarter turn, clockwise.
    const long quarters = std::lround(-counterClockwise / 90.0);
    // A matrix turned 90 counter-clockwise gives quarters = -1. C++ keeps the sign in -1 % 4, so 4
    // is added: (-1 + 4) % 4 = 3, which is 270 clockwise.
    return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

std::string VideoInput::creationTime() const {
    for (AVDictionary* tags : {format->metadata, format->streams[stream]->metadata}) {
        if (const AVDictionaryEntry* e = av_dict_get(tags, "creation_time", nullptr, 0)) {
            return e->value;
        }
    }
    return {};
}

double VideoInput::secondsOf(const AVFrame* picture) const {
    const AVStream* st = format->streams[stream];
    const std::int64_t ts = picture->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) {
        return 0;
    }
    // Streams need not start at 0: with a start of 1000 and a time base of 1/90000, time stamp
    // 46000 is 0.5 s.
    const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    return static_cast<double>(ts - start) * av_q2d(st->time_base);
}

// Takes out the pictures that are ready before feeding one more packet, as one packet may yield
// none or several. After `take` stops it, a further call goes on with the next picture.
bool VideoInput::decodeAll(const std::function<bool(AVFrame*)>& take) {
    bool ended = false;
    for (;;) {
        // Every picture the decoder has ready.
        for (;;) {
            const int rc = avcodec_receive_frame(codec, frame);
            if (rc == AVERROR(EAGAIN)) {
                break;
            }
            if (rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                break; // a damaged picture: the decoder goes on with the next packet
            }
            const bool more = take(frame);
            // The frame is reused for the next picture, so a `take` that wants to keep one must
            // hold its own reference.
            av_frame_unref(frame);
            if (!more) {
                return true;
            }
        }
        // Reached after the end only when a picture failed while draining; there is nothing left
        // to feed.
        if (ended) {
            return true;
        }
        const int rc = av_read_frame(format, packet);
        if (rc == AVERROR_EOF) {
            // A null packet makes the decoder hand out the pictures it still holds back for
            // reordering or in its threads, then report AVERROR_EOF.
            avcodec_send_packet(codec, nullptr);
            ended = true;
            continue;
        }
        if (rc < 0) {
            // An error on the I/O context means that the file itself could not be read, unlike
            // data that does not parse.
            if (format->pb != nullptr && format->pb->error != 0) {
                error = "the file does not read to its end";
                return false;
            }
            // A damaged stretch the demuxer cannot parse ends the stream here.
            avcodec_send_packet(codec, nullptr);
            ended = true;
            continue;
        }
        if (packet->stream_index == stream) {
            // A damaged packet is skipped: the decoder goes on at the next one.
            avcodec_send_packet(codec, packet);
        }
        av_packet_unref(packet);
    }
}

// The inverse of secondsOf(): 0.5 s with start 1000 and time base 1/90000 seeks to 46000. Decoding
// resumes at a key frame, so the first pictures may lie before `seconds` and the caller has to
// pass over them.
void VideoInput::seek(double seconds) {
    const AVStream* st = format->streams[stream];
    const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const auto ts = start + static_cast<std::int64_t>(std::floor(seconds / av_q2d(st->time_base)));
    av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
    // Drops pictures from the old place and ends the draining state, without which a decoder that
    // reached its end takes no more packets.
    avcodec_flush_buffers(codec);
}

} // namespace evo
