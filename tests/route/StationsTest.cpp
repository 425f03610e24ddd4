/*
 * Checks the station work of a driving simulator: automatic doors, station label and stop mark,
 * announcements and departure, remaining distance, stop gauge, stop sound and the jump to a
 * station. A test sets clock, frame and speed by hand in one ProgramState and calls a single step,
 * or lets the simulated timers and sounds run on together. That state lives through a whole test,
 * so tables of cases either reset what the last row left behind or build on it in order. Clock
 * values are ticks, 30 to a second; distances are centimetres. The last test takes the same jump
 * through the headless runner with real data files.
 */
#include "route/Stations.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "dynamics/Steps.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

namespace evo {
namespace {

// Shift-JIS texts: 停車 (stop), 通過 (pass), 各停 (stop without automatic doors).
const std::string StopSjis = "\x92\xe2\x8e\xd4";
const std::string PassSjis = "\x92\xca\x89\xdf";
const std::string Stop2Sjis = "\x8a\x65\x92\xe2";

// The channel map of the fixture: four drive sounds, two route sounds, six voices.
constexpr int DoorOpenCh = 1;
constexpr int DoorCloseCh = 2;
constexpr int StopCh = 3;
constexpr int Announce0Ch = 4; // route sound 0
// Follows from the counts set in SetUp: drive sounds take 0 to 3, route sounds 4 and 5, so the
// voices run from 6 to 11. A changed count shifts these numbers.
constexpr int VoiceCh = 6;
// Lies outside the mapped block of 0 to 11, so the jump test can show that a motor sound plays on.
constexpr int MotorCh = 100;
constexpr int EmergencyNotch = 8;

// gtest builds a fresh fixture for each test, so nothing carries over between tests, only between
// the rows inside one.
class StationsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    TestHost host;
    SimulatedChannels channels;
    // Declared last so that it is destroyed first: it holds plain pointers to host and channels,
    // which must outlive it.
    ProgramState ps;

    void SetUp() override {
        ps.host = &host;
        ps.channels = &channels;
        ps.form1 = std::make_unique<Form1Model>();
        // An unusual pixel value, so that a test can recognise this very picture when it turns up
        // as the stop mark.
        ps.form1->SignImageList.pictures.emplace_back(50, 50, 0xFF123456u);

        // Given as Shift-JIS bytes, while the expected labels are ordinary literals of this
        // source; the label tests therefore also cover the conversion on the way to the caption.
        ps.strings.StopText = StopSjis;
        ps.strings.PassText = PassSjis;
        ps.strings.Stop2Text = Stop2Sjis;

        TrainFile& tf = ps.trainFile;
        tf.DriveSounds.count = 4;
        tf.Sound_DoorOpen = DoorOpenCh;
        tf.Sound_DoorClose = DoorCloseCh;
        tf.Stop = StopCh;
        tf.Sound_EBring = 0;
        tf.Brake = EmergencyNotch;
        ps.route.AnnounceSounds.count = 2;
        ps.route.KankoList.count = 6;
        ps.route.FrameRate = 30;

        // The lengths matter to the tests: door sounds of 1 s end within run(1.2), a 2 s
        // announcement outlasts a departure due 1 s after it, and the 5 s stop sound is shorter
        // than the 6 s run that proves it loops.
        wave(DoorOpenCh, 1.0);
        wave(DoorCloseCh, 1.0);
        wave(StopCh, 5.0);
        wave(Announce0Ch, 2.0);
        wave(Announce0Ch + 1, 2.0);
        wave(VoiceCh, 5.0);
        wave(MotorCh, 5.0);

        TrainState& t = ps.train;
        t.WaitingForStart = 0;
        t.FilmSpeed = 60;
        t.Reverser = 1;
        // Brake positions are stored as negative notches, so emergency is -8. The jump tests
        // expect the handle back at this same value.
        t.BrakeNotch = -EmergencyNotch;
        t.EffBrakeNotch = -EmergencyNotch;
    }

    // The length becomes a sample count at 22050 per second: 2.0 s gives 44100. A failed load
    // leaves only this helper, so SetUp carries on with the other channels, but gtest then skips
    // the test body.
    void wave(int ch, double seconds) {
        const auto file = dir.path() / ("ch" + std::to_string(ch) + ".wav");
        testing::writeWav(file, static_cast<int>(seconds * 22050));
        ASSERT_TRUE(channels.load(ch, file.string()));
    }

