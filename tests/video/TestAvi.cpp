/*
 * Makes small numbered videos with the FFmpeg libraries and reads the numbers back from decoded
 * pictures. Both writers set up a muxer, an encoder and one reusable frame, then hand them to
 * encodeAndClose, which calls a painter for each picture and frees everything. A number is drawn
 * as dark and bright columns, lowest bit on the left, and the readers sample the middle of each
 * column, so the values survive lossy compression. Paths come from a folder of this process that
 * is removed at exit.
 */
#include "video/TestAvi.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

namespace evo::testavi {

namespace {

void drawNumber(AVFrame* f, int n, bool fullRange) {
    // Limited-range video puts black at 16 and white at 235, full-range uses 0 and 255. The
    // caller's choice has to match the encoder's pixel format.
    const int black = fullRange ? 0 : 16;
    const int white = fullRange ? 255 : 235;
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < Width; ++x) {
            // Number 5 (binary 101) lights columns 0 and 2, which are x 0 to 15 and 32 to 47.
            const int bit = x / 16;
            row[x] = static_cast<std::uint8_t>(bit < Bits && ((n >> bit) & 1) ? white : black);
        }
    }
    // The chroma planes have half the width and height in 4:2:0, and 128 is neutral, so the
    // picture is grey. Rows are stepped by linesize, which may be larger than the width.
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < Height / 2; ++y) {
            std::memset(f->data[p] + y * f->linesize[p], 128, Width / 2);
        }
    }
}

// Encodes `frames` pictures that `draw` paints into `f`, flushes the encoder, writes the
// trailer and frees everything; false when any step failed (or `ok` was already false).
bool encodeAndClose(AVFormatContext* fmt, AVCodecContext* cc, AVStream* st, AVFrame* f, bool ok,
                    int frames, const std::function<void(AVFrame*, int)>& draw) {
    AVPacket* pkt = av_packet_alloc();
    // The pass with i == frames sends a null frame, which tells the encoder to drain. Without it,
    // pictures held back for B-frames or lookahead would be missing from the file.
    for (int i = 0; ok && i <= frames; ++i) {
        AVFrame* in = nullptr;
        if (i < frames) {
            // The encoder may still hold a reference to the previous picture's buffer. This gives
            // the frame a buffer of its own before it is painted again.
            av_frame_make_writable(f);
            draw(f, i);
            // The time base is one frame period, so the picture's index is its time stamp.
            f->pts = i;
            in = f;
        }
        ok = avcodec_send_frame(cc, in) >= 0;
        // One frame in can give no packet or several. A nonzero result such as EAGAIN ends the
        // inner loop and leaves ok true.
        while (ok && avcodec_receive_packet(cc, pkt) == 0) {
            // The muxer may have replaced the stream's time base when the header was written, so
            // the stamps are converted from the encoder's.
            av_packet_rescale_ts(pkt, cc->time_base, st->time_base);
            pkt->stream_index = st->index;
            ok = av_interleaved_write_frame(fmt, pkt) >= 0;
        }
    }
    // pb is still null when an earlier step failed before the output was opened.
    if (fmt->pb != nullptr) {
        ok = av_write_trailer(fmt) >= 0 && ok;
        avio_closep(&fmt->pb);
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&cc);
    // This frees the stream too. The callers' own pointers dangle from here on, so they must
    // return without touching them.
    avformat_free_context(fmt);
    return ok;
}

} // namespace

