#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "route/Signals.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

namespace evo {

// A fresh program with a driving window, 22 marked signal pictures, the cab lamps as the cab
// builds them, and a wave on the alarm, confirmation and ATC channels.
class SignalFixture : public ::testing::Test {
protected:
    static constexpr int Ats1 = 1;
    static constexpr int Ats2 = 2;
    static constexpr int Atc = 3;

    std::optional<ProgramState> state{std::in_place};
    ProgramState& ps = *state;
    TestHost host;
    SimulatedChannels channels;
    testing::TempDir dir;

    void SetUp() override { configure(); }

    // A fresh program and window, for each case of a table.
    void fresh() {
        state.emplace();
        configure();
    }

    void configure() {
        ps.host = &host;
        ps.channels = &channels;
        ps.dataDir = dir.path().string();
        ps.form1 = std::make_unique<Form1Model>();
        Form1Model& f = *ps.form1;
        for (int k = 0; k < 22; ++k) {
            f.SignalImageList.pictures.emplace_back(50, 100, marker(k));
        }
        for (int k = 0; k < 12; ++k) {
            f.NotchImageList.pictures.emplace_back(16, 16, marker(k));
        }
        for (int l = Lamp_Ats; l <= Lamp_R; ++l) {
            f.Lamps[static_cast<std::size_t>(l)].visible = false;
        }
        testing::writeWav(dir.path() / "beep.wav", 22050);
        for (int ch : {Ats1, Ats2, Atc}) {
            ASSERT_TRUE(channels.load(ch, (dir.path() / "beep.wav").string()));
        }
        ps.trainFile.Sound_Ats1 = Ats1;
        ps.trainFile.Sound_Ats2 = Ats2;
        ps.trainFile.Sound_Atc = Atc;
        ps.trainFile.Brake = 8;
        ps.trainFile.ATS_Time = 2;
        ps.route.Speed_YY = 25;
        ps.route.Speed_Y = 45;
        ps.route.Speed_YG = 65;
        ps.route.Speed_G = 100;
        ps.train.BrakeNotch = 0;
        ps.train.PrecedingTrainFrame = 1000000; // beyond every signal: all clear
    }

    static std::uint32_t marker(int k) { return 0xFF000000u + static_cast<std::uint32_t>(k) + 1; }

    // Appends a signal; Control 2 shows `fixed` always.
    SignalData& addSignal(int visibleFrom, int position, int kind = 1, int control = 0,
                          int fixed = AspectG, std::string name = "S") {
        SignalData& s = ps.route.Signals[ps.route.Signals.count++];
        s = SignalData{control, std::move(name), kind, visibleFrom, position, fixed, 0, 0};
        return s;
    }

    // The signal passes of one slow step.
    void step() {
        signalFirstPassStep(ps);
        signalStep(ps);
    }
    void stepAt(int frame) {
        ps.train.FrameIndex = frame;
        step();
    }
    void speed(long double kmh) { ps.train.Speed = Fixed4::fromLD(kmh); }

    // The picture of SignalImageList drawn on SignalImage (nullopt when it is blank).
    std::optional<int> boardPicture() const {
        const Picture& p = ps.form1->SignalImage;
        if (p.draws.empty()) {
            return std::nullopt;
        }
        EXPECT_EQ(p.draws.size(), 1u) << "older draws kept";
        return static_cast<int>(p.draws.back().image.pixels.at(0) - 0xFF000000u) - 1;
    }
    std::optional<int> notchPicture() const {
        const Picture& p = ps.form1->Lamp_B;
        if (p.draws.empty()) {
            return std::nullopt;
        }
        return static_cast<int>(p.draws.back().image.pixels.at(0) - 0xFF000000u) - 1;
    }

    bool lit(int lamp) const { return ps.form1->Lamps[static_cast<std::size_t>(lamp)].visible; }
    // The lamps from Lamp_Ats to Lamp_R that are lit.
    std::vector<int> litLamps() const {
        std::vector<int> out;
        for (int l = Lamp_Ats; l <= Lamp_R; ++l) {
            if (lit(l)) {
                out.push_back(l);
            }
        }
        return out;
    }
};

} // namespace evo