    // Appends behind the last entry; a test that sets the list's count to 0 starts over, and the
    // next call overwrites entry 0. The default times of 0 make announcement and departure due
    // from the start, so tests that want neither pass a far-off time.
    void station(const std::string& name, int stopType, int start, int end, int soundNo = 0,
                 int announce = 0, int depart = 0, int nextStop = 0) {
        auto& list = ps.route.Stations;
        list[list.count++] =
            StationData{name, stopType, start, end, soundNo, announce, depart, nextStop};
    }

    // One slow step; the sounds move on by its 0.1 s. The clock and position are set by hand.
    void slowStep() {
        // The step comes before the sounds move, so a sound that ends during the advance is
        // noticed by the next slow step, not by this one.
        Timer1Timer(ps);
        channels.advance(0.1);
    }

    // Both steps as the timers run them: three ticks, then a slow step, per 0.1 s.
    void run(double seconds) {
        // The added half keeps a product just below a whole number from losing a step to the cut.
        // run(1.2) makes 12 slow steps and 36 ticks.
        for (int k = 0; k < static_cast<int>(seconds * 10 + 0.5); ++k) {
            for (int tick = 0; tick < 3; ++tick) {
                // The ticks go first, so the slow step sees a clock that is already three ticks
                // further on.
                MMTimer1Timer(ps);
            }
            slowStep();
        }
    }

