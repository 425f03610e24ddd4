/*
 * Checks that an opening movie's sound reaches the shared OpenAL mixer, sets the pace of the
 * pictures and ends at once when the movie is closed or cut short. The movies are made on the spot
 * with a known grey per frame and a steady tone, so a picture's grey tells which frame it is and
 * the mixer's peak tells whether the tone is heard. Tests that want sound create an OpenALChannels
 * before the movie opens; the silent ones create none. One group drives OpeningMovie directly, the
 * other goes through the title window and its event loop.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "audio/OpenALChannels.h"
#include "gui/GuiFixture.h"
#include "gui/title/TitleWindow.h"
#include "media/OpeningMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace evo {

namespace {

using namespace std::chrono_literals;

constexpr int Fps = 10;
// Divides evenly by Fps: 22050 / 10 = 2205 samples go with each picture, so 30 frames and their
// 66150 samples both last 3 s.
constexpr int SoundRate = 22050;
// The loopback mixer dithers its 16-bit output by a step or so.
constexpr int Dither = 2;

// Writes an MJPEG (yuvj420p) AVI of `frames` frames of 64 x 48 at 10 frames per second,
// frame i a flat grey of level 8*i, with a 16-bit PCM mono 440 Hz tone of the same length
// when `withSound`.
bool writeSoundMovie(const std::string& path, int frames, bool withSound) {
    // Both sizes are even because the yuv420p colour planes are half as wide and half as high.
    const int w = 64;
    const int h = 48;
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0) {
        return false;
    }
    // The picture stream is added first and so has index 0; the sound stream, if there is one,
    // gets index 1. Both must exist before the header is written.
    AVStream* vst = avformat_new_stream(fmt, nullptr);
    AVCodecContext* venc = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MJPEG));
    venc->width = w;
    venc->height = h;
    venc->pix_fmt = AV_PIX_FMT_YUVJ420P;
    venc->time_base = AVRational{1, Fps};
    venc->framerate = AVRational{Fps, 1};
    bool ok = avcodec_open2(venc, venc->codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(vst->codecpar, venc) >= 0;
    vst->time_base = venc->time_base;
    AVStream* ast = nullptr;
    AVCodecContext* aenc = nullptr;
    if (withSound) {
        ast = avformat_new_stream(fmt, nullptr);
        aenc = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE));
        aenc->sample_fmt = AV_SAMPLE_FMT_S16;
        aenc->sample_rate = SoundRate;
        av_channel_layout_default(&aenc->ch_layout, 1);
        // One tick is one sample, so the sound's pts below is simply a count of samples.
        aenc->time_base = AVRational{1, SoundRate};
        ok = ok && avcodec_open2(aenc, aenc->codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(ast->codecpar, aenc) >= 0;
        ast->time_base = aenc->time_base;
    }
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    picture->format = venc->pix_fmt;
    picture->width = w;
    picture->height = h;
    ok = ok && av_frame_get_buffer(picture, 0) >= 0;
    const int perFrame = SoundRate / Fps;
    // PCM encoders accept any number of samples in a frame, so one buffer can hold exactly the
    // sound of one picture.
    if (aenc != nullptr) {
        sound->format = AV_SAMPLE_FMT_S16;
        sound->sample_rate = SoundRate;
        av_channel_layout_default(&sound->ch_layout, 1);
        sound->nb_samples = perFrame;
        ok = ok && av_frame_get_buffer(sound, 0) >= 0;
    }
    // Both encoders share this one packet, which is possible because av_interleaved_write_frame
    // takes over its contents and leaves it blank. The stream index tells the muxer whose data it
    // is.
    auto drain = [&](AVCodecContext* enc, AVStream* st) {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    // Picture and sound of the same tenth of a second are sent in turn, which keeps the two
    // streams close together in the file. Levels fit a byte up to frame 31 (248); frame 32 would
    // wrap to 0.
    for (int i = 0; ok && i < frames; ++i) {
        av_frame_make_writable(picture);
        for (int y = 0; y < h; ++y) {
            std::memset(picture->data[0] + y * picture->linesize[0], 8 * i, w);
        }
        for (int y = 0; y < h / 2; ++y) {
            std::memset(picture->data[1] + y * picture->linesize[1], 128, w / 2);
            std::memset(picture->data[2] + y * picture->linesize[2], 128, w / 2);
        }
        picture->pts = i;
        ok = avcodec_send_frame(venc, picture) >= 0;
        drain(venc, vst);
        if (aenc != nullptr) {
            av_frame_make_writable(sound);
            auto* s = reinterpret_cast<std::int16_t*>(sound->data[0]);
            // Time is counted from the start of the movie, not of the block, so the sine runs on
            // without a click: block 1 starts at sample 2205, t = 0.1 s. The amplitude of 12000
            // stays well inside the 16-bit range.
            for (int k = 0; k < perFrame; ++k) {
                const double t = static_cast<double>(i * perFrame + k) / SoundRate;
                s[k] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * t)));
            }
            sound->pts = static_cast<int64_t>(i) * perFrame;
            ok = ok && avcodec_send_frame(aenc, sound) >= 0;
            drain(aenc, ast);
        }
    }
    // Null frames flush the encoders, and this must happen before the trailer closes the file.
    avcodec_send_frame(venc, nullptr);
    drain(venc, vst);
    if (aenc != nullptr) {
        avcodec_send_frame(aenc, nullptr);
        drain(aenc, ast);
    }
    if (ok) {
        av_write_trailer(fmt);
    }
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&pkt);
    avcodec_free_context(&venc);
    // Freeing a null context does nothing, so a silent movie needs no branch here.
    avcodec_free_context(&aenc);
    if (fmt->pb) {
        avio_closep(&fmt->pb);
    }
    avformat_free_context(fmt);
    return ok;
}

// The frame number a grey frame shows; -1 when its level is not one of the 8*i levels
// (a range conversion gone wrong shifts them).
int frameNumber(const Image& image) {
    // For a grey pixel the lowest byte equals the other two colours. Adding 4 before dividing
    // rounds to the nearest level: 17 gives 21 / 8 = 2 and lies 1 from 16, so frame 2; 20 gives 3
    // but lies 4 from 24, so -1. The tolerance of 2 allows for JPEG and colour rounding.
    const int grey = static_cast<int>(image.pixels.at(image.pixels.size() / 2) & 0xFF);
    const int i = (grey + 4) / 8;
    return std::abs(grey - 8 * i) <= 2 ? i : -1;
}

// Peak of the loopback device's output, measured on its rendering thread.
class PeakMeter {
public:
    // The observer keeps a pointer to this meter, so the channels must outlive it: declare the
    // meter after them.
    explicit PeakMeter(OpenALChannels& ch) : ch_(ch) {
        ch_.setRenderObserver([this](const short* s, int frames) {
            int peak = 0;
            // Samples are interleaved stereo, two shorts to a frame.
            for (int i = 0; i < frames * 2; ++i) {
                peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            }
            peak_.store(std::max(peak_.load(), peak));
        });
    }
    ~PeakMeter() { ch_.setRenderObserver({}); }
    // Blocks the calling thread for `over` plus 30 ms. No Qt timer of that thread fires meanwhile,
    // but mixing goes on in its own thread.
    int measure(std::chrono::milliseconds over) {
        std::this_thread::sleep_for(30ms); // blocks mixed before now pass
        peak_.store(0);
        std::this_thread::sleep_for(over);
        return peak_.load();
    }

private:
    OpenALChannels& ch_;
    std::atomic<int> peak_{0};
};

// Collects FFmpeg's log lines while alive.
class LogCapture {
public:
    // FFmpeg takes a plain function pointer, so the lambda can capture nothing and the lines live
    // in static storage. That store is shared: clearing it here drops what an earlier capture
    // left, and only one capture may be alive at a time.
    LogCapture() {
        lines().clear();
        av_log_set_callback([](void*, int, const char* f, va_list args) {
            // Longer messages are cut to 511 characters.
            char line[512];
            std::vsnprintf(line, sizeof line, f, args);
            // FFmpeg may log from its decoder threads, so the shared list is guarded.
            std::lock_guard<std::mutex> guard(lock());
            lines().push_back(line);
        });
    }
    ~LogCapture() { av_log_set_callback(av_log_default_callback); }
    bool contains(const char* text) const {
        std::lock_guard<std::mutex> guard(lock());
        for (const std::string& l : lines()) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
};

// Gives each test its own temporary folder with a 3 s movie with sound and a 1 s silent one.
class MovieFiles : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string withSound;
    std::string silent;
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "evo-movie-XXXXXX").string();
        // mkdtemp writes the real folder name over the X's in place, so `pattern` is the path from
        // here on.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        withSound = (dir / "sound.avi").string();
        silent = (dir / "silent.avi").string();
        ASSERT_TRUE(writeSoundMovie(withSound, 30, true));
        ASSERT_TRUE(writeSoundMovie(silent, 10, false));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(MovieFiles, SoundTrackPlaysOnTheSharedMixerAndStopsAtOnceOnClose) {
    OpenALChannels channels(true);
    PeakMeter meter(channels);
    OpeningMovie movie;
    std::string error;
    ASSERT_TRUE(movie.open(withSound, error)) << error;
    EXPECT_TRUE(movie.hasSound());
    Image frame;
    // Takes pictures at the movie's own rate. About 0.3 s of the 3 s track is used up, so the tone
    // is still running when it is measured.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(movie.nextFrame(frame));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(movie.soundPlaying());
    // The tone peaks at 12000 in the file; 2000 allows for a lower gain yet lies far above the
    // dither.
    EXPECT_GT(meter.measure(100ms), 2000);
    // The sound channels keep all their own sources to themselves.
    EXPECT_FALSE(channels.isPlaying(0));
    movie.close();
    EXPECT_FALSE(movie.soundPlaying());
    EXPECT_LE(meter.measure(100ms), Dither);
}

TEST_F(MovieFiles, PicturesKeepInStepWithTheSound) {
    OpenALChannels channels(true);
    OpeningMovie movie;
    std::string error;
    ASSERT_TRUE(movie.open(withSound, error)) << error;
    Image frame;
    ASSERT_TRUE(movie.nextFrame(frame));
    EXPECT_EQ(frameNumber(frame), 0);
    // Asked faster than the sound plays, the pictures wait for it.
    for (int i = 0; i < 10; ++i) {
        // Frame 1 is due at 100 ms and these calls come without a pause, so frame 0 or 1 is still
        // showing. Without the waiting, the tenth call would give frame 10.
        ASSERT_TRUE(movie.nextFrame(frame));
    }
    EXPECT_LE(frameNumber(frame), 1);
    EXPECT_GE(frameNumber(frame), 0);
    // Asked late, the pictures the sound has passed are left out.
    std::this_thread::sleep_for(400ms);
    // Some 400 ms into the sound, frame 4 is due; one frame either way allows for thread timing.
    ASSERT_TRUE(movie.nextFrame(frame));
    EXPECT_GE(frameNumber(frame), 3);
    EXPECT_LE(frameNumber(frame), 5);
}

// Without a sound track, or without sound output, every call gives the next frame in its
// true full-range grey, and swscale is not asked for a deprecated format.
TEST_F(MovieFiles, SilentMoviesPlayEveryFrameInOrder) {
    ::setenv("EVO_SOUND_LOOPBACK", "1", 1); // no sound device and no mixer to share
    // The second case has a sound track in its file but nothing to play it on, and must behave
    // just like the first.
    const struct {
        const char* name;
        std::string path;
        int frames;
    } cases[] = {{"no sound track", silent, 10}, {"no sound output", withSound, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a warning from one is not counted against the other.
        LogCapture log;
        OpeningMovie movie;
        std::string error;
        ASSERT_TRUE(movie.open(c.path, error)) << error;
        EXPECT_FALSE(movie.hasSound());
        Image frame;
        int shown = 0;
        // A skipped or repeated picture shows up as a wrong number here, and a missing tail as a
        // wrong total below.
        while (movie.nextFrame(frame)) {
            EXPECT_EQ(frameNumber(frame), shown);
            ++shown;
        }
        EXPECT_EQ(shown, c.frames);
        EXPECT_FALSE(movie.soundPlaying());
        EXPECT_FALSE(log.contains("deprecated pixel format"));
    }
    ::unsetenv("EVO_SOUND_LOOPBACK");
}

class TitleMovieSound : public GuiFixture {
protected:
    std::unique_ptr<TitleWindow> title;
    void openWithSound() {
        // Replaces the short silent movie the fixture put there. The "move" folder exists because
        // withMovie() is left at true.
        ASSERT_TRUE(writeSoundMovie((dir / "move" / "opening.avi").string(), 30, true));
        title = std::make_unique<TitleWindow>(*ps, host);
        title->show();
    }
};

TEST_F(TitleMovieSound, ClickOrTimeOutStopsTheSound) {
    OpenALChannels channels(true);
    PeakMeter meter(channels);
    // Two ways to end the movie early: a click on the panel, and the timer's handler called as
    // often as the time-out needs, without waiting for real ticks.
    const std::function<void(TitleWindow&)> cuts[] = {
        [](TitleWindow& t) { t.Panel1()->clicked(); },
        [](TitleWindow& t) {
            for (int tick = 0; tick < TitleWindow::MovieTimeoutTicks; ++tick) {
                t.MMTimer1Timer();
            }
        }};
    for (const auto& cut : cuts) {
        openWithSound();
        // The event loop has to run for the window to get going; the measurement after it stops
        // the loop, while the sound plays on.
        pump(300);
        EXPECT_TRUE(title->movieSoundPlaying());
        EXPECT_GT(meter.measure(50ms), 2000);
        cut(*title);
        EXPECT_FALSE(title->Panel1()->isVisible());
        EXPECT_FALSE(title->movieSoundPlaying());
        EXPECT_LE(meter.measure(100ms), Dither);
        // The old window goes before the next round writes the movie file again and opens a new
        // window on it.
        title.reset();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TitleMovieSound, WithoutSoundOutputTheMoviePlaysSilently) {
    ::setenv("EVO_SOUND_LOOPBACK", "1", 1);
    // The variable is set just while the window is built and shown; the movie is already playing
    // when it is removed.
    openWithSound();
    ::unsetenv("EVO_SOUND_LOOPBACK");
    EXPECT_TRUE(title->moviePlaying());
    pump(300);
    EXPECT_FALSE(title->movieSoundPlaying());
    EXPECT_TRUE(title->Panel1()->isVisible());
    // Ending the movie brings the window to 640 x 480, the size of the title picture in the
    // scenario folder.
    title->Panel1Click();
    EXPECT_EQ(title->size(), QSize(640, 480));
    EXPECT_TRUE(boxes.empty());
}

} // namespace

} // namespace evo
