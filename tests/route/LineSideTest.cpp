#include "route/LineSide.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "platform/SoundChannels.h"

namespace evo {
namespace {

// Colour that marks picture k of a test image list.
std::uint32_t marker(int k) {
    return 0xFF000000u + static_cast<std::uint32_t>(k) + 1;
}

void fillList(ImageList& list, int pictures) {
    for (int k = 0; k < pictures; ++k) {
        list.pictures.emplace_back(list.width, list.height, marker(k));
    }
}

// Which picture of the test lists is drawn on `pic` (nullopt when nothing is drawn).
std::optional<int> drawnPicture(const Picture& pic) {
    if (pic.draws.empty()) {
        return std::nullopt;
    }
    EXPECT_EQ(pic.draws.size(), 1u) << pic.name << " keeps older draws";
    EXPECT_EQ(pic.draws.back().x, 0);
    EXPECT_EQ(pic.draws.back().y, 0);
    return static_cast<int>(pic.draws.back().image.pixels.at(0) - 0xFF000000u) - 1;
}

template <typename T, std::size_t N> void fill(FixedList<T, N>& list, std::vector<T> items) {
    for (const T& t : items) {
        list[list.count++] = t;
    }
}

// Records the channel operations; volumes and rates follow the channels' rules.
class RecordingChannels : public SoundChannels {
public:
    struct Channel {
        int plays = 0;
        bool looped = false;
        bool playing = false;
        int stops = 0;
        int volume = 0;
        long double rate = 1;
    };
    std::map<int, Channel> ch;

    bool load(int, const std::string&) override { return true; }
    bool share(int, int) override { return true; }
    void unload(int) override {}
    bool loaded(int) const override { return true; }
    void play(int c, bool looped) override {
        ch[c].plays += 1;
        ch[c].looped = looped;
        ch[c].playing = true;
    }
    void stop(int c) override {
        ch[c].stops += 1;
        ch[c].playing = false;
    }
    bool isPlaying(int c) const override { return ch.count(c) != 0 && ch.at(c).playing; }
    void setVolume(int c, int v) override {
        if (v >= -10000 && v <= 0) {
            ch[c].volume = v;
        }
    }
    int volume(int c) const override { return ch.count(c) != 0 ? ch.at(c).volume : 0; }
    void setRate(int c, long double f) override {
        if (f == 0) {
            ch[c].rate = 1;
        } else if (f > 0) {
            ch[c].rate = f;
        }
    }
    long double rate(int c) const override { return ch.count(c) != 0 ? ch.at(c).rate : 1; }
    void setOutputFormat(int, int, int) override {}
};

class LineSideTest : public ::testing::Test {
protected:
    ProgramState ps;
    RecordingChannels channels;

    void SetUp() override {
        ps.form1 = std::make_unique<Form1Model>();
        fillList(ps.form1->SignImageList, 25);
        fillList(ps.form1->OtherImageList, 5);
        ps.channels = &channels;
    }

