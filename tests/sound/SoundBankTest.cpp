/*
 * Checks which channel each wave of a scenario lands on, and how the bank is loaded and unloaded.
 * Each test fills the lists of a ProgramState with the names of small wave files, calls
 * loadSoundBank and looks at the simulated channels. Drive sounds start at channel 0, route sounds
 * and voices follow directly after them, and motor sounds start at 100, so the expected numbers
 * come from the list counts.
 */
#include "sound/SoundBank.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "audio/SimulatedChannels.h"
#include "common/DataError.h"
#include "common/ProgramState.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

namespace evo {
namespace {

// Simulated channels that also record the order of stops and unloads.
struct RecordingChannels : SimulatedChannels {
    // One entry per call, such as "stop 2", in call order; the unloading test compares these texts
    // exactly.
    std::vector<std::string> log;
    void stop(int ch) override {
        log.push_back("stop " + std::to_string(ch));
        SimulatedChannels::stop(ch);
    }
    void unload(int ch) override {
        log.push_back("unload " + std::to_string(ch));
        SimulatedChannels::unload(ch);
    }
};

// The state keeps plain pointers to host and channels. It is declared after them, so it is
// destroyed first and its pointers stay valid for its whole life.
class SoundBankTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    TestHost host;
    RecordingChannels channels;
    ProgramState ps;

