#include "route/SignalCalling.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "route/Protection.h"
#include "sound/SoundBank.h"
#include "support/TestHost.h"
#include "support/TestWave.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

// Two drive sounds and one route sound: voice v plays on channel 3 + v.
constexpr int VoiceBase = 3;
constexpr int Voices = 14;

const char* const KankoNames[] = {
    "teishi", "chui", "gensoku", "sinko", "seigen", "shuppatsu", "jonai", "H", "S_C",
};

// A driving window of train "789" whose route has 14 voices loaded through the sound bank,
// and a data folder holding every exchange wave under sound/line/kanko.
class SignalCallingTest : public ::testing::Test {
protected:
    ProgramState ps;
    TestHost host;
    SimulatedChannels channels;
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("evo_calling_" + std::to_string(::getpid()));
        testing::writeWav(dir / "voice.wav", 22050); // one second
        for (const char* name : KankoNames) {
            for (const char* suffix : {"", "2", "3"}) {
                testing::writeWav(dir / "sound/line/kanko" / (std::string(name) + suffix + ".wav"),
                                  22050);
            }
        }
        ps.dataDir = dir.string();
        ps.host = &host;
        ps.channels = &channels;
        ps.form1 = std::make_unique<Form1Model>();
        ps.train.TrainPrefix = "789";
        ps.train.WaitingForStart = 0;

        ps.trainFile.DriveSounds.count = 2;
        ps.route.AnnounceSounds.count = 1;
        for (std::string& f : ps.route.KankoFiles) {
            f = "voice.wav";
        }
        ps.route.KankoList.count = Voices;
        const char* texts[Voices] = {"",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "A1",
                                     "B2",
                                     "A1",
                                     "\x93\x8c\x8b\x9e", // Tokyo in Shift-JIS
                                     "C3",
                                     "D4",
                                     "E5",
                                     "F6"};
        for (int j = 0; j < Voices; ++j) {
            ps.route.KankoList[j].Text = texts[j];
            ps.route.KankoList[j].File = j < 6 ? "" : "voice.wav";
        }
        loadSoundBank(ps);

        Form1Model& f = *ps.form1;
        f.hasStaf = true;
        f.StafImage.place = {640, 0, 100, 200};
        f.StafImageB.place = {640, 0, 120, 200};
        f.StafImageB.visible = false;
        ps.trainFile.Sound_DoorOpen = 13;
        ps.trainFile.Sound_DoorClose = 14;
    }

    void TearDown() override { fs::remove_all(dir); }

    std::set<int> playingVoices() const {
        std::set<int> out;
        for (int v = 0; v < Voices; ++v) {
            if (channels.isPlaying(VoiceBase + v)) {
                out.insert(v);
            }
        }
        return out;
    }

    // The file on voice v's channel, relative to the data folder ("voice.wav" when unchanged).
    std::string voiceFile(int v) const {
        const std::string p = channels.path(VoiceBase + v);
        return p.empty() ? "" : fs::path(p).lexically_relative(dir).generic_string();
    }

    void at(int frame, int code) {
        ps.train.FrameIndex = frame;
        ps.train.SignalCode = code;
        signalCallingStep(ps);
    }
    // The ATC territory check, then the calling step, as the slow step runs them.
    void slowStepAt(int frame, int code) {
        ps.train.FrameIndex = frame;
        ps.train.SignalCode = code;
        protectionDisplayStep(ps);
        signalCallingStep(ps);
    }
};

struct CallCase {
    const char* what;
    int code;
    std::string name; // shown in SignalLabel
    std::set<int> voices;
};

TEST_F(SignalCallingTest, EnterPlaysTheNameAndAspectVoices) {
    const CallCase cases[] = {
        {"no signal in view", 999, "A1", {}},
        {"stop", 0, "X", {0}},
        {"stop group, other code", 17, "X", {0}},
        {"YY", 18, "X", {1}},
        {"Y", 10, "X", {2}},
        {"YG", 11, "X", {3}},
        {"G", 21, "X", {4}},
        {"middle of a kind 0 signal", 1, "X", {5}},
        {"code of no group: the name alone", 22, "B2", {7}},
        {"every record of the name", 2, "A1", {4, 6, 8}},
        {"the name as shown (converted) matches", 0, "東京", {0, 9}},
        {"case sensitive", 2, "a1", {4}},
        {"empty name: the text-less first six too", 4, "", {0, 1, 2, 3, 4, 5}},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.what);
        channels.advance(5.0); // everything played out
        ps.train.SignalCode = c.code;
        ps.form1->SignalLabel.caption = c.name;
        signalCallingAction(ps);
        EXPECT_EQ(playingVoices(), c.voices);
    }
}

TEST_F(SignalCallingTest, EnterAgainRestartsAPlayingVoice) {
    ps.train.SignalCode = 0;
    ps.form1->SignalLabel.caption = "A1";
    signalCallingAction(ps);
    channels.advance(0.5);
    signalCallingAction(ps);
    EXPECT_DOUBLE_EQ(channels.position(VoiceBase + 0), 0.0);
    EXPECT_DOUBLE_EQ(channels.position(VoiceBase + 6), 0.0);
    EXPECT_TRUE(channels.isPlaying(VoiceBase + 6));
}

const std::vector<int> ExchangedVoices = {0, 2, 3, 4, 5, 6, 8, 11, 13};

// The exchanged voices' files, by the suffix of their names ("" or "2").
std::vector<std::string> kankoFiles(const std::string& suffix) {
    std::vector<std::string> out;
    for (const char* name : KankoNames) {
        out.push_back("sound/line/kanko/" + std::string(name) + suffix + ".wav");
    }
    return out;
}