    void at(int frame) { ps.train.FrameIndex = frame; }
};

TEST_F(LineSideTest, FilmSpeedInterpolatesAlongStretchesAndIsKeptOutside) {
    fill(ps.route.SpeedUnits, {
                                  {100, 200, 30, 60},
                                  {150, 160, 90, 90}, // overlaps the first: the later wins
                                  {300, 304, 30, 31},
                                  {500, 500, 70, 80}, // a single frame: no division by zero
                                  {600, 602, 41, 40},
                              });
    struct Case {
        int frame;
        int film;
    };
    const Case cases[] = {
        {50, 0},   {100, 30}, {130, 39}, {155, 90},
        {161, 48}, {200, 60}, {250, 60}, {302, 30}, // 30.5 to even
        {500, 70}, {601, 40},                       // 40.5 to even
        {700, 40},
    };
    for (const Case& c : cases) {
        at(c.frame);
        filmSpeedSlopeTunnelStep(ps);
        EXPECT_EQ(ps.train.FilmSpeed, c.film) << "frame " << c.frame;
    }
}

TEST_F(LineSideTest, SlopeBoardChangesWithTheGradientAndClearsOnlyInAGap) {
    fill(ps.route.Slopes, {
                              {100, 200, Fixed4::fromRaw(125000)}, // 12.5 uphill
                              {200, 300, Fixed4{}},                // adjoining level stretch
                              {400, 500, Fixed4::fromRaw(-30000)}, // after a gap, downhill
                              {500, 600, Fixed4::fromRaw(50000)},  // adjoining uphill
                          });
    struct Case {
        int frame;
        std::optional<int> picture;
        const char* text;
        std::int64_t gradientRaw;
    };
    const Case cases[] = {
        {50, std::nullopt, "", 0},
        {150, 1, "12.5", 125000},
        {200, 1, "12.5", 125000}, // on the shared end frame neither stretch applies
        {250, 1, "0.0", 0},       // level: the uphill picture stays
        {350, std::nullopt, "", 0},
        {450, 2, "-3.0", -30000},
        {550, 1, "5.0", 50000},
        {700, 1, "5.0", 50000}, // no entry follows the last, so no gap clears it
    };
    for (const Case& c : cases) {
        at(c.frame);
        filmSpeedSlopeTunnelStep(ps);
        EXPECT_EQ(drawnPicture(ps.form1->SlopeImage), c.picture) << "frame " << c.frame;
        EXPECT_EQ(ps.form1->SlopeText.caption, c.text) << "frame " << c.frame;
        EXPECT_EQ(ps.train.SlopeGradient.raw, c.gradientRaw) << "frame " << c.frame;
    }
}

TEST(SlopeText, OneDecimalHalvesToEvenAndNoNegativeZero) {
    struct Case {
        std::int64_t raw;
        const char* text;
    };
    const Case cases[] = {
        {125000, "12.5"}, {-30000, "-3.0"},     {0, "0.0"},    {-400, "0.0"},    {-500, "0.0"},
        {-501, "-0.1"},   {500, "0.0"},         {1500, "0.2"}, {2500, "0.2"},    {3500, "0.4"},
        {-2500, "-0.2"},  {12345000, "1234.5"}, {999, "0.1"},  {-12345, "-1.2"}, {-995000, "-99.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slopeText(Fixed4::fromRaw(c.raw)), c.text) << "raw " << c.raw;
    }
}

TEST_F(LineSideTest, Panel2ShowsOnlyStrictlyInsideATunnel) {
    fill(ps.route.Tunnels, {{100, 200}, {300, 400}});
    ps.form1->Panel2.visible = false;
    const std::pair<int, bool> cases[] = {{100, false}, {101, true},  {199, true}, {200, false},
                                          {350, true},  {400, false}, {450, false}};
    for (const auto& [frame, visible] : cases) {
        at(frame);
        filmSpeedSlopeTunnelStep(ps);
        EXPECT_EQ(ps.form1->Panel2.visible, visible) << "frame " << frame;
    }
}

TEST_F(LineSideTest, LimitBoardWarnsThenShowsAndClearsAtTheStartFrame) {
    fill(ps.route.SpeedLimits,
         {
             {45, 100, 200, 300}, {47, 400, 500, 600}, // no multiple of 5: picture 0
         });
    struct Case {
        int frame;
        bool hiddenBefore; // the blink left the board hidden
        std::optional<int> picture;
        int warning;
        int shown;
        bool visible;
    };
    const Case cases[] = {
        {50, false, std::nullopt, 0, 0, true},
        {150, false, 9, 1, 0, true},
        {200, false, std::nullopt, 1, 0, true}, // neither stretch: cleared
        {201, true, 9, 0, 45, true},            // back, and made visible again
        {299, false, 9, 0, 45, true},
        {350, false, std::nullopt, 0, 0, true},
        {450, false, 0, 1, 0, true},
        {550, false, 0, 0, 47, true},
    };
    for (const Case& c : cases) {
        if (c.hiddenBefore) {
            ps.form1->SpeedLimitImage.visible = false;
        }
        at(c.frame);
        speedLimitStep(ps);
        EXPECT_EQ(drawnPicture(ps.form1->SpeedLimitImage), c.picture) << "frame " << c.frame;
        EXPECT_EQ(ps.lineSide.LimitWarning, c.warning) << "frame " << c.frame;
        EXPECT_EQ(ps.lineSide.ShownLimit, c.shown) << "frame " << c.frame;
        EXPECT_EQ(ps.form1->SpeedLimitImage.visible, c.visible) << "frame " << c.frame;
    }
}

TEST(LimitPicture, MultiplesOfFiveFrom15To120) {
    const std::pair<int, int> cases[] = {{15, 3},  {20, 4}, {60, 12}, {120, 24}, {10, 0},
                                         {125, 0}, {47, 0}, {0, 0},   {-15, 0}};
    for (const auto& [limit, picture] : cases) {
        EXPECT_EQ(limitPicture(limit), picture) << "limit " << limit;
    }
}

TEST_F(LineSideTest, AdjoiningSignsKeepTheFirstPictureUntilAStepWithoutSign) {
    fill(ps.route.Signs, {{100, 200, 1}, {200, 300, 2}, {400, 500, 9}});
    struct Case {
        int frame;
        std::optional<int> picture;
        int shown;
    };
    const Case cases[] = {
        {99, std::nullopt, 0},
        {100, 1, 1},
        {200, 1, 1},
        {299, 1, 1},
        {300, std::nullopt, 0},
        {250, 2, 1}, // the second is drawn only after a step with none
        {350, std::nullopt, 0},
        {400, std::nullopt, 1}, // a picture the list does not hold draws nothing
        {500, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        at(c.frame);
        signStep(ps);
        EXPECT_EQ(drawnPicture(ps.form1->OtherImage), c.picture) << "frame " << c.frame;
        EXPECT_EQ(ps.lineSide.SignShown, c.shown) << "frame " << c.frame;
    }
}

TEST_F(LineSideTest, LineSoundsFollowSpeedByMode) {
    ps.trainFile.DriveSounds.count = 3; // route sound k on channel 3 + k
    fill(ps.route.LineSounds, {
                                  {0, 100, 200, 80, 0},
                                  {1, 100, 200, 80, 1},
                                  {2, 100, 200, 80, 2},
                              });
    struct Expect {
        int channel;
        bool looped;
        int volumeNearStart;    // at half the reference speed
        long double rateInside; // at a quarter of it
        bool playingAtEnd;
    };
    const Expect modes[] = {
        {3, false, 0, 0.5L, true}, // Mode 0 sets no volume at the start
        {4, true, -602, 0.25L, false},
        {5, true, -602, 0.5L, false},
    };

    ps.train.Speed = Fixed4::fromInt(40);
    at(98); // near the start, not yet inside
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        const auto& c = channels.ch[e.channel];
        EXPECT_EQ(c.plays, 1) << "channel " << e.channel;
        EXPECT_EQ(c.looped, e.looped) << "channel " << e.channel;
        EXPECT_EQ(c.rate, 0.5L) << "channel " << e.channel;
        EXPECT_EQ(c.volume, e.volumeNearStart) << "channel " << e.channel;
    }

    ps.train.Speed = Fixed4::fromInt(20);
    at(150);
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        const auto& c = channels.ch[e.channel];
        EXPECT_EQ(c.rate, e.rateInside) << "channel " << e.channel;
        EXPECT_EQ(c.volume, -1204) << "channel " << e.channel;
    }

    at(198);
    lineSideSoundStep(ps);
    at(102); // back near the start: a started sound does not start again
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        EXPECT_EQ(channels.ch[e.channel].playing, e.playingAtEnd) << "channel " << e.channel;
        EXPECT_EQ(channels.ch[e.channel].plays, 1) << "channel " << e.channel;
    }

