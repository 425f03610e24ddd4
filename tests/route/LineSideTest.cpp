/*
 * Checks how the line-side steps turn a train position into film speed, slope, tunnel, speed-limit
 * and sign displays and into sounds on simulated channels. The fixture tests fill lists of the
 * route, set a frame, run a step and compare what it left in ProgramState, on the window and on
 * the channels. The steps keep state between calls, so rows of a frame table run in order against
 * one ProgramState and later rows can depend on earlier ones. Two plain tables check the slope
 * text and the limit picture by themselves. The last test reads the same kinds of list from a
 * route file and lets the headless program drive through them.
 */
#include "route/LineSide.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "dynamics/Steps.h"
#include "platform/SoundChannels.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "shell/ScenarioFixture.h"
#include "sound/SoundBank.h"
#include "support/TestHost.h"
#include "support/TestWave.h"

namespace evo {
namespace {

// Colour that marks picture k of a test image list.
std::uint32_t marker(int k) {
    // The added 1 keeps picture 0 apart from plain opaque black: picture 0 is 0xFF000001, picture
    // 9 is 0xFF00000A. drawnPicture takes the same offset off again, so the two must change
    // together.
    return 0xFF000000u + static_cast<std::uint32_t>(k) + 1;
}

// Gives picture k the solid colour marker(k), at the size the list already has, so one pixel is
// enough to tell which picture was drawn.
void fillList(ImageList& list, int pictures) {
    for (int k = 0; k < pictures; ++k) {
        list.pictures.emplace_back(list.width, list.height, marker(k));
    }
}

// Which picture of the test lists is drawn on `pic` (nullopt when nothing is drawn).
std::optional<int> drawnPicture(const Picture& pic) {
    // No draws means a cleared board. That differs from picture 0, which is a real picture and
    // comes back as 0.
    if (pic.draws.empty()) {
        return std::nullopt;
    }
    // A step must replace the old drawing, not stack a new one on it. These checks are not fatal,
    // so the picture number is still returned after a failure.
    EXPECT_EQ(pic.draws.size(), 1u) << pic.name << " keeps older draws";
    EXPECT_EQ(pic.draws.back().x, 0);
    EXPECT_EQ(pic.draws.back().y, 0);
    // Undoes marker(): a first pixel of 0xFF00000A gives 10 - 1 = 9. A pixel of plain 0xFF000000
    // would give -1, which is no picture of the lists.
    return static_cast<int>(pic.draws.back().image.pixels.at(0) - 0xFF000000u) - 1;
}

// Appends after the entries already counted and raises count with each one; it neither clears the
// list nor checks the capacity N. T is deduced from the list alone, which is what lets callers
// pass a braced list of entries.
template <typename T, std::size_t N> void fill(FixedList<T, N>& list, std::vector<T> items) {
    for (const T& t : items) {
        list[list.count++] = t;
    }
}

// GoogleTest builds a new fixture for each test, so route lists, shown boards and started sounds
// do not leak from one test to the next. Only the wave file is shared by the suite.
class LineSideTest : public ::testing::Test {
protected:
    ProgramState ps;
    SimulatedChannels channels;

    void SetUp() override {
        ps.form1 = std::make_unique<Form1Model>();
        // The limit board needs pictures up to 24, for a limit of 120, hence 25 here. The sign
        // test counts on the other list being short: its picture 9 must lie beyond the 5 held.
        fillList(ps.form1->SignImageList, 25);
        fillList(ps.form1->OtherImageList, 5);
        ps.channels = &channels;
    }

    static void SetUpTestSuite() {
        // Ten silent seconds, 8-bit mono at 22000 Hz, where rate factors of 1/2^n are whole
        // frequencies.
        wave() = (std::filesystem::temp_directory_path() /
                  ("lineside-" + std::to_string(::getpid()) + ".wav"))
                     .string();
        testing::writeWav(wave(), 22000 * 10, 22000, 8);
    }
    // Runs once after the suite's last test, since each test that loads channels reads the same
    // file.
    static void TearDownTestSuite() { std::filesystem::remove(wave()); }
    // Static because the suite set-up and tear-down run without a fixture object. The process id
    // in the path keeps test processes running at the same time from overwriting or deleting each
    // other's wave.
    static std::string& wave() {
        static std::string path;
        return path;
    }