    std::string label4() const { return ps.form1->Label4.caption; }
    // The mark is a drawing on the stop picture, so an empty draw list means that it is not shown.
    bool stopMarkShown() const { return !ps.form1->stop.draws.empty(); }
};

TEST_F(StationsTest, AutomaticDoorsOpenOnlyAtRestInsideTheWindowOfAStopType0Station) {
    struct Case {
        int stopType;
        int frame;
        double speed;
        bool doorsOpen;
        bool inWindow;
    };
    // Both window ends belong to the window: 100 and 200 count, 99 and 201 do not. 0.4 km/h still
    // passes as standing, 3 km/h does not. Stop type 2 gets label and mark but no automatic doors;
    // stop type 1 gets none of the three.
    const Case cases[] = {
        {0, 99, 0, false, false}, {0, 100, 0, true, true},   {0, 150, 0, true, true},
        {0, 200, 0, true, true},  {0, 201, 0, false, false}, {0, 150, 0.4, true, true},
        {0, 150, 3, false, true}, {2, 150, 0, false, true},  {1, 150, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stop type " + std::to_string(c.stopType) + " at frame " +
                     std::to_string(c.frame) + ", " + std::to_string(c.speed) + " km/h");
        ps.route.Stations.count = 0;
        station("Alpha", c.stopType, 100, 200, 0, 100000, 100000);
        clearStationFlags(ps);
        ps.form1->stop.clear();
        // With a single station there is no stretch between two stations, so a step outside the
        // window has to leave this caption alone.
        ps.form1->Label4.caption = "Train Position";
        ps.train.DoorsOpen = 0;
        ps.train.DoorCommandOpen = 0;
        ps.train.FrameIndex = c.frame;
        // Fixed4 counts in ten-thousandths: 0.4 km/h is the raw value 4000.
        ps.train.Speed = Fixed4::fromRaw(static_cast<std::int64_t>(c.speed * 10000));

        stationStep(ps);

        EXPECT_EQ(ps.train.DoorsOpen == 1, c.doorsOpen);
        EXPECT_EQ(channels.isPlaying(DoorOpenCh), c.doorsOpen);
        EXPECT_EQ(ps.stations.AtStation[0] == 1, c.inWindow);
        EXPECT_EQ(stopMarkShown(), c.inWindow);
        EXPECT_EQ(label4(), c.inWindow ? "Alpha" : "Train Position");
        // Otherwise the sound would still be playing in the next row and hide whether that row's
        // step started it.
        channels.stop(DoorOpenCh);
    }
}

// A train that ran through the window and stops just past it is between stations: the
// window's flag goes before the station work could open the doors.
TEST_F(StationsTest, RunningThroughTheWindowAndStoppingPastItOpensNoDoors) {
    struct Case {
        int stopFrame;
        bool doorsOpen;
    };
    const Case cases[] = {{200, true}, {201, false}, {260, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stops at frame " + std::to_string(c.stopFrame));
        ps.route.Stations.count = 0;
        station("Alpha", 0, 100, 200, 0, 100000, 100000);
        // The second station gives the label something to announce once the train is past the
        // first window.
        station("Beta", 0, 900, 1000);
        clearStationFlags(ps);
        ps.train.DoorsOpen = 0;
        ps.train.Speed = Fixed4::fromInt(20);
        // Steps through the window while moving. For the row that stops at 201 the last moving
        // step is at 200, still inside, so the flag is set and the very step that finds the train
        // at rest has to drop it before looking at the doors.
        for (int frame = 95; frame < c.stopFrame; frame += 5) {
            ps.train.FrameIndex = frame;
            stationStep(ps);
        }
        ASSERT_EQ(ps.train.DoorsOpen, 0);
        ps.train.FrameIndex = c.stopFrame;
        ps.train.Speed = Fixed4();
        stationStep(ps);
        EXPECT_EQ(ps.train.DoorsOpen == 1, c.doorsOpen);
        EXPECT_EQ(ps.stations.AtStation[0] == 1, c.doorsOpen);
        EXPECT_EQ(stopMarkShown(), c.doorsOpen);
        EXPECT_EQ(label4(), c.doorsOpen ? "Alpha" : "Beta停車");
        channels.stop(DoorOpenCh);
    }
}

TEST_F(StationsTest, Label4AnnouncesTheNextStationAndTheStopMarkFollowsTheWindow) {
    station("Alpha", 0, 100, 200);
    station("Beta", 1, 300, 310);
    station("Gamma", 2, 400, 500);
    station("Delta", 0, 600, 700);
    ps.train.Speed = Fixed4::fromInt(40); // no doors open while moving
    struct Case {
        int frame;
        std::string label;
        bool stopMark;
    };
    // The rows form one drive and must stay in order, as nothing is reset between them. The last
    // row expects the label and mark that the row at 650 left. Passing station Beta keeps its pass
    // text inside its own window and shows no mark.
    const Case drive[] = {
        {150, "Alpha", true},      {250, "Beta通過", false}, {305, "Beta通過", false},
        {350, "Gamma各停", false}, {450, "Gamma", true},     {550, "Delta停車", false},
        {650, "Delta", true},      {900, "Delta", true}, // the last station has no "between"
    };
    for (const Case& c : drive) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        ps.train.FrameIndex = c.frame;
        stationStep(ps);
        EXPECT_EQ(label4(), c.label);
        EXPECT_EQ(stopMarkShown(), c.stopMark);
    }
    ASSERT_FALSE(ps.form1->stop.draws.empty());
    // The mark was shown at three stations, yet a single drawing remains: a new showing does not
    // pile up on older ones.
    EXPECT_EQ(ps.form1->stop.draws.size(), 1u);
    EXPECT_EQ(ps.form1->stop.draws[0].image.pixels.at(0), 0xFF123456u);
}

TEST_F(StationsTest, StopAnnouncementDepartureAfterTheAnnouncementEndsAndDoorLampLights) {
    // Announcement 1 s after arrival, departure 2 s after; the announcement lasts 2 s.
    station("Alpha", 0, 100, 200, 0, 1030, 1060, 50000);
    station("Beta", 0, 900, 1000);
    // Sets the time line: the announcement comes due at 1030 and lasts 2 s, to about 1090, so the
    // departure time of 1060 falls while it still plays.
    ps.train.ClockTicks = 1000;
    ps.train.FrameIndex = 150;
    Picture& lamp = ps.form1->Lamps[Lamp_Door];

    // The clock is at 1003: the doors open at once, as they wait for standstill and not for a
    // time.
    run(0.1);
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_EQ(ps.stations.Announced[0], 0);

    run(1.0);                   // ClockTicks 1033
    EXPECT_FALSE(lamp.visible); // put out by the door completion of the next step
    EXPECT_EQ(ps.stations.Announced[0], 1);
    EXPECT_TRUE(channels.isPlaying(Announce0Ch));
    EXPECT_EQ(ps.train.RemainingDistance, 50000);
    EXPECT_EQ(ps.form1->stopline.place.top, 0); // 500 m to go

    run(1.0); // past the departure time, the announcement still plays
    EXPECT_GT(ps.train.ClockTicks, 1060);
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    // At about 1063 the departure is due, but the playing announcement holds it back.
    EXPECT_EQ(ps.stations.Departed[0], 0);

    run(1.5); // the announcement has ended: the doors close
    EXPECT_EQ(ps.stations.Departed[0], 1);
    // The command changes as soon as closing begins; DoorsOpen follows when the 1 s close sound is
    // over, which the next run checks.
    EXPECT_EQ(ps.train.DoorCommandOpen, 0);
    EXPECT_TRUE(channels.isPlaying(DoorCloseCh));

    run(1.5); // the close sound has ended; the station does nothing more
    EXPECT_EQ(ps.train.DoorsOpen, 0);
    EXPECT_TRUE(lamp.visible);
    EXPECT_FALSE(channels.isPlaying(DoorOpenCh));
    // Announced and Departed stay set while the train stands here, so the doors do not open again
    // and the 50000 cm are not added a second time.
    EXPECT_EQ(ps.stations.Announced[0], 1);
    EXPECT_EQ(ps.train.RemainingDistance, 50000);
}

// The same key opens closed doors and closes open ones. At stop type 0 the station opens them
// again as soon as the closing is complete, because the departure has not come; at stop type 2
// they stay shut.
TEST_F(StationsTest, DoorsClosedByTheDriverBeforeDepartureReopenOnlyAtAStopType0Station) {
    for (int stopType : {0, 2}) {
        SCOPED_TRACE("stop type " + std::to_string(stopType));
        ps.route.Stations.count = 0;
        station("Alpha", stopType, 100, 200, 0, 100000, 100000);
        clearStationFlags(ps);
        ps.train.FrameIndex = 150;
        ps.train.DoorsOpen = 0;
        ps.train.DoorCommandOpen = 0;
        if (stopType == 2) {
            AsciiDown(ps, 'd'); // only the driver opens these doors
        }
        run(1.5);
        ASSERT_EQ(ps.train.DoorsOpen, 1);

        AsciiDown(ps, 'd');
        ASSERT_TRUE(channels.isPlaying(DoorCloseCh));
        // Two slow steps longer than the 1 s close sound, which leaves time to finish closing and
        // for the station to open the doors anew.
        run(1.2); // the close sound has ended
        EXPECT_EQ(ps.train.DoorsOpen, stopType == 0 ? 1 : 0);
        EXPECT_EQ(channels.isPlaying(DoorOpenCh), stopType == 0);
        run(1.5);
        channels.stop(DoorOpenCh);
    }
}

TEST_F(StationsTest, ALateArrivalAnnouncesAtOnceWhileMoving) {
    // The clock of 600 is already past the announcement time of 500, so the first step inside the
    // window announces. Unlike the doors, this does not wait for the train to stand. Sound number
    // 1 means channel 4 + 1 = 5.
    station("Alpha", 0, 100, 200, 1, 500, 100000, 30000);
    station("Beta", 0, 900, 1000);
    ps.train.ClockTicks = 600;
    ps.train.FrameIndex = 120;
    ps.train.Speed = Fixed4::fromInt(30);

    slowStep();

    EXPECT_EQ(ps.stations.Announced[0], 1);
    EXPECT_TRUE(channels.isPlaying(Announce0Ch + 1)); // route sound 1
    EXPECT_FALSE(channels.isPlaying(Announce0Ch));
    EXPECT_EQ(ps.train.RemainingDistance, 30000);
    EXPECT_EQ(ps.train.DoorsOpen, 0);
}

// An announcement made while the train still runs into the platform adds the next stop's
// distance before this stop is reached: it is kept aside until the train stands there, or
// leaves the window without stopping.
TEST_F(StationsTest, TheDistanceAnnouncedAheadIsKeptUntilTheTrainStandsOrLeaves) {
    struct Case {
        const char* what;
        int frameAfter;
        int speedAfter;
        int aheadAfter;
    } cases[] = {
        {"still running in the window", 150, 20, 30000},
        {"standing in the window", 150, 0, 0},
        {"past the window", 201, 20, 0},
    };
    station("Alpha", 0, 100, 200, 1, 500, 100000, 30000);
    station("Beta", 0, 900, 1000);
    // Each row first announces at frame 120 while running, then takes one more step. Clearing the
    // flags at the top lets the same station announce again.
    for (const Case& c : cases) {
        clearStationFlags(ps);
        ps.train.ClockTicks = 600;
        ps.train.FrameIndex = 120;
        ps.train.Speed = Fixed4::fromInt(30);
        ps.train.RemainingDistance = 1400; // 14 m to the stop
        stationStep(ps);
        // The new distance is added to what is left, 1400 + 30000, and the added part is also
        // noted in AnnouncedAhead.
        EXPECT_EQ(ps.train.RemainingDistance, 31400) << c.what;
        EXPECT_EQ(ps.stations.AnnouncedAhead, 30000) << c.what;

        ps.train.FrameIndex = c.frameAfter;
        ps.train.Speed = Fixed4::fromInt(c.speedAfter);
        stationStep(ps);
        EXPECT_EQ(ps.stations.AnnouncedAhead, c.aheadAfter) << c.what;
    }
    // An announcement at rest adds nothing aside; nor does a jump keep any.
    clearStationFlags(ps);
    ps.train.FrameIndex = 150;
    ps.train.Speed = Fixed4();
    stationStep(ps);
    EXPECT_EQ(ps.stations.Announced[0], 1);
    EXPECT_EQ(ps.stations.AnnouncedAhead, 0);
}

TEST_F(StationsTest, StopGaugeFollowsTheRemainingDistance) {
    struct Case {
        long double cm;
        int top;
    };
    // From 20000 cm up the line sits at 0; below that it moves down 240 pixels per 20000 cm,
    // rounded: 4167 cm gives 240 - 50.004, so 190, and -5000 cm gives 300. Past -10000 cm it rests
    // at 360. At exactly -10000 the step leaves the line where it was.
    const Case cases[] = {
        {30000, 0},   {20000, 0},   {19999, 0},   {10000, 120},  {4167, 190},   {0, 240},
        {-5000, 300}, {-9999, 360}, {-10000, 77}, {-10001, 360}, {-50000, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.cm)) + " cm");
        // A starting place that no moving row expects, so that 77 afterwards means the step did
        // not touch the line.
        ps.form1->stopline.place.top = 77;
        ps.train.RemainingDistance = c.cm;
        slowStep();
        EXPECT_EQ(ps.form1->stopline.place.top, c.top);
        EXPECT_EQ(ps.form1->stopline.place.left, 480);
    }
}