    void SetUp() override {
        ps.dataDir = dir.path().string();
        ps.host = &host;
        ps.channels = &channels;
    }
    // A wave file "NAME.wav" in the data folder; returns its name as data files write it.
    std::string wave(const std::string& name) {
        testing::writeWav(dir.path() / "snd" / (name + ".wav"), 100);
        return "snd\\" + name + ".wav";
    }
    // Compares only the end of the path, as the folder differs per run. The length check comes
    // first because the subtraction would wrap on a shorter path, such as that of an empty
    // channel, and compare would throw.
    bool holds(int ch, const std::string& name) const {
        std::string p = channels.path(ch);
        return p.size() >= name.size() + 4 &&
               p.compare(p.size() - name.size() - 4, std::string::npos, name + ".wav") == 0;
    }
};

TEST_F(SoundBankTest, ChannelMapFollowsTheCounts) {
    for (int i = 0; i < 20; ++i) {
        ps.trainFile.DriveSounds[ps.trainFile.DriveSounds.count++] = wave("d" + std::to_string(i));
    }
    for (int i = 0; i < 10; ++i) {
        ps.route.AnnounceSounds[ps.route.AnnounceSounds.count++] = wave("a" + std::to_string(i));
    }
    for (int v = 0; v < 6; ++v) {
        ps.route.KankoFiles[static_cast<std::size_t>(v)] = wave("k" + std::to_string(v));
    }
    // The count covers the six voices as well: entries 0 to 5 take their waves from KankoFiles,
    // while entries 6 and 7 name their own.
    ps.route.KankoList.count = 8;
    ps.route.KankoList[6].File = wave("pair6");
    ps.route.KankoList[7].File = wave("pair7");
    ps.trainFile.MotorSounds.count = 2;
    ps.trainFile.MotorSounds[0].FileName = wave("m0");
    ps.trainFile.MotorSounds[1].FileName = wave("m1");

    loadSoundBank(ps);
    EXPECT_EQ(host.statuses,
              (std::vector<std::string>{"Making the sound output", "Loading the sounds"}));
    EXPECT_TRUE(holds(0, "d0"));
    EXPECT_TRUE(holds(19, "d19"));
    // 20 drive sounds fill channels 0 to 19, so route sound 0 is on 20; 10 route sounds later,
    // voice 0 is on 20 + 10 = 30, and list entry 6 is on 36.
    EXPECT_TRUE(holds(20, "a0")); // route sound 0
    EXPECT_TRUE(holds(29, "a9"));
    EXPECT_TRUE(holds(30, "k0")); // aspect voice 0
    EXPECT_TRUE(holds(35, "k5"));
    EXPECT_TRUE(holds(36, "pair6"));
    EXPECT_TRUE(holds(37, "pair7"));
    EXPECT_FALSE(channels.loaded(38));
    EXPECT_TRUE(holds(100, "m0"));
    EXPECT_TRUE(holds(101, "m1"));
    EXPECT_FALSE(channels.loaded(102));
    EXPECT_EQ(ps.sound.MotorTarget[0], 1);
    EXPECT_EQ(ps.sound.MotorLevel[1], 1);
    EXPECT_EQ(routeSoundChannel(ps, 0), 20);
    EXPECT_EQ(voiceChannel(ps, 0), 30);
    EXPECT_EQ(motorSoundChannel(0), 100);
    // One channel of each group, plus the last pair: loading starts nothing and leaves the volume
    // at 0 and the rate at normal.
    for (int ch : {0, 20, 30, 37, 100}) {
        EXPECT_FALSE(channels.isPlaying(ch));
        EXPECT_EQ(channels.volume(ch), 0);
        EXPECT_EQ(channels.rate(ch), 1);
    }
}

TEST_F(SoundBankTest, VoicesWithoutTheirFilesKeepTheirChannelsSilent) {
    ps.trainFile.DriveSounds[ps.trainFile.DriveSounds.count++] = wave("d0");
    ps.route.KankoList.count = 7; // [KankoSound2] with one pair, no [KankoSound1]
    ps.route.KankoList[6].File = wave("pair6");
    loadSoundBank(ps);
    // With one drive sound and no route sounds the voices begin at channel 1. The six without
    // files still take up 1 to 6, which puts entry 6 on 1 + 6 = 7.
    for (int ch = 1; ch <= 6; ++ch) {
        EXPECT_FALSE(channels.loaded(ch)) << ch;
    }
    EXPECT_TRUE(holds(7, "pair6"));
}

TEST_F(SoundBankTest, WithoutKankoSound2TheVoicesGoOnNoChannel) {
    ps.trainFile.DriveSounds[ps.trainFile.DriveSounds.count++] = wave("d0");
    ps.route.KankoFiles[0] = wave("k0");
    loadSoundBank(ps);
    EXPECT_FALSE(channels.loaded(1));
    // The six voices are counted even though the empty KankoList gave them no channel at loading,
    // so replaceVoice can still put voice 0 on channel 1.
    EXPECT_EQ(ps.sound.KankoWaves.count, 6);
    replaceVoice(ps, 0, wave("k0b")); // a replaced voice is put on its channel
    EXPECT_TRUE(holds(1, "k0b"));
}

TEST_F(SoundBankTest, MissingWavesAreSilentAndLoadingGoesOn) {
    ps.trainFile.DriveSounds[ps.trainFile.DriveSounds.count++] = "snd\\missing.wav";
    ps.trainFile.DriveSounds[ps.trainFile.DriveSounds.count++] = wave("d1");
    EXPECT_NO_THROW(loadSoundBank(ps));
    // The missing wave keeps its place: channel 0 stays empty and d1 is not moved down to it.
    EXPECT_FALSE(channels.loaded(0));
    EXPECT_TRUE(holds(1, "d1"));
    EXPECT_TRUE(host.errors.empty() && host.messages.empty());
}

TEST_F(SoundBankTest, TheHundredAndFirstWaveOfAGroupIsARangeError) {
    enum Group { Drive, Announce, Kanko, Motor };
    for (Group g : {Drive, Announce, Kanko, Motor}) {
        for (int count : {100, 101}) {
            // A new state for each round, so that only the group under test has a count and a
            // range error can come from no other.
            ProgramState fresh;
            fresh.dataDir = ps.dataDir;
            fresh.channels = &channels;
            switch (g) {
            case Drive:
                fresh.trainFile.DriveSounds.count = count;
                break;
            case Announce:
                fresh.route.AnnounceSounds.count = count;
                break;
            case Kanko:
                fresh.route.KankoList.count = count;
                break;
            case Motor:
                fresh.trainFile.MotorSounds.count = count;
                break;
            }
            if (count == 100) {
                EXPECT_NO_THROW(loadSoundBank(fresh)) << g;
            } else {
                try {
                    loadSoundBank(fresh);
                    ADD_FAILURE() << "group " << g << " took a 101st wave";
                } catch (const DataError& e) {
                    EXPECT_EQ(e.text(), "範囲チェックエラー");
                }
            }
            // The rounds share one set of channels, so each clears up after itself, also when
            // loading threw halfway.
            unloadSoundBank(fresh);
        }
    }
}

TEST_F(SoundBankTest, UnloadingStopsEveryMappedChannelBeforeFreeing) {
    for (int i = 0; i < 3; ++i) {
        ps.trainFile.DriveSounds[ps.trainFile.DriveSounds.count++] = wave("d" + std::to_string(i));
    }
    ps.trainFile.MotorSounds.count = 1;
    ps.trainFile.MotorSounds[0].FileName = wave("m0");
    loadSoundBank(ps);
    channels.play(0, true);
    channels.play(100, true);
    // Drops what loading and playing may have logged, so that the log holds the unloading alone.
    channels.log.clear();
    unloadSoundBank(ps);
    auto firstUnload = std::find_if(channels.log.begin(), channels.log.end(),
                                    [](const std::string& s) { return s.rfind("unload", 0) == 0; });
    // Everything before the first unload. The exact list shows that silent channels 1 and 2 are
    // stopped as well as the playing ones, and that the unused channels between 2 and 100 are left
    // alone.
    std::vector<std::string> stops(channels.log.begin(), firstUnload);
    EXPECT_EQ(stops, (std::vector<std::string>{"stop 0", "stop 1", "stop 2", "stop 100"}));
    for (int ch : {0, 1, 2, 100}) {
        EXPECT_FALSE(channels.loaded(ch)) << ch;
    }
    // A wave that another owner put on a free channel stays.
    ASSERT_TRUE(channels.load(50, dir.path().string() + "/snd/d0.wav"));
    // Three drive sounds and one motor sound map channels 0 to 2 and 100, so 50 belongs to no
    // group and a second unloading must pass it by.
    unloadSoundBank(ps);
    EXPECT_TRUE(channels.loaded(50));
}

} // namespace
} // namespace evo