    // Puts the test wave on every channel (the channels act only on a playable wave).
    void loadAllChannels() {
        // A failed ASSERT returns from this helper only; the calling test goes on with the
        // remaining channels unloaded.
        for (int c = 0; c < SoundChannels::ChannelCount; ++c) {
            ASSERT_TRUE(channels.load(c, wave()));
        }
    }

    // Moves the train without running a step, so displays and sounds stay as they were until the
    // test calls one.
    void at(int frame) { ps.train.FrameIndex = frame; }
};

TEST_F(LineSideTest, FilmSpeedInterpolatesAlongStretchesAndIsKeptOutside) {
    // Each entry is start frame, end frame, speed at the start and speed at the end. Frame 130
    // lies 30/100 into the first stretch: 30 + 0.30 * 30 = 39. Frame 161 gives 48.3, shown as 48.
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
    // Frame 50 comes before any stretch, so the initial 0 remains. Frames 250 and 700 lie outside
    // the stretches and keep the 60 and 40 left by the rows before them, which makes the row order
    // matter.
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
    // Entries are start, end and gradient, with raw values in units of 1/10000. The list holds
    // both adjoining stretches and a real gap, from 300 to 400, because the board is cleared in
    // the gap but not at a shared end.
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
    // Picture 1 stands for uphill and 2 for downhill. Text and gradient follow a level stretch at
    // once while the picture does not, so frame 250 shows "0.0" beside the picture left from frame
    // 150.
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
    // One decimal is 1000 raw units, so ties end in 500: 1500 is 1.5 tenths and goes to 0.2, 2500
    // is 2.5 tenths and also goes to 0.2. -500 ties to zero and must lose its sign, while -501 is
    // just past the tie and gives -0.1.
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
    // Both end frames count as outside: 100 and 200 hide the panel, 101 and 199 show it. Frame 350
    // shows that a later entry is found too.
    const std::pair<int, bool> cases[] = {{100, false}, {101, true},  {199, true}, {200, false},
                                          {350, true},  {400, false}, {450, false}};
    for (const auto& [frame, visible] : cases) {
        at(frame);
        filmSpeedSlopeTunnelStep(ps);
        EXPECT_EQ(ps.form1->Panel2.visible, visible) << "frame " << frame;
    }
}

TEST_F(LineSideTest, LimitBoardWarnsThenShowsAndClearsAtTheStartFrame) {
    // Each entry is the limit, the frame the warning starts, the frame the limit starts and the
    // frame it ends. For the first, the warning runs between 100 and 200 and the limit between 200
    // and 300, with neither covering 200 itself.
    fill(ps.route.SpeedLimits,
         {
             {45, 100, 200, 300}, {47, 400, 500, 600}, // no multiple of 5: picture 0
         });
    struct Case {
        int frame;
        bool hiddenBefore; // the blink left the board hidden
        std::optional<int> picture;
        int warning;
        int warned; // the limit the warning is for
        int shown;
        bool visible;
    };
    // At frame 200 the picture goes but LimitWarning and WarnedLimit keep their values; they
    // return to 0 at 201, when ShownLimit takes over the 45. Limit 45 draws picture 45 / 5 = 9.
    // Limit 47 still draws something, picture 0, so it is not the same as a cleared board.
    const Case cases[] = {
        {50, false, std::nullopt, 0, 0, 0, true},
        {150, false, 9, 1, 45, 0, true},
        {200, false, std::nullopt, 1, 45, 0, true}, // neither stretch: cleared
        {201, true, 9, 0, 0, 45, true},             // back, and made visible again
        {299, false, 9, 0, 0, 45, true},
        {350, false, std::nullopt, 0, 0, 0, true},
        {450, false, 0, 1, 47, 0, true},
        {550, false, 0, 0, 0, 47, true},
    };
    for (const Case& c : cases) {
        if (c.hiddenBefore) {
            ps.form1->SpeedLimitImage.visible = false;
        }
        at(c.frame);
        speedLimitStep(ps);
        EXPECT_EQ(drawnPicture(ps.form1->SpeedLimitImage), c.picture) << "frame " << c.frame;
        EXPECT_EQ(ps.lineSide.LimitWarning, c.warning) << "frame " << c.frame;
        EXPECT_EQ(ps.lineSide.WarnedLimit, c.warned) << "frame " << c.frame;
        EXPECT_EQ(ps.lineSide.ShownLimit, c.shown) << "frame " << c.frame;
        EXPECT_EQ(ps.form1->SpeedLimitImage.visible, c.visible) << "frame " << c.frame;
    }
}

TEST(LimitPicture, MultiplesOfFiveFrom15To120) {
    // Inside the range the picture is limit / 5, so 15 gives 3 and 120 gives 24. Multiples of 5
    // outside it, such as 10 and 125, fall back to 0 just as 47 does.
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
    // A sign counts from its start frame up to, but not including, its end frame. SignShown blocks
    // a new drawing while it is 1, so frame 200 keeps picture 1 although the second sign has
    // begun. Frame 300 resets it, and going back to 250 then draws picture 2. At 400 the flag is
    // set even though nothing could be drawn.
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
    loadAllChannels();
    ps.trainFile.DriveSounds.count = 3; // route sound k on channel 3 + k
    // Each entry is sound number, start frame, end frame, reference speed and mode. The three
    // differ only in number and mode, so differences between their channels come from the mode.
    fill(ps.route.LineSounds, {
                                  {0, 100, 200, 80, 0},
                                  {1, 100, 200, 80, 1},
                                  {2, 100, 200, 80, 2},
                              });
    struct Expect {
        int channel;
        bool looped;
        int volumeNearStart; // at half the reference speed
        int frequencyInside; // Hz at a quarter of it (the wave's own rate is 22000)
        bool playingAfterEnd;
    };
    // Volume is 2000 * log10(speed / reference): 40 / 80 gives -602 and 20 / 80 gives -1204. The
    // rate uses the same factor, so 22000 Hz becomes 11000 and then 5500. Only mode 1 keeps
    // adjusting its rate inside the stretch; modes 0 and 2 stay at the 11000 set near the start.
    const Expect modes[] = {
        {3, false, 0, 11000, true}, // Mode 0 sets no volume at the start
        {4, true, -602, 5500, false},
        {5, true, -602, 11000, false},
    };

    ps.train.Speed = Fixed4::fromInt(40);
    at(98); // near the start, not yet inside
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        EXPECT_TRUE(channels.isPlaying(e.channel)) << "channel " << e.channel;
        EXPECT_EQ(channels.looping(e.channel), e.looped) << "channel " << e.channel;
        EXPECT_EQ(channels.frequency(e.channel), 11000) << "channel " << e.channel;
        EXPECT_EQ(channels.volume(e.channel), e.volumeNearStart) << "channel " << e.channel;
    }
    // Moves playback off position 0, so that a wrongly restarted sound can be told from one that
    // was left alone.
    channels.advance(1.0);

