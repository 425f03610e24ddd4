#include "audio/OpenALChannels.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "shell/ScenarioFixture.h"
#include "support/TestWave.h"

namespace evo {
namespace {

using namespace std::chrono_literals;

// Silence may render as +-1 (a mixer that dithers its 16-bit output).
constexpr int Dither = 2;

// Peak of the rendered output over the next blocks of the loopback device. It counts blocks,
// not wall time, so a busy machine that delays the render thread cannot mix old and new.
class PeakMeter {
public:
    explicit PeakMeter(OpenALChannels& ch) : ch_(ch) {
        ch_.setRenderObserver([this](const short* s, int frames) {
            int peak = 0;
            for (int i = 0; i < frames * 2; ++i) {
                peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            }
            if (counting_.load()) {
                peak_.store(std::max(peak_.load(), peak));
            }
            blocks_.fetch_add(1);
        });
    }
    ~PeakMeter() { ch_.setRenderObserver({}); }
    // Lets three blocks pass (those mixed before a change, and the gain's short fade), then
    // returns the peak of the blocks rendered over about `over`.
    int measure(std::chrono::milliseconds over) {
        waitBlocks(3);
        peak_.store(0);
        counting_.store(true);
        waitBlocks(std::max<long>(1, static_cast<long>(over.count() / 20)));
        counting_.store(false);
        return peak_.load();
    }

private:
    void waitBlocks(long n) {
        const long until = blocks_.load() + n;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (blocks_.load() < until && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
    }

    OpenALChannels& ch_;
    std::atomic<int> peak_{0};
    std::atomic<bool> counting_{false};
    std::atomic<long> blocks_{0};
};

// Plays `channel` once and reads it with refresh() at two moments after the call: at `before`
// it still plays (unless a busy machine slept past `late`), at `after` it has ended.
void expectPlaysUntil(OpenALChannels& ch, int channel, std::chrono::milliseconds before,
                      std::chrono::milliseconds late, std::chrono::milliseconds after) {
    ch.play(channel, false);
    const auto played = std::chrono::steady_clock::now();
    const auto since = [&] { return std::chrono::steady_clock::now() - played; };
    std::this_thread::sleep_for(before);
    ch.refresh();
    if (since() < late) {
        EXPECT_TRUE(ch.isPlaying(channel));
    }
    while (since() < after) {
        std::this_thread::sleep_for(5ms);
    }
    ch.refresh();
    EXPECT_FALSE(ch.isPlaying(channel));
}

class OpenALChannelsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    OpenALChannels ch{true};

    std::string file(const char* name) const { return (dir.path() / name).string(); }

    void SetUp() override {
        ASSERT_TRUE(ch.ready());
        ASSERT_TRUE(ch.usingLoopback());
        testing::writeToneWav(file("short.wav"), 0.2, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        ASSERT_TRUE(ch.load(5, file("short.wav")));
    }
};

TEST_F(OpenALChannelsTest, ReadsTheWaveFormatsOfTheDataFiles) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int rate;
    } cases[] = {
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025},
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
        {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 22050},
        {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 22050},
    };
    for (const Case& c : cases) {
        testing::writeToneWav(file(c.name), 0.1, c.rate, c.format, c.channels);
        EXPECT_TRUE(ch.load(10, file(c.name))) << c.name;
        EXPECT_EQ(ch.frequency(10), c.rate) << c.name;
    }
    testing::writeText(dir.path() / "bad.wav", "not a wave");
    EXPECT_FALSE(ch.load(10, file("bad.wav")));
    EXPECT_FALSE(ch.loaded(10)); // a failed load leaves the channel empty
    EXPECT_FALSE(ch.load(11, file("none.wav")));
    EXPECT_FALSE(ch.load(128, file("short.wav")));
    EXPECT_FALSE(ch.load(-1, file("short.wav")));
}

TEST_F(OpenALChannelsTest, PlayOnceEndsOnTimeAndLoopingGoesOn) {
    ch.play(5, false);
    EXPECT_TRUE(ch.isPlaying(5));
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(ch.isPlaying(5));

    ch.play(5, true);
    std::this_thread::sleep_for(500ms); // two and a half lengths
    EXPECT_TRUE(ch.isPlaying(5));
    ch.stop(5);
    EXPECT_FALSE(ch.isPlaying(5));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ch.isPlaying(5));
    ch.play(5, false); // from the start again after a stop
    EXPECT_TRUE(ch.isPlaying(5));
}