TEST_F(StationsTest, DoorTempOfTrain701ShowsClosedDoors) {
    ps.form1->hasDoorTemp = true;
    ps.train.FrameIndex = 150;
    station("Alpha", 0, 100, 200, 0, 100000, 100000);
    station("Beta", 0, 900, 1000);
    slowStep();
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_FALSE(ps.form1->door_temp.visible);

    // Moved out of the window first; inside it, this stop type 0 station would open the doors
    // again right after the driver closed them.
    ps.train.FrameIndex = 500;
    AsciiDown(ps, 'd');
    run(1.2);
    EXPECT_EQ(ps.train.DoorsOpen, 0);
    EXPECT_TRUE(ps.form1->door_temp.visible);
}

TEST_F(StationsTest, StopSoundLoopsFromItsTriggerStretchUntilBelow1Kmh) {
    ps.route.StopSoundFrames[ps.route.StopSoundFrames.count++] = 1000;
    struct Case {
        int frame;
        int speed;
        bool playing;
    };
    // For a trigger at 1000 the sound starts on frames 1001 to 1029; 1000 and 1030 are both
    // outside. Zero or negative speed does not start it.
    const Case cases[] = {
        {1000, 40, false}, {1001, 40, true}, {1029, 40, true},
        {1030, 40, false}, {1015, 0, false}, {1015, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + " at " + std::to_string(c.speed));
        // Silenced before each row, so that the row tests the start alone and not a loop left from
        // the row before.
        channels.stop(StopCh);
        ps.train.FrameIndex = c.frame;
        ps.train.Speed = Fixed4::fromInt(c.speed);
        stopSoundStep(ps);
        EXPECT_EQ(channels.isPlaying(StopCh), c.playing);
        if (c.playing) {
            EXPECT_TRUE(channels.looping(StopCh));
        }
    }

    channels.stop(StopCh);
    ps.train.FrameIndex = 1010;
    ps.train.Speed = Fixed4::fromInt(40);
    slowStep();
    ASSERT_TRUE(channels.isPlaying(StopCh));
    // The stretch matters for starting only: once it loops, the sound ends by speed, not by place.
    ps.train.FrameIndex = 1200; // past the trigger stretch
    run(6.0);                   // longer than the wave: it loops
    EXPECT_TRUE(channels.isPlaying(StopCh));
    ps.train.Speed = Fixed4::fromRaw(9000); // 0.9 km/h
    slowStep();
    EXPECT_FALSE(channels.isPlaying(StopCh));
}