    ps.train.Speed = Fixed4::fromInt(20);
    at(150);
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        EXPECT_EQ(channels.frequency(e.channel), e.frequencyInside) << "channel " << e.channel;
        EXPECT_EQ(channels.volume(e.channel), -1204) << "channel " << e.channel;
    }

    // Two frames before the end the looped modes 1 and 2 are stopped, while the mode 0 sound is
    // left to play out.
    at(198);
    lineSideSoundStep(ps);
    at(102); // back near the start: a started sound does not start again
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        EXPECT_EQ(channels.isPlaying(e.channel), e.playingAfterEnd) << "channel " << e.channel;
        EXPECT_GT(channels.position(e.channel), 0.0) << "channel " << e.channel;
    }

    // Forgets which sounds were started. The train is still at frame 102, close enough to the
    // start, so the same step now plays them again from position 0.
    clearLineSoundStarted(ps);
    lineSideSoundStep(ps);
    for (const Expect& e : modes) {
        EXPECT_TRUE(channels.isPlaying(e.channel)) << "channel " << e.channel;
        EXPECT_EQ(channels.position(e.channel), 0.0) << "channel " << e.channel;
    }
}

TEST_F(LineSideTest, LineSoundVolumeSilentAtRestAndFixedForReferenceOne) {
    loadAllChannels();
    fill(ps.route.LineSounds, {
                                  {0, 100, 200, 80, 1},
                                  {1, 100, 200, 1, 1},
                                  {2, 100, 200, 0, 1}, // below 1: treated as fixed, no division
                              });
    // Odd values set beforehand show what the step touches: for a fixed sound it puts the rate
    // back to the recorded 22000 Hz but leaves the volume at -300.
    for (int c : {1, 2}) {
        channels.setVolume(c, -300);
        channels.setRate(c, 2.0L);
    }
    ps.train.Speed = Fixed4::fromInt(40);
    at(101); // near the start and inside
    lineSideSoundStep(ps);
    EXPECT_EQ(channels.volume(0), -602);
    for (int c : {1, 2}) {
        EXPECT_TRUE(channels.isPlaying(c)) << "channel " << c;
        EXPECT_EQ(channels.frequency(c), 22000) << "channel " << c;
        EXPECT_EQ(channels.volume(c), -300) << "channel " << c;
    }
    ps.train.Speed = Fixed4{};
    at(150);
    lineSideSoundStep(ps);
    // At speed 0 the logarithm has no finite value, so the volume goes to the silent end of the
    // scale, -10000.
    EXPECT_EQ(channels.volume(0), -10000);
    EXPECT_EQ(channels.frequency(0), 22000); // a factor of 0 restores the recorded rate
}

