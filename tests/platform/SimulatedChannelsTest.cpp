/*
 * Checks the simulated sound channels, whose clock moves only when a test calls advance, so
 * playback is exact and needs no sound device. Each test starts with a half-second wave loaded on
 * channel 5 and follows its position, rate, volume and playing state from there.
 */
#include "audio/SimulatedChannels.h"

#include <gtest/gtest.h>

#include "shell/ScenarioFixture.h"

namespace evo {
namespace {

class SimulatedChannelsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    SimulatedChannels ch;

    void SetUp() override {
        testing::writeWav(dir.path() / "half.wav", 11025); // 0.5 s at 22050 Hz
        ASSERT_TRUE(ch.load(5, (dir.path() / "half.wav").string()));
    }
};

TEST_F(SimulatedChannelsTest, DurationComesFromTheFile) {
    EXPECT_DOUBLE_EQ(ch.duration(5), 0.5);
    EXPECT_EQ(ch.frequency(5), 22050);
    // Neither a missing file nor one that is no wave may leave channel 6 loaded.
    EXPECT_FALSE(ch.load(6, (dir.path() / "none.wav").string()));
    testing::writeText(dir.path() / "bad.wav", "not a wave");
    EXPECT_FALSE(ch.load(6, (dir.path() / "bad.wav").string()));
    EXPECT_FALSE(ch.loaded(6));
}

TEST_F(SimulatedChannelsTest, PlayOnceEndsAndLoopingWraps) {
    ch.play(5, false);
    ch.advance(0.3);
    EXPECT_TRUE(ch.isPlaying(5));
    ch.advance(0.3);
    EXPECT_FALSE(ch.isPlaying(5));
    ch.play(5, true);
    // Two full rounds of 0.5 s fit into 1.2 s, which leaves the position at 0.2.
    ch.advance(1.2);
    EXPECT_TRUE(ch.isPlaying(5));
    EXPECT_NEAR(ch.position(5), 0.2, 1e-9);
}

TEST_F(SimulatedChannelsTest, StopKeepsThePositionAndPlayRewinds) {
    ch.play(5, true);
    ch.advance(0.25);
    ch.stop(5);
    // Time passing on a stopped channel must not move its position.
    ch.advance(1);
    EXPECT_FALSE(ch.isPlaying(5));
    EXPECT_NEAR(ch.position(5), 0.25, 1e-9);
    ch.play(5, false);
    EXPECT_EQ(ch.position(5), 0);
}

TEST_F(SimulatedChannelsTest, RateFactorScalesTimeAndOutOfRangeRatesAreNotApplied) {
    struct Case {
        long double factor;
        int frequency; // after setting it on a channel at the wave's own rate x 2
    } cases[] = {
        {1.5L, 33075},   {0, 22050},    {0.004L, 44100}, {0.005L, 110},
        {4.535L, 99997}, {4.6L, 44100}, {-1, 44100},
    };
    for (const Case& c : cases) {
        // Back to 44100 before each case, so 44100 in the table means the factor was refused.
        // Factors apply to the wave's own rate, not the current one: 1.5 gives 33075, and 0
        // restores 22050. 0.005 gives 110.25, kept as 110, while 0.004 (88.2) and 4.6 (101430) are
        // refused.
        ch.setRate(5, 2);
        ch.setRate(5, c.factor);
        EXPECT_EQ(ch.frequency(5), c.frequency) << static_cast<double>(c.factor);
    }
    ch.setRate(5, 2);
    ch.play(5, false);
    ch.advance(0.26); // 0.52 s of the wave
    EXPECT_FALSE(ch.isPlaying(5));
}

TEST_F(SimulatedChannelsTest, VolumeOutsideItsRangeIsNotApplied) {
    struct Case {
        int set;
        int readBack;
    } cases[] = {{-5000, -5000}, {1, -5000}, {-10001, -5000}, {-10000, -10000}, {0, 0}};
    // The cases build on each other: the two refused values read back the -5000 set by the first.
    for (const Case& c : cases) {
        ch.setVolume(5, c.set);
        EXPECT_EQ(ch.volume(5), c.readBack) << c.set;
    }
}

TEST_F(SimulatedChannelsTest, ChannelsWithoutAWaveOrOutOfRangeDoNothing) {
    ch.play(7, true);
    EXPECT_FALSE(ch.isPlaying(7));
    for (int bad : {-1, 128, 1000}) {
        ch.play(bad, true);
        ch.setVolume(bad, -100);
        EXPECT_FALSE(ch.isPlaying(bad));
        EXPECT_FALSE(ch.loaded(bad));
        EXPECT_FALSE(ch.share(5, bad));
    }
    ASSERT_TRUE(ch.share(5, 9));
    ch.play(9, false);
    EXPECT_TRUE(ch.isPlaying(9));
    EXPECT_FALSE(ch.isPlaying(5));
    // Sharing gives channel 9 the wave with its own playing state, and unloading it leaves channel
    // 5 loaded.
    ch.unload(9);
    EXPECT_FALSE(ch.isPlaying(9));
    EXPECT_TRUE(ch.loaded(5));
}

} // namespace
} // namespace evo