bool writeNumberedVideo(const std::string& path, const VideoShape& shape) {
    av_log_set_level(AV_LOG_ERROR); // no encoder chatter in the test output
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, nullptr, path.c_str()) < 0) {
        return false;
    }
    // h264 wins when both flags are set. libx264 is looked up by name and is absent from some
    // FFmpeg builds, which then gives false.
    const AVCodec* enc = shape.h264    ? avcodec_find_encoder_by_name("libx264")
                         : shape.mjpeg ? avcodec_find_encoder(AV_CODEC_ID_MJPEG)
                                       : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (enc == nullptr) {
        avformat_free_context(fmt);
        return false;
    }
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* cc = avcodec_alloc_context3(enc);
    cc->width = shape.width;
    cc->height = shape.height;
    // The time base is the inverse of the rate: 30000/1001 frames a second gives 1001/30000
    // seconds.
    cc->time_base = {shape.rateDen, shape.rateNum};
    cc->framerate = {shape.rateNum, shape.rateDen};
    cc->pix_fmt = shape.mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    cc->gop_size = shape.gop;
    cc->max_b_frames = shape.bFrames;
    cc->bit_rate = 2000000;
    cc->thread_count = 1;
    // Containers such as MP4 keep the codec headers once, outside the packets. The flag has to be
    // set before avcodec_open2.
    if ((fmt->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        cc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (shape.h264) {
        av_opt_set(cc->priv_data, "preset", "ultrafast", 0);
        // Equal longest and shortest intervals with scene cuts off pin the key frames: a gop of 12
        // puts them at 0, 12, 24.
        const std::string params = "keyint=" + std::to_string(shape.gop) +
                                   ":min-keyint=" + std::to_string(shape.gop) +
                                   ":scenecut=0:bframes=" + std::to_string(shape.bFrames);
        av_opt_set(cc->priv_data, "x264-params", params.c_str(), 0);
    } else if (!shape.mjpeg) {
        av_opt_set_int(cc->priv_data, "sc_threshold", 1000000000, 0);
    }
    bool ok = avcodec_open2(cc, enc, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, cc) >= 0;
    st->time_base = cc->time_base;
    st->avg_frame_rate = cc->framerate;
    // The matrix, the tag and the muxer options below must all be in place before
    // avformat_write_header.
    if (shape.rotation != 0) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        ok = ok && matrix != nullptr;
        if (matrix != nullptr) {
            // Read back as the counter-clockwise -rotation: shown turned clockwise.
            av_display_rotation_set(matrix, shape.rotation);
        }
    }
    if (!shape.creationTime.empty()) {
        av_dict_set(&fmt->metadata, "creation_time", shape.creationTime.c_str(), 0);
    }
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    AVDictionary* muxing = nullptr;
    if (shape.indexFirst) {
        av_dict_set(&muxing, "movflags", "faststart", 0);
    }
    ok = ok && avformat_write_header(fmt, &muxing) >= 0;
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // whatever the result.
    av_dict_free(&muxing);
    AVFrame* f = av_frame_alloc();
    f->format = cc->pix_fmt;
    f->width = shape.width;
    f->height = shape.height;
    // The buffer is sized from format, width and height, so these are set first.
    ok = ok && av_frame_get_buffer(f, 0) >= 0;
    const int rx = shape.x;
    const int ry = shape.y;
    const int rw = shape.w > 0 ? shape.w : shape.width;
    const int rh = shape.h > 0 ? shape.h : shape.height;
    return encodeAndClose(fmt, cc, st, f, ok, shape.frames, [&](AVFrame* f, int i) {
        for (int y = 0; y < shape.height; ++y) {
            std::uint8_t* row = f->data[0] + y * f->linesize[0];
            for (int x = 0; x < shape.width; ++x) {
                const bool inside = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
                // Scales the column to the rectangle: with rw 320, the pixel 100 from its left
                // edge gives 1000 / 320 = 3. Outside the rectangle the value may be negative, but
                // the next line tests inside before it shifts.
                const int bit = (x - rx) * Bits / rw;
                row[x] = static_cast<std::uint8_t>(!inside ? 81 : ((i >> bit) & 1) ? 235 : 16);
            }
        }
        for (int y = 0; y < shape.height / 2; ++y) {
            for (int x = 0; x < shape.width / 2; ++x) {
                // A chroma sample covers 2 x 2 pixels and is judged by the top left one, at (2x,
                // 2y).
                const bool inside =
                    2 * x >= rx && 2 * x < rx + rw && 2 * y >= ry && 2 * y < ry + rh;
                f->data[1][y * f->linesize[1] + x] = static_cast<std::uint8_t>(inside ? 128 : 90);
                f->data[2][y * f->linesize[2] + x] = static_cast<std::uint8_t>(inside ? 128 : 240);
            }
        }
    });
}

