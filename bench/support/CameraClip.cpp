/*
 * Draws a synthetic cab view frame by frame, encodes it with libx264 into an MP4 kept on disk, and
 * pins the caller to two processors for steady timings. cameraClip returns a finished file of the
 * right name at once; otherwise encode builds the noise texture, has drawFrame paint each picture
 * from it and feeds the encoder, and the result is renamed into place. Picture and grain depend
 * only on the frame number and the grain level, so repeated runs feed the encoder the same frames.
 * TwoCores is separate: it saves the affinity mask, picks cores by measured idle time and restores
 * the mask in its destructor.
 */
#include "support/CameraClip.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace evo::bench {
namespace {

// Bump when the picture or the encoder settings change, so that an old clip is not reused.
constexpr int ClipVersion = 1;

// The size must stay a power of two: drawFrame wraps texture coordinates with a bit mask of
// TexSize - 1.
constexpr int TexBits = 10;
constexpr int TexSize = 1 << TexBits;

// Mixes the bits without any random state, so each run gives the same texture. Each step is
// reversible, so only 0 maps to 0; drawFrame relies on that for its grain seed.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A tiling value-noise texture of bytes, three octaves.
std::vector<std::uint8_t> noiseTexture() {
    std::vector<float> sum(static_cast<std::size_t>(TexSize) * TexSize, 0.0f);
    const int periods[] = {128, 16, 2};
    const float weights[] = {0.5f, 0.3f, 0.2f};
    for (int o = 0; o < 3; ++o) {
        const int p = periods[o];
        const int cells = TexSize / p;
        // The remainders make the last cell blend into the first, so the texture tiles without a
        // seam: at period 128 there are 8 cells, and x = 1000 lies in cell 7, whose right
        // neighbour 8 becomes 0.
        auto lattice = [&](int i, int j) {
            return static_cast<float>(hash(static_cast<std::uint32_t>(
                                          ((i % cells) * 7919 + (j % cells)) * 31 + o)) &
                                      0xff) /
                   255.0f;
        };
        for (int y = 0; y < TexSize; ++y) {
            const float fy = static_cast<float>(y % p) / static_cast<float>(p);
            for (int x = 0; x < TexSize; ++x) {
                const float fx = static_cast<float>(x % p) / static_cast<float>(p);
                const int i = x / p;
                const int j = y / p;
                const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
                const float bottom =
                    lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
                sum[static_cast<std::size_t>(y * TexSize + x)] +=
                    weights[o] * (top + (bottom - top) * fy);
            }
        }
    }
    std::vector<std::uint8_t> tex(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) {
        // The weights add up to 1, so the sum stays within about 0..1 and the clamp only catches
        // rounding.
        tex[i] = static_cast<std::uint8_t>(std::clamp(sum[i] * 255.0f, 0.0f, 255.0f));
    }
    return tex;
}

// One frame of the view ahead: ground below the horizon in perspective, tree lines on both
// sides and sky above, moving `frame` x 0.55 m forward, with a little shake and grain.
void drawFrame(const std::vector<std::uint8_t>& tex, int frame, int grainLevels, AVFrame* f) {
    const int w = CameraWidth;
    const int h = CameraHeight;
    const float t = static_cast<float>(frame);
    const float travel = t * 0.55f * 40.0f; // texels
    const float horizon = 430.0f + 3.0f * std::sin(t * 0.9f);
    const float centre = w / 2.0f + 20.0f * std::sin(t * 0.02f);
    constexpr float Focal = 1200.0f;
    // The xorshift steps below would stay at 0 for ever from a zero seed. Adding 1 keeps the seed
    // non-zero for frame 0, and gives each frame its own grain.
    std::uint32_t grain = hash(static_cast<std::uint32_t>(frame) + 1);
    const int mask = TexSize - 1;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = f->data[0] + y * f->linesize[0];
        const float dy = (static_cast<float>(y) - horizon) / Focal;
        for (int x = 0; x < w; ++x) {
            const float dx = (static_cast<float>(x) - centre) / Focal;
            int value;
            // The small margin below the horizon bounds the division: depth is at most 2.6 / 0.002
            // = 1300 m.
            if (dy > 0.002f) {
                const float depth = 2.6f / dy;
                const float wall = std::fabs(dx) > 1e-4f ? 6.5f / std::fabs(dx) : 1e9f;
                // The nearer surface wins. With dy = 0.1 the ground is 26 m away; at dx = 0.5 the
                // trees are at 13 m and hide it, at dx = 0.1 they are at 65 m and the track bed
                // shows.
                if (wall < depth) { // the tree lines
                    const int u = static_cast<int>(wall * 40.0f + travel) & mask;
                    const int v = static_cast<int>((2.6f - dy * wall) * 80.0f) & mask;
                    value = 40 + tex[static_cast<std::size_t>(v * TexSize + u)] / 2;
                } else { // the track bed
                    // Here dx * depth lies within 6.5 m either side, so the offset of 512 keeps
                    // the coordinate positive, between 252 and 772.
                    const int u = static_cast<int>(dx * depth * 40.0f + 512.0f) & mask;
                    const int v = static_cast<int>(depth * 40.0f + travel) & mask;
                    value = 60 + tex[static_cast<std::size_t>(v * TexSize + u)] * 3 / 4;
                }
            } else if (std::fabs(dx) > 0.25f && dy > -0.12f) {
                // The opposite signs of travel make the trees stream outwards on both sides, 11
                // pixels a frame. The right side's coordinate goes negative, and the mask still
                // wraps it into the texture.
                const int u = static_cast<int>(x * 2 + (dx < 0 ? travel : -travel)) & mask;
                const int v = static_cast<int>(y * 2) & mask;
                value = 30 + tex[static_cast<std::size_t>(v * TexSize + u)] / 2;
            } else { // the sky
                value = 200 - y / 12 +
                        tex[static_cast<std::size_t>((y & mask) * TexSize + (x & mask))] / 16;
            }
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            // Eight levels add -4 to 3, two levels add -1 or 0. This fine noise changes in every
            // frame, so the encoder cannot predict it from the frame before.
            value +=
                static_cast<int>(grain % static_cast<std::uint32_t>(grainLevels)) - grainLevels / 2;
            // 16 to 235 is the luma range of ordinary limited-range video.
            row[x] = static_cast<std::uint8_t>(std::clamp(value, 16, 235));
        }
    }
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* u = f->data[1] + y * f->linesize[1];
        std::uint8_t* v = f->data[2] + y * f->linesize[2];
        const bool sky = 2 * y < horizon;
        std::memset(u, sky ? 150 : 118, static_cast<std::size_t>(w / 2));
        std::memset(v, sky ? 112 : 132, static_cast<std::size_t>(w / 2));
    }
}