TEST_F(LineSideTest, LoopStartsAndStopsWithinFourFramesOfItsEnds) {
    loadAllChannels();
    fill(ps.route.LineSounds, {{0, 100, 200, 1, 1}});
    // The start window opens at 100 - 4 = 96 and the end window reaches 200 + 4 = 204. Frame 205
    // comes before 204 on purpose: a jump past the end window leaves the loop running, and
    // stepping back into the window stops it.
    const std::pair<int, bool> cases[] = {{95, false}, {96, true}, {205, true}, {204, false}};
    for (const auto& [frame, playing] : cases) {
        at(frame);
        lineSideSoundStep(ps);
        EXPECT_EQ(channels.isPlaying(0), playing) << "frame " << frame;
    }
}

TEST_F(LineSideTest, OnlyTheFirst101SoundsOnChannelsThatExistTakePart) {
    loadAllChannels();
    // With 20 drive sounds, route sound k plays on channel 20 + k. Number 107 reaches channel 127,
    // 108 would need 128, and -1 would fall on 19, a drive sound's channel.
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
    std::vector<int> playing;
    for (int c = 0; c < SoundChannels::ChannelCount; ++c) {
        if (channels.isPlaying(c)) {
            playing.push_back(c);
        }
    }
    // Sound numbers 0, 2 and 107 give these channels, in the ascending order of the scan. Channel
    // 21 must be missing, since its entry is at index 101, and so must 25, whose stretch is far
    // away.
    EXPECT_EQ(playing, (std::vector<int>{20, 22, 127}));
}

TEST_F(LineSideTest, StepsRunWithoutWindowOrChannels) {
    // Without a window or channels there is nothing to draw on or play, yet the steps must still
    // update the train and line-side values checked below.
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
    // One call of the slow timer has to reach the film speed, slope, limit and sign steps. Each
    // list gets a different result, with limit 60 giving picture 60 / 5 = 12, so boards that were
    // mixed up would show.
    Timer1Timer(ps);
    EXPECT_EQ(ps.train.FilmSpeed, 50);
    EXPECT_EQ(ps.form1->SlopeText.caption, "-4.0");
    EXPECT_EQ(drawnPicture(ps.form1->SlopeImage), 2);
    EXPECT_EQ(drawnPicture(ps.form1->SpeedLimitImage), 12);
    EXPECT_EQ(drawnPicture(ps.form1->OtherImage), 3);
}