    clearLineSoundStarted(ps);
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        EXPECT_EQ(channels.ch[e.channel].plays, 2) << "channel " << e.channel;
    }
}

TEST_F(LineSideTest, LineSoundVolumeSilentAtRestAndFixedForReferenceOne) {
    fill(ps.route.LineSounds, {
                                  {0, 100, 200, 80, 1},
                                  {1, 100, 200, 1, 1},
                                  {2, 100, 200, 0, 1}, // below 1: treated as fixed, no division
                              });
    channels.ch[1].volume = -300;
    channels.ch[2].volume = -300;
    ps.train.Speed = Fixed4::fromInt(40);
    at(101); // near the start and inside
    lineSideSoundStep(ps);
    EXPECT_EQ(channels.ch[0].volume, -602);
    for (int c : {1, 2}) {
        EXPECT_EQ(channels.ch[c].rate, 1.0L) << "channel " << c;
        EXPECT_EQ(channels.ch[c].volume, -300) << "channel " << c;
        EXPECT_EQ(channels.ch[c].plays, 1) << "channel " << c;
    }
    ps.train.Speed = Fixed4{};
    at(150);
    lineSideSoundStep(ps);
    EXPECT_EQ(channels.ch[0].volume, -10000);
    EXPECT_EQ(channels.ch[0].rate, 1.0L); // a factor of 0 restores the recorded rate
}

