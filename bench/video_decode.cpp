// Route video decoding: the program's reader against the raw decoder (libavformat and
// libavcodec alone, one decoder thread as the reader uses) on the same file in the same run,
// sequential frames per second and the time to get a frame after a jump of 1000 frames.
// The file is the demo's 789 video (build the demo first, `ninja demo`) or any other given in
// the environment: EVO_BENCH_VIDEO=/path/to/file.avi bench_video_decode
// The reader is also measured on a generated clip that costs the decoder what filmed footage
// does (encoded once into the benchmark's build folder): the demo's synthetic picture decodes
// almost for free, so there the conversion to 32-bit pixels weighs far more than on a route.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/FFmpegVideoReader.h"
#include "support/FilmedClip.h"
#include "support/ThreadTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

using evo::threadSeconds;

std::string benchVideo() {
    const char* given = std::getenv("EVO_BENCH_VIDEO");
    return given != nullptr && *given != 0 ? given
                                           : std::string(EVO_BINARY_DIR) + "/demo/video/789.avi";
}

bool openVideo(evo::FFmpegVideoReader& reader, benchmark::State& state) {
    if (!reader.open(benchVideo()) || reader.frameCount() < 2) {
        state.SkipWithError("video missing (run `ninja demo` or set EVO_BENCH_VIDEO)");
        return false;
    }
    return true;
}

// Frames read from a file in one pass at most: the demo's video alone would take a minute.
constexpr int PassFrames = 4000;

// Decodes the first PassFrames frames of the file with libavcodec alone; returns the frames
// put out. With `convert`, every picture is also converted to 32-bit pixels by swscale (the
// reader's work on top).
int rawDecode(const std::string& path, bool convert) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return 0;
    }
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int frames = 0;
    if (stream >= 0) {
        const AVCodecParameters* par = format->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, par);
        codec->thread_count = 1;
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        AVFrame* rgb = av_frame_alloc();
        SwsContext* scaler = nullptr;
        auto drain = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                ++frames;
                if (convert) {
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                                  static_cast<AVPixelFormat>(frame->format),
                                                  frame->width, frame->height, AV_PIX_FMT_BGRA,
                                                  SWS_POINT, nullptr, nullptr, nullptr);
                    if (rgb->data[0] == nullptr) {
                        rgb->format = AV_PIX_FMT_BGRA;
                        rgb->width = frame->width;
                        rgb->height = frame->height;
                        av_frame_get_buffer(rgb, 0);
                    }
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rgb->data,
                              rgb->linesize);
                }
                av_frame_unref(frame);
            }
        };
        while (frames < PassFrames && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && packet->size > 0) {
                avcodec_send_packet(codec, packet);
                drain();
            }
            av_packet_unref(packet);
        }
        if (frames < PassFrames) {
            avcodec_send_packet(codec, nullptr);
            drain();
        }
        sws_freeContext(scaler);
        av_frame_free(&rgb);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
    avformat_close_input(&format);
    return frames;
}

// The first PassFrames frames of the file once through the program's reader.
int readerDecode(const std::string& path) {
    evo::FFmpegVideoReader reader;
    if (!reader.open(path)) {
        return 0;
    }
    const int count = std::min(reader.frameCount(), PassFrames);
    for (int n = 0; n < count; ++n) {
        auto picture = reader.frameHandle(n);
        benchmark::DoNotOptimize(picture);
    }
    return count;
}

// The passes of one kind: frames, and frames per CPU second of the fastest pass (the other
// programs on a shared machine slow a pass down through the caches, never speed it up).
struct Pass {
    long long frames = 0;
    double best = 0;

    template <typename Decode> void run(Decode decode) {
        const double t0 = threadSeconds();
        const int n = decode();
        const double seconds = threadSeconds() - t0;
        frames += n;
        if (n > 0 && seconds > 0) {
            best = std::max(best, n / seconds);
        }
    }
    double rate() const { return best; }
};

// One file read three ways, alternating, so that each figure stands beside its reference
// measured under the same load.
struct Comparison {
    std::string path;
    Pass raw, rawBgra, reader;

    void run() {
        raw.run([&] { return rawDecode(path, false); });
        rawBgra.run([&] { return rawDecode(path, true); });
        reader.run([&] { return readerDecode(path); });
    }
    bool measured() const { return raw.frames > 0 && reader.frames > 0; }
    void report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "raw_fps"] = raw.rate();
        state.counters[prefix + "raw_bgra_fps"] = rawBgra.rate();
        state.counters[prefix + "reader_fps"] = reader.rate();
        state.counters[prefix + "ratio"] = reader.rate() / raw.rate();
    }
};

// Frames per CPU second of the raw decoder, of the raw decoder converting to 32-bit pixels,
// and of the reader, on the demo's video (or EVO_BENCH_VIDEO) and, with the prefix
// `filmed_`, on the generated clip (`filmed_kbps`: its bit rate). `ratio` is the reader's rate
// over the raw decoder's (target: at least 0.95).
void BM_ReaderVsRawDecoder(benchmark::State& state) {
    const std::string folder = std::string(EVO_BINARY_DIR) + "/bench";
    Comparison demo{benchVideo(), {}, {}, {}};
    Comparison filmed{evo::bench::filmedClip(folder), {}, {}, {}};
    if (filmed.path.empty()) {
        state.SkipWithError(("cannot write the generated clip in " + folder).c_str());
        return;
    }
    for (auto _ : state) {
        demo.run();
        filmed.run();
    }
    if (!demo.measured() || !filmed.measured()) {
        state.SkipWithError("video missing (run `ninja demo` or set EVO_BENCH_VIDEO)");
        return;
    }
    demo.report(state, "");
    filmed.report(state, "filmed_");
    const double bytes = static_cast<double>(std::filesystem::file_size(filmed.path));
    state.counters["filmed_kbps"] =
        bytes * 8 / 1000 / (evo::bench::FilmedFrames / evo::bench::FilmedRate);
}
BENCHMARK(BM_ReaderVsRawDecoder)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SequentialDecode(benchmark::State& state) {
    evo::FFmpegVideoReader reader;
    if (!openVideo(reader, state)) {
        return;
    }
    const int count = reader.frameCount();
    int n = 0;
    for (auto _ : state) {
        auto picture = reader.frameHandle(n);
        benchmark::DoNotOptimize(picture);
        n = (n + 1) % count;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequentialDecode)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A station jump: frame n + 1000 after showing frame n.
void BM_Jump1000(benchmark::State& state) {
    evo::FFmpegVideoReader reader;
    if (!openVideo(reader, state)) {
        return;
    }
    const int count = reader.frameCount();
    int n = 17;
    for (auto _ : state) {
        state.PauseTiming();
        reader.frame(n);
        const int target = (n + 1000) % count;
        state.ResumeTiming();
        auto picture = reader.frameHandle(target);
        benchmark::DoNotOptimize(picture);
        n = (n + 137) % count;
    }
}
BENCHMARK(BM_Jump1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