bool encode(const std::string& path, int seconds, int megabits) {
    AVFormatContext* fmt = nullptr;
    // The format is named because the path ends in ".part" and a process number, from which no
    // muxer could be guessed.
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str()) < 0) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        avformat_free_context(fmt);
        return false;
    }
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* cc = avcodec_alloc_context3(codec);
    cc->width = CameraWidth;
    cc->height = CameraHeight;
    cc->pix_fmt = AV_PIX_FMT_YUV420P;
    cc->time_base = {1, CameraRate};
    cc->framerate = {CameraRate, 1};
    cc->bit_rate = static_cast<std::int64_t>(megabits) * 1'000'000;
    cc->gop_size = CameraKeyInterval;
    cc->max_b_frames = 2;
    // MP4 keeps the codec's parameter sets in its header instead of in the stream, so this flag
    // has to be set before the encoder is opened.
    cc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(cc->priv_data, "preset", "veryfast", 0);
    av_opt_set(cc->priv_data, "profile", "high", 0);
    // The 60 here repeats CameraKeyInterval and must change with it. Equal limits and no scene
    // cuts put key frames at a fixed distance.
    av_opt_set(cc->priv_data, "x264-params", "keyint=60:min-keyint=60:scenecut=0:bframes=2", 0);
    // The parameters are copied after opening, since the encoder produces its header data only
    // then.
    bool ok = avcodec_open2(cc, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, cc) >= 0;
    st->time_base = cc->time_base;
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* f = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    f->format = cc->pix_fmt;
    f->width = CameraWidth;
    f->height = CameraHeight;
    ok = ok && av_frame_get_buffer(f, 0) >= 0;
    const std::vector<std::uint8_t> tex = noiseTexture();
    const int frames = seconds * CameraRate;
    // One pass more than there are frames: the last sends a null frame, which makes the encoder
    // release the pictures it still holds. For one second that is pass 30, after frames 0 to 29.
    for (int i = 0; ok && i <= frames; ++i) {
        AVFrame* in = nullptr;
        if (i < frames) {
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame a buffer of its own before it is overwritten.
            av_frame_make_writable(f);
            drawFrame(tex, i, megabits >= 12 ? 8 : 2, f);
            f->pts = i;
            in = f;
        }
        ok = avcodec_send_frame(cc, in) >= 0;
        // A frame sent in can yield no packet or several, because B-frames wait for a later
        // picture.
        while (ok && avcodec_receive_packet(cc, pkt) == 0) {
            // Writing the header may have changed the stream's time base, so the packet times are
            // converted from the encoder's.
            av_packet_rescale_ts(pkt, cc->time_base, st->time_base);
            pkt->stream_index = st->index;
            ok = av_interleaved_write_frame(fmt, pkt) >= 0;
        }
    }
    if (fmt->pb != nullptr) {
        ok = av_write_trailer(fmt) >= 0 && ok;
        avio_closep(&fmt->pb);
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&cc);
    avformat_free_context(fmt);
    return ok;
}

} // namespace

