/*
 * Builds the data folder that the GUI tests run against: text tables with CRLF line ends, plain
 * one-colour pictures and short grey movies encoded through FFmpeg. writeScenario lays out a whole
 * folder and calls writeMovie for the opening movie when one is wanted; tests can also call
 * writeMovie alone for a clip of their own size and rate.
 */
#include "gui/GuiFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace evo {

namespace {

// Creates missing parent folders first, since opening an ofstream does not, and replaces a file
// already there. Binary mode keeps each "\r\n" exactly as written.
void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) {
        out << l << "\r\n";
    }
}

} // namespace

void writeScenario(const std::filesystem::path& dir, bool withMovie) {
    writeLines(dir / "mascon.txt", {"#"});
    for (const char* prefix : {"789", "701"}) {
        // Eight lines make one station, so Alpha runs from 1000 to 1100 and Beta from 5000 to
        // 5100.
        writeLines(dir / (std::string(prefix) + "_line.txt"),
                   {"[LineName]", "Test line", "[StartPos]", "100", "[FrameRate]", "30",
                    "[StartTime]", "36000", "[Pre_Time]", "10", "[Station]",
                    // name, stop type, start, end, sound, announce, depart, next stop distance
                    "Alpha", "0", "1000", "1100", "0", "0", "0", "0", "Beta", "0", "5000", "5100",
                    "0", "0", "0", "0", "Gamma", "0", "9000", "9100", "0", "0", "0", "0", "#"});
        writeLines(
            dir / (std::string(prefix) + "_train.txt"),
            {"[Handle]",  "1",   "[BrakeType]",    "0",     "[Brake]",       "3",
             "[Power]",   "4",   "[PowerDelay]",   "2",     "[BrakeDelay]",  "2",
             "[EBPress]", "440", "[HighAirPress]", "880",   "[LowAirPress]", "780",
             "[Cars]",    "4",   "[Tons]",         "160.0", "[V1]",          "40",
             "[V2]",      "70",  "[MaxSpeed]",     "100",   "[Panel]",       "image\\panel.bmp",
             "0",         "240"});
    }
    writeLines(dir / "string.txt", {"[Forward]", "FWD-T", "[Start]", "Go(&S)"});
    writeLines(dir / "operation.txt", {"Help"}); // read by the help window at start-up
    QImage panel(640, 200, QImage::Format_RGB32);
    panel.fill(QColor(0, 0, 200));
    // Makes image and image/title in one call. It has to come before the saves, because
    // QImage::save creates no folders.
    std::filesystem::create_directories(dir / "image" / "title");
    panel.save(QString::fromStdString((dir / "image" / "panel.bmp").string()), "BMP");
    // Just 701 gets a door picture; 789 goes without.
    QImage door(5, 25, QImage::Format_RGB32);
    door.fill(QColor(200, 200, 0));
    door.save(QString::fromStdString((dir / "image" / "701_doortemp.bmp").string()), "BMP");
    QImage title(640, 480, QImage::Format_RGB32);
    title.fill(QColor(0, 160, 0));
    title.save(QString::fromStdString((dir / "image" / "title" / "title.jpg").string()), "JPG");
    if (withMovie) {
        std::filesystem::create_directories(dir / "move");
        writeMovie((dir / "move" / "opening.avi").string(), 10, 64, 48, 10);
    }
}

// The first failure clears `ok`, which skips the later steps but still reaches the clean-up. Use
// an even w and h, as the colour planes are half size. Levels fit a byte up to frame 12 (240);
// frame 13 would wrap from 260 to 4.
bool writeMovie(const std::string& path, int frames, int w, int h, int fps) {
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = w;
    enc->height = h;
    enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    st->time_base = enc->time_base;
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    frame->format = enc->pix_fmt;
    frame->width = w;
    frame->height = h;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    // Writes out the packets the encoder has ready. Writing the header may change the stream's
    // time base, hence the rescaling of each packet.
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold the last picture's buffer; this gives the frame its own copy
        // if so.
        av_frame_make_writable(frame);
        for (int y = 0; y < h; ++y) {
            memset(frame->data[0] + y * frame->linesize[0], 20 * i, w);
        }
        // Chroma 128 is neutral, so the picture stays grey.
        for (int y = 0; y < h / 2; ++y) {
            memset(frame->data[1] + y * frame->linesize[1], 128, w / 2);
            memset(frame->data[2] + y * frame->linesize[2], 128, w / 2);
        }
        frame->pts = i;
        ok = avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    // A null frame makes the encoder release what it still holds.
    avcodec_send_frame(enc, nullptr);
    drain();
    // A trailer is valid only after a written header.
    if (ok) {
        av_write_trailer(fmt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    if (fmt->pb) {
        avio_closep(&fmt->pb);
    }
    avformat_free_context(fmt);
    return ok;
}

} // namespace evo
