// HD route videos for the wide view, made from a camera's 1080p H.264 clip (see
// support/CameraClip.h; 20 s at 16 Mbit/s, generated once into the benchmark's build folder)
// by the program's conversion (--convert-video --size 1920x1080: H.264, a key frame every
// second, no B-frames), each figure beside mpv's or a plain encoder's on the same file:
//   - a station jump: the exact frame at the window's size, converted once, from a far place,
//     to every place of a key-frame interval in turn (twice over), the frame before a key frame
//     being the farthest from the one that serves it; target under 150 ms for each (`worst_ms`,
//     `median_ms`; `last_ms` the worst to the frame before a key frame); mpv's time to start,
//     seek to the frame before a key frame and show it (`mpv_ms`, its whole start included);
//   - reversing at 5 km/h (one frame every 0.4 s on a 60 km/h film): the longest wait for a
//     frame, the display's decoding ahead done in the time between frames; target no stall over
//     50 ms (`stall_ms`);
//   - memory: the process's peak resident size after a jump, reversing through two key-frame
//     intervals and driving on through three, at 1080p and at 2160p (the same clip converted to
//     3840 x 2160); targets under 400 MB and 1 GB (`peak_mb`; `kept_mb` the decoded frames the
//     reader keeps);
//   - quality: PSNR and SSIM of the luminance against the source's frames, of the converted
//     route video at its default quality and of a plain libx264 encoding (its defaults: preset
//     medium, B-frames, a key frame every 250 frames) of the same size at the same bit rate,
//     as `ffmpeg -i CLIP -c:v libx264 -b:v RATE` writes it.
// Measured on two processors (the least busy two of a shared machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/FFmpegVideoReader.h"
#include "media/RouteVideoConvert.h"
#include "media/VideoInput.h"
#include "support/CameraClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

// EVO_WIDE_CLIP_SECONDS makes a longer clip and route (the window benchmark drives one).
const int ClipSeconds = [] {
    const char* s = std::getenv("EVO_WIDE_CLIP_SECONDS");
    return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : 20;
}();
constexpr int WindowWidth = 1920;
constexpr int WindowHeight = 1080;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string folder() {
    return std::string(EVO_BINARY_DIR) + "/bench/clips";
}

std::string clip() {
    return evo::bench::cameraClip(folder(), ClipSeconds, 16);
}

// The clip converted to an HD route video of that size (once).
std::string route(int width, int height) {
    const std::string source = clip();
    if (source.empty()) {
        return {};
    }
    const std::string out = folder() + "/route-" + std::to_string(height) + "p-" +
                            std::to_string(ClipSeconds) + "s-v2.avi";
    if (!std::filesystem::exists(out)) {
        evo::VideoConvertOptions options;
        options.input = source;
        options.output = out;
        options.size = evo::VideoSize{evo::VideoSize::Kind::Fixed, width, height};
        if (evo::convertRouteVideo(options).status != evo::VideoConvertStatus::Done) {
            return {};
        }
    }
    return out;
}

double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Jumps to each place of a key-frame interval in turn, `rounds` times over, each from far
// away (seven intervals on) into an interval not decoded for many jumps.
std::vector<int> jumps(int frames, int gap, int rounds) {
    std::vector<int> to;
    const int groups = frames / gap;
    for (int i = 0; i < rounds * gap; ++i) {
        const int group = (i * 7 + 3) % (groups - 1);
        to.push_back(group * gap + (gap - 1 - i % gap));
    }
    return to;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StationJump(benchmark::State& state) {
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    const std::string path = route(WindowWidth, WindowHeight);
    if (path.empty() || !reader.open(path)) {
        state.SkipWithError("cannot make or open the HD route video (libx264 missing?)");
        return;
    }
    reader.setPictureSize(WindowWidth, WindowHeight);
    const int gap = reader.longestKeyFrameGap();
    const std::vector<int> to = jumps(reader.frameCount(), gap, 2);
    std::vector<double> times;
    double last = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const int n = to[i++ % to.size()];
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reader.frameHandle(n));
        times.push_back(msSince(start));
        if (n % gap == gap - 1) {
            last = std::max(last, times.back());
        }
    }
    state.counters["worst_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    state.counters["last_ms"] = last;
    state.counters["key_gap"] = gap;
    // mpv on the same file: start, seek to the same frame, show it (at the window's size, no
    // window: the X11 output's cost is the window test's).
    const double rate = reader.frameRate() > 0 ? reader.frameRate() : 30;
    double mpvWorst = 0;
    for (int k = 0; k < 4; ++k) {
        char command[1024];
        std::snprintf(command, sizeof command,
                      "mpv --no-config --really-quiet --no-audio --vo=null --hr-seek=yes "
                      "--start=%.4f --frames=1 '%s' >/dev/null 2>&1",
                      to[static_cast<std::size_t>(k * gap) % to.size()] / rate, path.c_str());
        const auto start = Clock::now();
        if (std::system(command) != 0) {
            mpvWorst = -1;
            break;
        }
        mpvWorst = std::max(mpvWorst, msSince(start));
    }
    state.counters["mpv_ms"] = mpvWorst;
}
BENCHMARK(BM_StationJump)->Unit(benchmark::kMillisecond)->Iterations(60);