bool writeNumberedAvi(const std::string& path, Codec codec, int frames, int gop, int fps) {
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0) {
        return false;
    }
    const bool mjpeg = codec == Codec::Mjpeg;
    const AVCodec* enc = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* cc = avcodec_alloc_context3(enc);
    cc->width = Width;
    cc->height = Height;
    cc->time_base = {1, fps};
    cc->framerate = {fps, 1};
    cc->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    cc->gop_size = gop;
    cc->max_b_frames = codec == Codec::Mpeg4BFrames ? 2 : 0;
    cc->bit_rate = 2000000;
    if (!mjpeg) {
        av_opt_set_int(cc->priv_data, "sc_threshold", 1000000000, 0); // key frames by gop only
    }
    bool ok = avcodec_open2(cc, enc, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, cc) >= 0;
    st->time_base = cc->time_base;
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* f = av_frame_alloc();
    f->format = cc->pix_fmt;
    f->width = Width;
    f->height = Height;
    ok = ok && av_frame_get_buffer(f, 0) >= 0;
    // MJPEG is encoded here in the full-range YUVJ420P, so mjpeg doubles as the range flag.
    return encodeAndClose(fmt, cc, st, f, ok, frames,
                          [&](AVFrame* f, int i) { drawNumber(f, i, mjpeg); });
}

int numberIn(const Image& image) {
    if (image.width != Width || image.height != Height) {
        return -1;
    }
    int n = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        // Samples x 8, 24, up to 152, away from the column edges that compression blurs.
        const std::uint32_t p = image.at(bit * 16 + 8, Height / 2);
        const int green = static_cast<int>((p >> 8) & 0xFF);
        if (green > 200) {
            n |= 1 << bit;
        } else if (green > 55) {
            return -1; // neither black nor white: a broken or mis-ranged picture
        }
    }
    return n;
}

int numberAcross(const Image& image) {
    if (image.empty()) {
        return -1;
    }
    int n = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        // Middle of each column at any width: for 960 pixels bit 0 is read at 48 and bit 9 at 912.
        // Multiplying before dividing keeps the precision.
        const int x = (2 * bit + 1) * image.width / (2 * Bits);
        const std::uint32_t p = image.at(x, image.height / 2);
        const int green = static_cast<int>((p >> 8) & 0xFF);
        if (green > 200) {
            n |= 1 << bit;
        } else if (green > 55) {
            return -1;
        }
    }
    return n;
}

bool isRed(std::uint32_t pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    // The margins leave room for compression and colour conversion losses.
    return r > 180 && g < 80 && b < 80;
}

// The files of this process, in one folder that is removed at exit (the handler is registered
// once the path is made, so it runs before the path itself is destroyed).
const std::filesystem::path& tempFolder() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("evo_test_video_" + std::to_string(::getpid()));
    // A static initialiser runs once, so repeated calls register a single handler. The error_code
    // overload keeps a failed removal from throwing during exit.
    static const int removal = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(tempFolder(), ec);
    });
    (void)removal;
    return dir;
}

std::string tempPath(const std::string& name) {
    std::filesystem::create_directories(tempFolder());
    return (tempFolder() / name).string();
}

bool hasBFrames(const std::string& path) {
    AVFormatContext* fmt = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close. A
    // file that cannot be read counts as having no B-frames.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    bool reorders = false;
    if (avformat_find_stream_info(fmt, nullptr) >= 0 && fmt->nb_streams > 0) {
        // video_delay is the number of frames the decoder must hold back to restore display order,
        // which is zero without reordering.
        reorders = fmt->streams[0]->codecpar->video_delay > 0;
    }
    avformat_close_input(&fmt);
    return reorders;
}

} // namespace evo::testavi