std::string cameraClip(const std::string& folder, int seconds, int megabits) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = fs::path(folder) /
                          ("camera-1080p-" + std::to_string(seconds) + "s-" +
                           std::to_string(megabits) + "M-v" + std::to_string(ClipVersion) + ".mp4");
    // An existing file is taken as it is, so only the name tells whether it fits: 10 seconds at 16
    // Mbit/s is "camera-1080p-10s-16M-v1.mp4".
    if (fs::exists(path, ec)) {
        return path.string();
    }
    av_log_set_level(AV_LOG_ERROR);
    fs::path part = path;
    // The process number keeps two runs from writing the same file, and the final name appears
    // only once encoding has succeeded.
    part += ".part" + std::to_string(::getpid());
    if (!encode(part.string(), seconds, megabits)) {
        fs::remove(part, ec);
        return {};
    }
    fs::rename(part, path, ec);
    return ec ? std::string() : path.string();
}

// Defined here so that the header needs no system scheduling types.
struct TwoCores::Saved {
    cpu_set_t set;
};

// Idle time of each processor over a short while, from /proc/stat (-1 where not known).
std::vector<long long> idleTimes() {
    auto sample = [] {
        std::vector<long long> idle(CPU_SETSIZE, -1);
        std::ifstream stat("/proc/stat");
        std::string line;
        while (std::getline(stat, line)) {
            int cpu = -1;
            long long user, nice, system, idleTicks;
            if (std::sscanf(line.c_str(), "cpu%d %lld %lld %lld %lld", &cpu, &user, &nice, &system,
                            &idleTicks) == 5 &&
                cpu >= 0 && cpu < CPU_SETSIZE) {
                // The range check above keeps this index inside the vector. Processors without a
                // line stay at -1.
                idle[static_cast<std::size_t>(cpu)] = idleTicks;
            }
        }
        return idle;
    };
    const std::vector<long long> before = sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<long long> after = sample();
    for (std::size_t i = 0; i < after.size(); ++i) {
        after[i] = before[i] >= 0 && after[i] >= 0 ? after[i] - before[i] : -1;
    }
    return after;
}

// Blocks for at least 300 ms while idleTimes measures. The 0 in the affinity calls means the
// calling thread, and threads it starts later inherit the mask, so create this before any workers.
TwoCores::TwoCores() : saved_(new Saved) {
    CPU_ZERO(&saved_->set);
    sched_getaffinity(0, sizeof saved_->set, &saved_->set);
    // The two least busy of the processors the process may use: on a shared machine the
    // figures then come as near as they can to two free cores.
    std::vector<long long> idle = idleTimes();
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved_->set)) {
            allowed.push_back(cpu);
        }
    }
    // Most idle first, unknown (-1) last, and ties keep the lower number first. Idle counts of 5,
    // 30 and 28 for processors 0 to 2 select 1 and 2.
    std::stable_sort(allowed.begin(), allowed.end(), [&](int a, int b) {
        return idle[static_cast<std::size_t>(a)] > idle[static_cast<std::size_t>(b)];
    });
    cpu_set_t two;
    CPU_ZERO(&two);
    for (std::size_t i = 0; i < allowed.size() && cores_ < 2; ++i) {
        CPU_SET(allowed[i], &two);
        // Ends at 1 when only one processor is allowed, which cores() then reports.
        ++cores_;
    }
    sched_setaffinity(0, sizeof two, &two);
}

TwoCores::~TwoCores() {
    sched_setaffinity(0, sizeof saved_->set, &saved_->set);
    delete saved_;
}

} // namespace evo::bench