// The display's way while reversing: the frame, then the frames behind it decoded (not
// converted) while the train takes 0.4 s to the next.
void BM_Reverse5kmh(benchmark::State& state) {
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    const std::string path = route(WindowWidth, WindowHeight);
    if (path.empty() || !reader.open(path)) {
        state.SkipWithError("cannot make or open the HD route video");
        return;
    }
    reader.setPictureSize(WindowWidth, WindowHeight);
    constexpr double FrameGapMs = 400;
    constexpr int Ahead = 4; // as the window's display decodes ahead
    const int gap = reader.longestKeyFrameGap();
    int n = std::min(reader.frameCount() - 1, 4 * gap + gap / 2);
    reader.frameHandle(n);
    double stall = 0;
    double over = 0; // decoding ahead that did not fit between two frames
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(reader.frameHandle(n));
        stall = std::max(stall, msSince(start));
        const auto ahead = Clock::now();
        for (int k = 1; k <= Ahead && n - k >= 0; ++k) {
            reader.prefetch(n - k);
        }
        over = std::max(over, msSince(ahead) - FrameGapMs);
        n = std::max(0, n - 1);
    }
    state.counters["stall_ms"] = std::max(stall, over);
    state.counters["peak_mb"] = peakResidentMb();
}
BENCHMARK(BM_Reverse5kmh)->Unit(benchmark::kMillisecond)->Iterations(90);

// Peak memory at 1080p and 2160p: a jump, then reversing through two key-frame intervals, then
// driving on frame by frame through three (the one-thread decoder takes over at a key frame).
void BM_Memory(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    const int width = height * 16 / 9;
    evo::bench::TwoCores pinned;
    evo::FFmpegVideoReader reader;
    const std::string path = route(width, height);
    if (path.empty() || !reader.open(path)) {
        state.SkipWithError("cannot make or open the HD route video");
        return;
    }
    reader.setPictureSize(width, height);
    const int gap = reader.longestKeyFrameGap();
    for (auto _ : state) {
        int n = std::min(reader.frameCount() - 1, 3 * gap - 1);
        benchmark::DoNotOptimize(reader.frameHandle(n));
        for (int k = 0; k < 2 * gap && n > 0; ++k) {
            reader.prefetch(n - 1);
            benchmark::DoNotOptimize(reader.frameHandle(--n));
        }
        for (int k = 0; k < 3 * gap && n + 1 < reader.frameCount(); ++k) {
            benchmark::DoNotOptimize(reader.frameHandle(++n));
            reader.prefetch(n + 1);
        }
    }
    state.counters["peak_mb"] = peakResidentMb();
    state.counters["kept_mb"] = reader.keptFrames() * 1.5 * width * height / (1024.0 * 1024.0);
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1080)->Arg(2160);