TEST_F(SignalCallingTest, CardPointExchangesCardDoorsAndVoices) {
    Form1Model& f = *ps.form1;
    at(39430, 2); // on the point itself nothing happens
    at(39431, 4); // past it, but the signal does not show code 2
    EXPECT_FALSE(f.stafStateB);
    EXPECT_EQ(voiceFile(0), "voice.wav");

    ps.train.TimetableShown = 1;
    at(39431, 2);
    EXPECT_TRUE(f.stafStateB);
    EXPECT_FALSE(f.StafImage.visible);
    EXPECT_TRUE(f.StafImageB.visible);
    EXPECT_EQ(f.StafImage.place.left, 540);
    EXPECT_EQ(f.StafImageB.place.left, 520);
    EXPECT_EQ(ps.trainFile.Sound_DoorOpen, 26);
    EXPECT_EQ(ps.trainFile.Sound_DoorClose, 22);
    std::vector<std::string> files;
    for (int v : ExchangedVoices) {
        files.push_back(voiceFile(v));
    }
    EXPECT_EQ(files, kankoFiles("2"));
    for (int v : {1, 7, 9, 10, 12}) {
        EXPECT_EQ(voiceFile(v), "voice.wav") << "voice " << v;
    }

    // Once in state B the exchange is not repeated: a voice playing goes on.
    channels.play(VoiceBase + 0, false);
    channels.advance(0.25);
    at(45000, 2);
    EXPECT_TRUE(channels.isPlaying(VoiceBase + 0));
    EXPECT_DOUBLE_EQ(channels.position(VoiceBase + 0), 0.25);

    ps.train.TimetableShown = 0;
    at(39430, 2); // on the point: still B
    EXPECT_TRUE(f.stafStateB);
    at(39429, 0); // back before it, whatever the signal shows
    EXPECT_FALSE(f.stafStateB);
    EXPECT_TRUE(f.StafImage.visible);
    EXPECT_FALSE(f.StafImageB.visible);
    EXPECT_EQ(f.StafImage.place.left, 640);
    EXPECT_EQ(f.StafImageB.place.left, 640);
    EXPECT_EQ(ps.trainFile.Sound_DoorOpen, 13);
    EXPECT_EQ(ps.trainFile.Sound_DoorClose, 14);
    files.clear();
    for (int v : ExchangedVoices) {
        files.push_back(voiceFile(v));
    }
    EXPECT_EQ(files, kankoFiles(""));
}

TEST_F(SignalCallingTest, AtcVoicesOnEnteringTheAtcTerritory) {
    const auto atc = [&] { return std::vector{voiceFile(2), voiceFile(3), voiceFile(4)}; };
    const std::vector<std::string> atcFiles = {"sound/line/kanko/chui3.wav",
                                               "sound/line/kanko/gensoku3.wav",
                                               "sound/line/kanko/sinko3.wav"};
    ps.form1->OtherImages.assign(6, Picture{});
    // Already under ATC in the territory: no switch, so no voices change.
    ps.trainFile.ATS_Type = 2;
    slowStepAt(49001, 0);
    EXPECT_EQ(voiceFile(2), "voice.wav");

    ps.trainFile.ATS_Type = 0;
    slowStepAt(49000, 0); // on the boundary: not yet in the territory
    EXPECT_EQ(voiceFile(2), "voice.wav");
    slowStepAt(49001, 0);
    EXPECT_EQ(ps.trainFile.ATS_Type, 2);
    EXPECT_EQ(atc(), atcFiles);
    EXPECT_EQ(voiceFile(0), "voice.wav");

    // Leaving does not change them back; a card exchange does.
    slowStepAt(45000, 0);
    EXPECT_EQ(ps.trainFile.ATS_Type, 0);
    EXPECT_EQ(atc(), atcFiles);
    slowStepAt(45000, 2);
    EXPECT_EQ(voiceFile(2), "sound/line/kanko/chui2.wav");

    // Entering again loads them again.
    slowStepAt(52000, 2);
    EXPECT_EQ(atc(), atcFiles);
}

// A jump past both points in one step: the card's voices come last and stay.
TEST_F(SignalCallingTest, JumpPastBothPointsLeavesTheCardVoices) {
    ps.trainFile.ATS_Type = 0;
    slowStepAt(52000, 2);
    EXPECT_EQ(ps.trainFile.ATS_Type, 2);
    EXPECT_TRUE(ps.form1->stafStateB);
    EXPECT_EQ(voiceFile(4), "sound/line/kanko/sinko2.wav");
}

TEST_F(SignalCallingTest, OnlyTrain789ExchangesAndARouteWithoutCardStillDoes) {
    ps.train.TrainPrefix = "701";
    ps.trainFile.ATS_Type = 2;
    at(52000, 2);
    EXPECT_FALSE(ps.form1->stafStateB);
    EXPECT_EQ(voiceFile(0), "voice.wav");
    EXPECT_EQ(ps.trainFile.Sound_DoorOpen, 13);

    ps.train.TrainPrefix = "789";
    ps.form1->hasStaf = false;
    at(40000, 2);
    EXPECT_TRUE(ps.form1->stafStateB);
    EXPECT_EQ(ps.trainFile.Sound_DoorOpen, 26);
    EXPECT_EQ(voiceFile(13), "sound/line/kanko/S_C2.wav");
    EXPECT_FALSE(ps.form1->StafImageB.visible);
}

} // namespace
} // namespace evo