TEST_F(LineSideTest, LoopStartsAndStopsWithinFourFramesOfItsEnds) {
    fill(ps.route.LineSounds, {{0, 100, 200, 1, 1}});
    struct Case {
        int frame;
        int plays;
        bool playing;
    };
    const Case cases[] = {{95, 0, false}, {96, 1, true}, {205, 1, true}, {204, 1, false}};
    for (const Case& c : cases) {
        at(c.frame);
        lineSideSoundStep(ps);
        EXPECT_EQ(channels.ch[0].plays, c.plays) << "frame " << c.frame;
        EXPECT_EQ(channels.ch[0].playing, c.playing) << "frame " << c.frame;
    }
}

TEST_F(LineSideTest, OnlyTheFirst101SoundsOnChannelsThatExistTakePart) {
    ps.trainFile.DriveSounds.count = 20;
    std::vector<SoundData> sounds(103, SoundData{5, 10000, 10100, 1, 0}); // far away
    sounds[0] = {0, 100, 200, 1, 0};
    sounds[1] = {107, 100, 200, 1, 0}; // channel 127, the last
    sounds[2] = {108, 100, 200, 1, 0}; // channel 128 does not exist
    sounds[3] = {-1, 100, 200, 1, 0};  // would land on a drive sound
    sounds[100] = {2, 100, 200, 1, 0}; // the 101st entry takes part
    sounds[101] = {1, 100, 200, 1, 0}; // the 102nd does not
    fill(ps.route.LineSounds, sounds);
    at(100);
    lineSideSoundStep(ps);
    EXPECT_EQ(channels.ch[20].plays, 1);
    EXPECT_EQ(channels.ch[22].plays, 1);
    EXPECT_EQ(channels.ch[127].plays, 1);
    EXPECT_EQ(channels.ch.count(128), 0u);
    EXPECT_EQ(channels.ch.count(19), 0u);
    EXPECT_EQ(channels.ch.count(21), 0u);
}

TEST_F(LineSideTest, StepsRunWithoutWindowOrChannels) {
    ps.form1.reset();
    ps.channels = nullptr;
    fill(ps.route.SpeedUnits, {{100, 200, 50, 50}});
    fill(ps.route.Slopes, {{100, 200, Fixed4::fromInt(3)}});
    fill(ps.route.Tunnels, {{100, 200}});
    fill(ps.route.SpeedLimits, {{60, 50, 100, 200}});
    fill(ps.route.Signs, {{100, 200, 0}});
    fill(ps.route.LineSounds, {{0, 100, 200, 80, 1}});
    at(150);
    lineSideSoundStep(ps);
    filmSpeedSlopeTunnelStep(ps);
    speedLimitStep(ps);
    signStep(ps);
    EXPECT_EQ(ps.train.FilmSpeed, 50);
    EXPECT_EQ(ps.train.SlopeGradient, Fixed4::fromInt(3));
    EXPECT_EQ(ps.lineSide.ShownLimit, 60);
    EXPECT_EQ(ps.lineSide.SignShown, 1);
}

TEST_F(LineSideTest, SlowStepSetsBoardsFromThePosition) {
    fill(ps.route.SpeedUnits, {{100, 200, 50, 50}});
    fill(ps.route.Slopes, {{100, 200, Fixed4::fromInt(-4)}});
    fill(ps.route.SpeedLimits, {{60, 50, 100, 200}});
    fill(ps.route.Signs, {{100, 200, 3}});
    at(150);
    Timer1Timer(ps);
    EXPECT_EQ(ps.train.FilmSpeed, 50);
    EXPECT_EQ(ps.form1->SlopeText.caption, "-4.0");
    EXPECT_EQ(drawnPicture(ps.form1->SlopeImage), 2);
    EXPECT_EQ(drawnPicture(ps.form1->SpeedLimitImage), 12);
    EXPECT_EQ(drawnPicture(ps.form1->OtherImage), 3);
}

} // namespace
} // namespace evo