// Nobody listens here, so the loopback renders only every 50 ms: a play call renders the time
// before it first (the sound starts at the call), and refresh() renders up to the present.
TEST_F(OpenALChannelsTest, WithoutAListenerASoundKeepsTheTimeOfItsPlayCall) {
    testing::writeToneWav(file("second.wav"), 1.0, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_TRUE(ch.load(6, file("second.wav")));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::this_thread::sleep_for(std::chrono::milliseconds(15 * round + 20)); // a backlog
        expectPlaysUntil(ch, 6, 960ms, 990ms, 1020ms);
    }
}

TEST_F(OpenALChannelsTest, EmptyAndUnknownChannelsDoNothing) {
    for (int n : {6, -1, 128}) {
        ch.play(n, true);
        ch.setVolume(n, -500);
        ch.setRate(n, 2);
        ch.stop(n);
        EXPECT_FALSE(ch.isPlaying(n)) << n;
        EXPECT_FALSE(ch.loaded(n)) << n;
        EXPECT_EQ(ch.volume(n), 0) << n;
        EXPECT_EQ(ch.rate(n), 1) << n;
    }
}

TEST_F(OpenALChannelsTest, VolumeAndRateOutsideTheirRangesAreNotApplied) {
    struct VolumeCase {
        int set;
        int readBack;
    } volumes[] = {{-5000, -5000}, {1, -5000}, {-10001, -5000}, {-10000, -10000}, {0, 0}};
    for (const VolumeCase& c : volumes) {
        ch.setVolume(5, c.set);
        EXPECT_EQ(ch.volume(5), c.readBack) << c.set;
    }
    struct RateCase {
        long double factor;
        int frequency; // after setting it on a channel at the wave's own rate x 2
    } rates[] = {
        {1.5L, 33075},   {0, 22050},    {0.004L, 44100}, {0.005L, 110},
        {4.535L, 99997}, {4.6L, 44100}, {-1, 44100},
    };
    for (const RateCase& c : rates) {
        ch.setRate(5, 2);
        ch.setRate(5, c.factor);
        EXPECT_EQ(ch.frequency(5), c.frequency) << static_cast<double>(c.factor);
    }
    // A doubled rate ends the wave in half its time.
    ch.setRate(5, 2);
    ch.play(5, false);
    std::this_thread::sleep_for(180ms);
    EXPECT_FALSE(ch.isPlaying(5));
}

TEST_F(OpenALChannelsTest, LoadingResetsVolumeAndRate) {
    ch.setVolume(5, -3000);
    ch.setRate(5, 2);
    ASSERT_TRUE(ch.load(5, file("short.wav")));
    EXPECT_EQ(ch.volume(5), 0);
    EXPECT_EQ(ch.frequency(5), 22050);
}

TEST_F(OpenALChannelsTest, VolumeScalesTheRenderedSound) {
    PeakMeter meter(ch);
    EXPECT_LE(meter.measure(50ms), Dither); // nothing plays
    ch.play(5, true);
    const int full = meter.measure(100ms);
    EXPECT_GT(full, 3000);
    ch.setVolume(5, -2000); // -20 dB: a tenth of the amplitude
    const int tenth = meter.measure(100ms);
    EXPECT_NEAR(static_cast<double>(tenth) / full, 0.1, 0.03);
    ch.setVolume(5, -2000); // the same again changes nothing
    EXPECT_NEAR(static_cast<double>(meter.measure(100ms)) / full, 0.1, 0.03);
    ch.setVolume(5, 0);
    EXPECT_NEAR(static_cast<double>(meter.measure(100ms)) / full, 1.0, 0.05);
    ch.setVolume(5, -2000);
    ASSERT_TRUE(ch.load(5, file("short.wav"))); // loading resets the volume to 0 dB
    ch.setVolume(5, 0);
    ch.play(5, true);
    EXPECT_NEAR(static_cast<double>(meter.measure(100ms)) / full, 1.0, 0.05);
    ch.stop(5);
    EXPECT_LE(meter.measure(50ms), Dither);
}

