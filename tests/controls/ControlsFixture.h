#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "support/TestHost.h"
#include "support/TestWave.h"

namespace evo::test {

// Channels of the train's sounds in the fixture.
enum FixtureSound {
    ChBr1 = 1,
    ChBr2,
    ChEB,
    ChHorn,
    ChHorn2,
    ChEBring,
    ChAts1,
    ChAts2,
    ChDoorOpen,
    ChDoorClose,
};

// Picture k of the notch list is filled with colour k + 1, so a draw names its index.
inline Image notchPicture(int k) {
    return Image(16, 16, 0xFF000000u | static_cast<std::uint32_t>(k + 1));
}

// A fresh program with a driving window, a test host and simulated channels holding a
// one-second wave on every train sound; the train is the one-handle [Power] 4, [Brake] 8
// electro-pneumatic train with hold, standing in EB after Start.
class ControlsFixture : public ::testing::Test {
protected:
    ProgramState ps;
    TestHost host;
    SimulatedChannels channels;

    std::string wavePath;

    void TearDown() override { std::filesystem::remove(wavePath); }

    void SetUp() override {
        ps.form1 = std::make_unique<Form1Model>();
        ps.host = &host;
        ps.channels = &channels;
        // One file per process: test cases run in parallel processes.
        const std::string wave = (std::filesystem::temp_directory_path() /
                                  ("evo_controls_1s_" + std::to_string(::getpid()) + ".wav"))
                                     .string();
        testing::writeWav(wave, 22050); // one second
        wavePath = wave;
        for (int ch = ChBr1; ch <= ChDoorClose; ++ch) {
            ASSERT_TRUE(channels.load(ch, wave));
        }
        TrainFile& tf = ps.trainFile;
        tf.Sound_br1 = ChBr1;
        tf.Sound_br2 = ChBr2;
        tf.Sound_EB = ChEB;
        tf.Sound_Horn = ChHorn;
        tf.Sound_Horn2 = ChHorn2;
        tf.Sound_EBring = ChEBring;
        tf.Sound_Ats1 = ChAts1;
        tf.Sound_Ats2 = ChAts2;
        tf.Sound_DoorOpen = ChDoorOpen;
        tf.Sound_DoorClose = ChDoorClose;

        ScreenStrings& s = ps.strings;
        s.ForwardText = "FWD";
        s.NeutralText = "NEU";
        s.ReverseText = "REV";
        s.Neut2Text = "N2";
        s.NeutText = "N";
        s.HoldText = "LAP";
        s.ApplyText = "APL";
        s.Hold2Text = "HLD";
        s.EBText = "EB";

        setTrain(0, 1, 4, 8, 1);
        ps.train.Reverser = 1;
        ps.train.WaitingForStart = 0;
    }

    // Sets the handle settings, the notch list of the matching size and the handle in EB.
    void setTrain(int handle, int brakeType, int power, int brake, int hold) {
        TrainFile& tf = ps.trainFile;
        tf.Handle = handle;
        tf.BrakeType = brakeType;
        tf.Power = power;
        tf.Brake = brake;
        tf.Hold = hold;
        fillNotchList(power + brake + 3 + hold);
        ps.train.PowerNotch = 0;
        ps.train.BrakeNotch = -brake;
        ps.train.HoldPosition = 0;
    }

    void fillNotchList(int count) {
        auto& list = ps.form1->NotchImageList.pictures;
        list.clear();
        for (int k = 0; k < count; ++k) {
            list.push_back(notchPicture(k));
        }
    }

    // The notch list indices drawn on a picture since its last clear, in drawing order.
    static std::vector<int> drawn(const Picture& p) {
        std::vector<int> out;
        for (const PictureDraw& d : p.draws) {
            out.push_back(static_cast<int>(d.image.at(0, 0) & 0xFFFFFFu) - 1);
        }
        return out;
    }

    void keys(const std::string& s) {
        for (char c : s) {
            AsciiDown(ps, c);
        }
    }

    void clearFlags() {
        ps.train.PowerChanged = 0;
        ps.train.BrakeChanged = 0;
    }

    // Plays every sound once through and leaves all channels stopped.
    void silence() { channels.advance(5.0); }

    bool playing(int ch) const { return channels.isPlaying(ch); }

    // The handle position as the brake label's short form, for walks.
    std::string position() const {
        const TrainState& t = ps.train;
        if (t.HoldPosition == 1) {
            return "H";
        }
        if (t.PowerNotch > 0) {
            return "P" + std::to_string(t.PowerNotch);
        }
        if (t.BrakeNotch == 0) {
            return "N";
        }
        if (t.BrakeNotch == -ps.trainFile.Brake) {
            return "EB";
        }
        return "B" + std::to_string(-t.BrakeNotch);
    }
};

} // namespace evo::test