// Accepts the exact prefix "Sta" with a plain number from 0 to 99. A leading zero, a sign, a
// missing number or other letter case gives 0, which is also station 0's own index, so a caller
// cannot tell the two apart.
TEST_F(StationsTest, CommandNamesGiveTheirStationIndex) {
    const std::pair<const char*, int> cases[] = {
        {"Sta0", 0}, {"Sta2", 2},  {"Sta99", 99}, {"Sta100", 0}, {"Sta02", 0},
        {"Sta", 0},  {"Sta-1", 0}, {"sta3", 0},   {"Start1", 0}, {"", 0},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(stationIndexOfCommand(name), index) << name;
    }
}

TEST_F(StationsTest, JumpSetsThePlaceTimeAndEmergencyHandleAndLeavesProtectionAlone) {
    station("Alpha", 0, 100, 200, 0, 900, 1200);
    station("Beta", 1, 300, 310);
    // The jump goes to the middle of the window, (401 + 500) / 2 = 450.5, and sets the clock 150
    // ticks, or 5 s, before the announcement time: 2155 - 150 = 2005.
    station("Gamma", 0, 401, 500, 1, 2155, 2400, 70000);
    station("Delta", 0, 903, 1000);
    ps.route.StartTime = 1000;
    ps.route.StartPos = 100;
    ps.route.Pre_Time = 300;

    TrainState& t = ps.train;
    // The values from here on differ from what the jump sets, so the checks below can tell a reset
    // field from one left alone.
    t.Speed = Fixed4::fromInt(50);
    t.FrameIndex = 250;
    t.DoorsOpen = 1;
    t.DoorCommandOpen = 1;
    t.ForcedEB = 1;
    t.PowerNotch = 3;
    t.EffPowerNotch = 3;
    t.BrakeNotch = 0;
    t.EffBrakeNotch = 0;
    t.SlopeGradient = Fixed4::fromInt(5);
    t.TrainGradient = Fixed4::fromInt(4);
    t.RemainingDistance = 1234;
    t.FrameAccumulator = 17;
    ps.stations.AtStation.fill(1);
    ps.stations.Announced.fill(1);
    ps.stations.Departed.fill(1);
    // Takes in both ends of the mapped block, 0 and 11, and the motor channel beyond it. Channels
    // 0 and 11 have no wave from SetUp, so the waves are loaded here; they loop so that none can
    // end by itself.
    for (int ch : {0, DoorOpenCh, StopCh, Announce0Ch, VoiceCh, VoiceCh + 5, MotorCh}) {
        wave(ch, 5.0);
        channels.play(ch, true);
    }

    StationClick(ps, "Sta2");

    EXPECT_EQ(ps.stations.JumpPending, 1);
    EXPECT_EQ(t.Speed, Fixed4());
    EXPECT_EQ(t.FrameIndex, 450); // 450.5 to even
    EXPECT_EQ(t.ClockTicks, 2005);
    EXPECT_EQ(t.PrecedingTrainFrame, 1005 + 100 + 300);
    // The label shows the bare name directly after the jump, before any station step has run.
    EXPECT_EQ(label4(), "Gamma");
    EXPECT_EQ(t.DoorsOpen, 0);
    EXPECT_EQ(t.RemainingDistance, 0);
    EXPECT_EQ(t.SlopeGradient, Fixed4());
    EXPECT_EQ(t.TrainGradient, Fixed4());
    EXPECT_EQ(t.PowerNotch, 0);
    EXPECT_EQ(t.EffPowerNotch, 0);
    EXPECT_EQ(t.BrakeNotch, -EmergencyNotch);
    EXPECT_EQ(t.EffBrakeNotch, -EmergencyNotch);
    // Goes through the whole arrays, not just the four stations in the list, since all entries
    // were set to 1 above.
    for (int i = 0; i < StationLimit; ++i) {
        EXPECT_EQ(ps.stations.AtStation[i] + ps.stations.Announced[i] + ps.stations.Departed[i], 0);
    }
    for (int ch : {0, DoorOpenCh, StopCh, Announce0Ch, VoiceCh, VoiceCh + 5}) {
        EXPECT_FALSE(channels.isPlaying(ch)) << "channel " << ch;
    }
    EXPECT_TRUE(channels.isPlaying(MotorCh));
    // Left alone: protection, the last door command, the frame remainder.
    EXPECT_EQ(t.ForcedEB, 1);
    EXPECT_EQ(t.DoorCommandOpen, 1);
    EXPECT_EQ(t.FrameAccumulator, 17);

    // At the new place the station works again: mark, and the doors open at rest.
    slowStep();
    EXPECT_TRUE(stopMarkShown());
    EXPECT_EQ(t.DoorsOpen, 1);
    EXPECT_EQ(t.EffBrakeNotch, -EmergencyNotch);
}