// A plain libx264 encoding of the clip at `kbps`, as ffmpeg writes it by default (MP4).
bool plainEncode(const std::string& in, const std::string& out, long long kbps) {
    evo::VideoInput input;
    if (!input.open(in, 0).empty()) {
        return false;
    }
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", out.c_str()) < 0) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* cc = avcodec_alloc_context3(codec);
    AVPacket* pkt = av_packet_alloc();
    const AVRational rate = input.frameRate();
    cc->width = input.codec->width;
    cc->height = input.codec->height;
    cc->pix_fmt = AV_PIX_FMT_YUV420P;
    cc->time_base = av_inv_q(rate);
    cc->framerate = rate;
    cc->bit_rate = kbps * 1000;
    if ((fmt->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        cc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    bool ok = avcodec_open2(cc, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, cc) >= 0;
    st->time_base = cc->time_base;
    ok = ok && avio_open(&fmt->pb, out.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(fmt, nullptr) >= 0;
    long long pts = 0;
    auto drain = [&]() {
        while (ok && avcodec_receive_packet(cc, pkt) == 0) {
            av_packet_rescale_ts(pkt, cc->time_base, st->time_base);
            pkt->stream_index = st->index;
            ok = av_interleaved_write_frame(fmt, pkt) >= 0;
        }
    };
    ok = ok && input.decodeAll([&](AVFrame* picture) {
        picture->pts = pts++;
        picture->pict_type = AV_PICTURE_TYPE_NONE;
        ok = avcodec_send_frame(cc, picture) >= 0;
        drain();
        return ok;
    });
    if (ok) {
        avcodec_send_frame(cc, nullptr);
        drain();
        ok = av_write_trailer(fmt) >= 0;
    }
    avio_closep(&fmt->pb);
    av_packet_free(&pkt);
    avcodec_free_context(&cc);
    avformat_free_context(fmt);
    return ok;
}

double luma(std::uint32_t p) {
    return 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
}

// Luminance PSNR (dB) and SSIM (8 x 8 windows) of b against a.
void compare(const evo::Image& a, const evo::Image& b, double& psnr, double& ssim) {
    double squares = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = luma(a.pixels[i]) - luma(b.pixels[i]);
        squares += d * d;
    }
    const double mse = squares / static_cast<double>(a.pixels.size());
    psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    const double c1 = 6.5025, c2 = 58.5225;
    double sum = 0;
    int windows = 0;
    for (int y = 0; y + 8 <= a.height; y += 8) {
        for (int x = 0; x + 8 <= a.width; x += 8) {
            double ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
            for (int j = 0; j < 8; ++j) {
                for (int i = 0; i < 8; ++i) {
                    ma += luma(a.at(x + i, y + j));
                    mb += luma(b.at(x + i, y + j));
                }
            }
            ma /= 64;
            mb /= 64;
            for (int j = 0; j < 8; ++j) {
                for (int i = 0; i < 8; ++i) {
                    const double da = luma(a.at(x + i, y + j)) - ma;
                    const double db = luma(b.at(x + i, y + j)) - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            }
            va /= 63;
            vb /= 63;
            cov /= 63;
            sum +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    }
    ssim = windows > 0 ? sum / windows : 0;
}

void BM_Quality(benchmark::State& state) {
    evo::bench::TwoCores pinned;
    const std::string source = clip();
    const std::string ours = route(WindowWidth, WindowHeight);
    if (source.empty() || ours.empty()) {
        state.SkipWithError("cannot make the HD route video");
        return;
    }
    evo::FFmpegVideoReader src, mine, plain;
    if (!src.open(source) || !mine.open(ours)) {
        state.SkipWithError("cannot open the clip or the route video");
        return;
    }
    const double seconds = mine.frameCount() / (mine.frameRate() > 0 ? mine.frameRate() : 30);
    const auto kbps = static_cast<long long>(std::filesystem::file_size(ours) * 8 / 1000 /
                                             std::max(seconds, 1.0));
    const std::string plainPath = folder() + "/plain-" + std::to_string(kbps) + "k.mp4";
    if (!std::filesystem::exists(plainPath) && !plainEncode(source, plainPath, kbps)) {
        state.SkipWithError("cannot encode the plain libx264 file");
        return;
    }
    if (!plain.open(plainPath)) {
        state.SkipWithError("cannot open the plain libx264 file");
        return;
    }
    for (evo::FFmpegVideoReader* r : {&src, &mine, &plain}) {
        r->setPictureSize(WindowWidth, WindowHeight);
    }
    double ourPsnr = 0, ourSsim = 0, plainPsnr = 0, plainSsim = 0;
    int samples = 0;
    for (auto _ : state) {
        for (int n = 5; n < mine.frameCount(); n += 29) {
            const auto a = src.frameHandle(n);
            const auto b = mine.frameHandle(n);
            const auto c = plain.frameHandle(n);
            double p = 0, s = 0;
            compare(*a, *b, p, s);
            ourPsnr += p;
            ourSsim += s;
            compare(*a, *c, p, s);
            plainPsnr += p;
            plainSsim += s;
            ++samples;
        }
    }
    const double plainSeconds =
        plain.frameCount() / (plain.frameRate() > 0 ? plain.frameRate() : 30);
    state.counters["kbps"] = static_cast<double>(kbps);
    state.counters["plain_kbps"] = static_cast<double>(std::filesystem::file_size(plainPath)) * 8 /
                                   1000 / std::max(plainSeconds, 1.0);
    state.counters["psnr_db"] = ourPsnr / samples;
    state.counters["plain_psnr_db"] = plainPsnr / samples;
    state.counters["ssim"] = ourSsim / samples;
    state.counters["plain_ssim"] = plainSsim / samples;
}
BENCHMARK(BM_Quality)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
