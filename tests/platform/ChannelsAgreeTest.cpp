// The OpenAL channels (the program) and the simulated channels (the headless runner) answer
// the same read-backs after the same calls, including values that they do not apply.
#include <gtest/gtest.h>

#include <limits>

#include "audio/OpenALChannels.h"
#include "audio/SimulatedChannels.h"
#include "shell/ScenarioFixture.h"

namespace evo {
namespace {

TEST(ChannelsAgree, VolumeRateAndFrequencyReadBacksAfterTheSameCalls) {
    testing::TempDir dir;
    const std::string wave = (dir.path() / "odd.wav").string();
    testing::writeWav(wave, 2205, 11025); // an odd rate, so that x.5 factors give halves

    OpenALChannels openal{true};
    ASSERT_TRUE(openal.ready());
    SimulatedChannels simulated;
    SoundChannels* both[] = {&openal, &simulated};
    for (SoundChannels* c : both) {
        ASSERT_TRUE(c->load(5, wave));
        ASSERT_TRUE(c->share(5, 6));
    }

    enum Op { Load, Volume, Rate };
    constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();
    struct Call {
        Op op;
        int channel;
        long double value;
        int volume;    // read back afterwards
        int frequency; // read back afterwards
    } calls[] = {
        {Rate, 5, 0.5L, 0, 5512},    // 5512.5, half to even
        {Rate, 5, 1.5L, 0, 16538},   // 16537.5
        {Rate, 5, 2.5L, 0, 27562},   // 27562.5
        {Rate, 5, 0, 0, 11025},      // the wave's own rate
        {Rate, 5, 2, 0, 22050},      //
        {Rate, 5, 0.005L, 0, 22050}, // 55 Hz: not applied
        {Rate, 5, 0.00907L, 0, 100}, // 99.997 rounds to 100 Hz, the lowest applied
        {Rate, 5, 9.07L, 0, 99997},  //
        {Rate, 5, 9.08L, 0, 99997},  // 100107 Hz: not applied
        {Rate, 5, -1, 0, 99997},     // negative: not applied
        {Rate, 5, NaN, 0, 99997},    //
        {Volume, 5, -5000, -5000, 99997},
        {Volume, 5, 1, -5000, 99997},      // above full: not applied
        {Volume, 5, -10001, -5000, 99997}, // below silent: not applied
        {Volume, 5, -10000, -10000, 99997},
        {Volume, 6, -300, -300, 11025}, // the shared wave keeps its own settings per channel
        {Rate, 6, 1.5L, -300, 16538},
        {Load, 5, 0, 0, 11025},  // loading resets volume and rate
        {Volume, 7, -100, 0, 0}, // a channel without a wave
        {Rate, 7, 2, 0, 0},
        {Volume, 128, -100, 0, 0}, // outside the bank
        {Rate, -1, 2, 0, 0},
    };
    for (const Call& call : calls) {
        for (SoundChannels* c : both) {
            switch (call.op) {
            case Load:
                c->load(call.channel, wave);
                break;
            case Volume:
                c->setVolume(call.channel, static_cast<int>(call.value));
                break;
            case Rate:
                c->setRate(call.channel, call.value);
                break;
            }
        }
        const auto what = ::testing::Message() << "op " << call.op << " on channel " << call.channel
                                               << " value " << static_cast<double>(call.value);
        for (SoundChannels* c : both) {
            const char* name = c == &openal ? "OpenAL" : "simulated";
            EXPECT_EQ(c->volume(call.channel), call.volume) << name << ", " << what;
            EXPECT_EQ(c->frequency(call.channel), call.frequency) << name << ", " << what;
        }
        EXPECT_EQ(openal.rate(call.channel), simulated.rate(call.channel)) << what;
    }
}

} // namespace
} // namespace evo