TEST_F(StationsTest, JumpPutsThePrecedingTrainWhereItWouldBeAtThatTime) {
    station("Alpha", 0, 100, 200, 0, 1155, 1200);
    station("Beta", 0, 900, 1000);
    ps.route.StartTime = 1000;
    ps.route.StartPos = 100;
    ps.route.Pre_Time = 300;
    struct Case {
        int frameRate;
        int frame; // 5 ticks after the start time, in frames of the preceding train
    };
    // 5 / 3 rounds to 2, 5 / 2 to even 2; outside 1..30 the preceding train stands.
    const Case cases[] = {{30, 5}, {10, 2}, {15, 2}, {1, 0}, {0, -1}, {31, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("[FrameRate] " + std::to_string(c.frameRate));
        ps.route.FrameRate = c.frameRate;
        ps.train.PrecedingTrainFrame = 7777;
        StationClick(ps, 0);
        EXPECT_EQ(ps.train.ClockTicks, 1005);
        // The 400 is StartPos 100 plus Pre_Time 300; 7777 is the value put in before the jump.
        EXPECT_EQ(ps.train.PrecedingTrainFrame, c.frame < 0 ? 7777 : c.frame + 400);
    }
}

TEST_F(StationsTest, AnIndexWithoutAStationJumpsToStation0) {
    station("Alpha", 0, 100, 201, 0, 900, 1200);
    station("Beta", 0, 900, 1000);
    // With two stations, 2 is the first index past the end; a negative or far too large index is
    // treated alike.
    for (int index : {-1, 2, 100, 600}) {
        SCOPED_TRACE(index);
        // Puts the train elsewhere before each jump, so that the previous row's 150 cannot pass
        // for a new result.
        ps.train.FrameIndex = 5;
        StationClick(ps, index);
        EXPECT_EQ(ps.train.FrameIndex, 150); // 150.5 to even
        EXPECT_EQ(label4(), "Alpha");
    }
}

TEST_F(StationsTest, TheFirstFramePresentedAfterAJumpClearsTheRemainingDistanceOnce) {
    station("Alpha", 0, 100, 200, 0, 900, 1200);
    station("Beta", 0, 900, 1000);
    StationClick(ps, 0);
    // The jump leaves the handle in emergency and the speed at 0; without automatic running the
    // tick would cover no distance and there would be nothing to clear.
    ps.train.AutoRun = 1; // the fast step sets the speed at once
    MMTimer1Timer(ps);
    ASSERT_LT(ps.train.RemainingDistance, 0);

    stationJumpPresented(ps);
    EXPECT_EQ(ps.train.RemainingDistance, 0);
    EXPECT_EQ(ps.stations.JumpPending, 0);

    MMTimer1Timer(ps);
    const long double left = ps.train.RemainingDistance;
    // JumpPending is 0 by now, so this call must leave the value exactly as it was, which is why a
    // plain equality test is right here.
    stationJumpPresented(ps);
    EXPECT_EQ(ps.train.RemainingDistance, left);
    EXPECT_LT(left, 0);
}

TEST_F(StationsTest, StationsBeyondTheHundredthTakeNoPart) {
    // Station i has the window 100 * i to 100 * i + 50, so frame 9925 is in that of station 99,
    // the last one handled. Station 100 still lends its name to the label as the next stop.
    for (int i = 0; i < 120; ++i) {
        station("S" + std::to_string(i), 0, 100 * i, 100 * i + 50, 0, 0, 100000);
    }
    struct Case {
        int frame;
        std::string label;
        bool doorsOpen;
    };
    const Case cases[] = {
        {9925, "S99", true},        // station 99's window
        {9975, "S100停車", false},  // between station 99 and station 100
        {10525, "S100停車", false}, // station 105's window is not handled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        ps.train.DoorsOpen = 0;
        ps.train.FrameIndex = c.frame;
        stationStep(ps);
        EXPECT_EQ(label4(), c.label);
        EXPECT_EQ(ps.train.DoorsOpen == 1, c.doorsOpen);
        channels.stop(DoorOpenCh);
    }
}

TEST_F(StationsTest, WithoutWindowOrChannelsTheStationLogicStillRuns) {
    // Due at tick 10 and with the clock at 20, so the single step both opens the doors and
    // announces, adding 25000 cm, even with no form or channels to show or play it.
    station("Alpha", 0, 100, 200, 0, 10, 100000, 25000);
    station("Beta", 0, 900, 1000);
    ps.route.StopSoundFrames[ps.route.StopSoundFrames.count++] = 140;
    ps.form1.reset();
    ps.channels = nullptr;
    ps.train.FrameIndex = 150;
    ps.train.ClockTicks = 20;

    stationStep(ps);
    stopSoundStep(ps);
    stopLineStep(ps);
    EXPECT_EQ(ps.train.DoorsOpen, 1);
    EXPECT_EQ(ps.stations.Announced[0], 1);
    EXPECT_EQ(ps.train.RemainingDistance, 25000);

    StationClick(ps, "Sta0");
    EXPECT_EQ(ps.train.FrameIndex, 150);
    EXPECT_EQ(ps.stations.Announced[0], 0);
}

// The headless runner presents a frame after every fast step: the first one after a jump
// clears the distance that the jump's first tick ran, later ones leave it.
TEST(StationsDrive, PreparationClearsTheFlagsAndTheFirstPresentedFrameClearsTheDistance) {
    testing::TempDir dir;
    testing::Scenario{}.write(dir.path());
    TestHost host;
    SimulatedChannels channels;
    ProgramState ps;
    ps.dataDir = dir.path().string();
    ps.train.TrainPrefix = "789";
    ps.host = &host;
    ps.channels = &channels;
    ps.stations.AtStation[0] = 1; // left by an earlier drive
    ps.stations.Announced[1] = 1;
    ps.stations.Departed[2] = 1;

    HeadlessRunner runner(ps, HeadlessRunner::Io{});
    runner.open();
    EXPECT_EQ(ps.stations.AtStation[0] + ps.stations.Announced[1] + ps.stations.Departed[2], 0);

    // An ASSERT inside the lambda returns from the lambda only; the test goes on with the next
    // line. Just the first command of the parsed text is run.
    auto execute = [&runner](const char* line) {
        std::vector<ScriptCommand> cmds;
        std::string error;
        ASSERT_TRUE(parseScript(line, nullptr, cmds, error)) << error;
        ASSERT_TRUE(runner.execute(cmds.at(0)));
    };
    execute("start\n");
    runner.runFor(1000);
    ps.train.FilmSpeed = 60;
    ps.train.AutoRun = 1; // each tick runs at the film speed, also right after the jump
    execute("station 1\n");
    EXPECT_EQ(ps.train.FrameIndex, 910);
    EXPECT_EQ(ps.stations.JumpPending, 1);

    runner.runFor(33); // one fast step, then the frame at the new place is presented
    EXPECT_EQ(ps.train.FrameIndex, 910); // the speed is set after that tick's frame advance
    EXPECT_EQ(ps.train.RemainingDistance, 0);
    EXPECT_EQ(ps.stations.JumpPending, 0);

    runner.runFor(33);
    // One tick of 1/30 s at 60 km/h covers 1666.7 / 30 = 55.6 cm. The value holds this second tick
    // alone, because the first one's distance was cleared with the presented frame.
    EXPECT_LT(ps.train.RemainingDistance, -55);
    EXPECT_GT(ps.train.RemainingDistance, -56);
}

} // namespace
} // namespace evo