// Two channels of a steady level near full scale add up past it (even panned to both
// sides): the 16-bit samples the observer gets stay at full scale, clipped, not wrapped.
TEST_F(OpenALChannelsTest, AMixPastFullScaleIsClippedInTheObservedSamples) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* wav = sf_open(file("level.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(wav, nullptr);
    const std::vector<short> level(22050, 30000);
    sf_writef_short(wav, level.data(), static_cast<sf_count_t>(level.size()));
    sf_close(wav);
    ASSERT_TRUE(ch.load(20, file("level.wav")));
    ASSERT_TRUE(ch.share(20, 21));
    ch.play(20, true);
    ch.play(21, true);
    std::this_thread::sleep_for(100ms); // both play and their fade-in is over
    std::atomic<int> lowest{32767};
    std::atomic<int> highest{-32768};
    std::atomic<int> blocks{0};
    ch.setRenderObserver([&](const short* s, int frames) {
        if (blocks.load() >= 4) {
            return;
        }
        const auto [lo, hi] = std::minmax_element(s, s + frames * 2);
        lowest.store(std::min<int>(lowest.load(), *lo));
        highest.store(std::max<int>(highest.load(), *hi));
        blocks.fetch_add(1);
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (blocks.load() < 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    ch.setRenderObserver({});
    ASSERT_EQ(blocks.load(), 4);
    EXPECT_EQ(highest.load(), 32767);
    EXPECT_EQ(lowest.load(), 32767);
}

TEST_F(OpenALChannelsTest, ASharedWavePlaysOnEachChannelAndOutlivesOne) {
    ASSERT_TRUE(ch.share(5, 40));
    EXPECT_FALSE(ch.share(6, 41)); // no wave to share
    EXPECT_EQ(ch.frequency(40), 22050);
    ch.play(5, true);
    ch.play(40, true);
    ch.setVolume(40, -1000);
    EXPECT_EQ(ch.volume(5), 0);
    ch.unload(5);
    EXPECT_FALSE(ch.isPlaying(5));
    EXPECT_TRUE(ch.isPlaying(40));
    std::this_thread::sleep_for(250ms);
    EXPECT_TRUE(ch.isPlaying(40));
    PeakMeter meter(ch);
    EXPECT_GT(meter.measure(50ms), 1000);
}

TEST_F(OpenALChannelsTest, OutputFormatIsRecorded) {
    ch.setOutputFormat(22050, 8, 1);
    EXPECT_EQ(ch.outputRate(), 22050);
    EXPECT_EQ(ch.outputBits(), 8);
    EXPECT_EQ(ch.outputChannels(), 1);
}

TEST(OpenALChannelsEnvironment, TheEnvironmentVariableForcesTheLoopbackDevice) {
    ::setenv("EVO_SOUND_LOOPBACK", "1", 1);
    OpenALChannels ch;
    ::unsetenv("EVO_SOUND_LOOPBACK");
    EXPECT_TRUE(ch.ready());
    EXPECT_TRUE(ch.usingLoopback());
    EXPECT_EQ(ch.loopbackRate(), OpenALChannels::LoopbackRate); // asked for: measurable
}

// Without a sound device the loopback stands in for it at a low rate, and the sounds keep
// their timing there (on a machine with a sound device there is nothing to check).
TEST(OpenALChannelsEnvironment, AStandInForAMissingDeviceKeepsTheSoundsTiming) {
    OpenALChannels ch(false, true);
    if (!ch.usingLoopback()) {
        GTEST_SKIP() << "a sound device is present";
    }
    EXPECT_LT(ch.loopbackRate(), OpenALChannels::LoopbackRate);
    testing::TempDir dir;
    const std::string wave = (dir.path() / "short.wav").string();
    for (const int rate : {11025, 44100}) {
        testing::writeToneWav(wave, 0.2, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        ASSERT_TRUE(ch.load(3, wave));
        SCOPED_TRACE(rate);
        expectPlaysUntil(ch, 3, 150ms, 190ms, 250ms);
    }
}

} // namespace
} // namespace evo