// The line-side lists read from a route file and driven by the real steps under AutoRun,
// which holds the speed at the film speed: about one frame per tick from frame 100.
TEST(LineSideDrive, AutoRunThroughSlopesLimitAndSound) {
    testing::TempDir dir;
    testing::Scenario{}.write(dir.path());
    testing::writeText(dir.path() / "789_line.txt",
                       "[LineName]\r\nFixture Line\r\n[StartPos]\r\n100\r\n[FrameRate]\r\n30\r\n"
                       "[StartTime]\r\n972000\r\n[Pre_Time]\r\n10\r\n"
                       "[AnnounceSound]\r\nsound\\ann0.wav\r\n#\r\n"
                       "[Sound]\r\n0\r\n110\r\n1000\r\n30\r\n1\r\n#\r\n"
                       "[Station]\r\nAlpha\r\n0\r\n90\r\n110\r\n0\r\n0\r\n0\r\n0\r\n"
                       "Beta\r\n0\r\n1900\r\n1920\r\n0\r\n0\r\n0\r\n0\r\n#\r\n"
                       "[Slope]\r\n12.5\r\n90\r\n250\r\n0.0\r\n250\r\n600\r\n#\r\n"
                       "[SpeedLimit]\r\n45\r\n50\r\n150\r\n600\r\n#\r\n"
                       "[SpeedUnit]\r\n0\r\n2000\r\n30\r\n30\r\n#\r\n");
    // Declared before ps, so the host and channels it points to are destroyed after it.
    TestHost host;
    SimulatedChannels channels;
    ProgramState ps;
    ps.dataDir = dir.path().string();
    ps.train.TrainPrefix = "789";
    ps.host = &host;
    ps.channels = &channels;
    HeadlessRunner::Io io;
    io.terminated = [&host] { return host.terminated; };
    HeadlessRunner runner(ps, io);
    runner.open();
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    std::vector<ScriptCommand> script;
    std::string error;
    ASSERT_TRUE(parseScript("start\nvkey F1 shift\nrun 3s\n", nullptr, script, error)) << error;
    // The first failed command ends the test, since the frame checks below depend on the whole
    // script having run.
    for (const ScriptCommand& c : script) {
        ASSERT_TRUE(runner.execute(c));
    }
    const int sound = routeSoundChannel(ps, 0);
    // At 30 frames a second, three seconds from frame 100 end near 190. The bounds make sure the
    // train is past the limit's start at 150 and the sound's at 110, and still before the slope
    // changes at 250; otherwise the values below would mean nothing.
    ASSERT_GT(ps.train.FrameIndex, 160);
    ASSERT_LT(ps.train.FrameIndex, 250);
    EXPECT_EQ(ps.train.FilmSpeed, 30);
    EXPECT_EQ(ps.train.SlopeGradient, Fixed4::fromRaw(125000));
    EXPECT_EQ(ps.form1->SlopeText.caption, "12.5");
    EXPECT_EQ(ps.lineSide.ShownLimit, 45);
    EXPECT_TRUE(channels.isPlaying(sound));
    EXPECT_TRUE(channels.looping(sound));

    // Another three seconds bring the train to about frame 280: on the level stretch from 250 to
    // 600, and well before the loop's end at 1000, so the sound must still be playing.
    runner.runFor(3000);
    ASSERT_GT(ps.train.FrameIndex, 250);
    ASSERT_LT(ps.train.FrameIndex, 600);
    EXPECT_EQ(ps.train.SlopeGradient, Fixed4{});
    EXPECT_EQ(ps.form1->SlopeText.caption, "0.0");
    EXPECT_TRUE(channels.isPlaying(sound));
}

} // namespace
} // namespace evo
