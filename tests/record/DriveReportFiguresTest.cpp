#include <gtest/gtest.h>

#include <string>

#include "common/ProgramState.h"
#include "record/DriveInput.h"
#include "record/DriveLog.h"
#include "record/DriveReport.h"

namespace evo {

namespace {

// A route with one stopping station whose platform window is frames 5000 to 5100, filmed at
// 108 km/h: one frame is one metre.
class DriveReportFiguresTest : public ::testing::Test {
protected:
    ProgramState ps;
    DriveLog log;

    void SetUp() override {
        ps.train.FilmSpeed = 108;
        ps.route.Stations[0].Name = "A";
        ps.route.Stations[0].StartFrame = 5000;
        ps.route.Stations[0].EndFrame = 5100;
        ps.route.Stations.count = 1;
        ps.trainFile.Brake = 9;
        log.input(ps, DriveInput{DriveInput::Kind::Start});
    }

    // One slow step of the train at `frame` and `kmh`.
    void step(int frame, double kmh) {
        ps.train.FrameIndex = frame;
        ps.train.Speed = Fixed4::fromLD(kmh);
        ps.train.ClockTicks += 3;
        log.sample(ps);
    }
    void key(int vk) {
        DriveInput in{DriveInput::Kind::VKey};
        in.code = vk;
        log.input(ps, in);
    }
    DriveReport report() { return makeDriveReport(ps, log); }
};

// The frame keys move the train without driving it: no distance, no arrival where they
// leave it at rest, no signal passed. Driving is counted as before.
TEST_F(DriveReportFiguresTest, FrameKeysAreNotDriving) {
    ps.route.Signals.count = 1;
    ps.route.Signals[0].Position = 2500;
    step(0, 0);
    int frame = 0;
    for (int i = 0; i < 5; ++i) { // F8 five times, standing: onto the platform
        key(VK_F8);
        frame += 1000;
        step(frame, 0);
    }
    key(VK_F5);
    frame -= 100;
    step(frame, 0);
    key(VK_F6);
    frame += 100;
    step(frame, 0);
    DriveReport r = report();
    EXPECT_DOUBLE_EQ(r.distance, 0.0);
    EXPECT_TRUE(r.signals.empty());
    ASSERT_EQ(r.stations.size(), 1u);
    EXPECT_TRUE(r.stations[0].startedHere); // no arrival to compare
    EXPECT_EQ(driveReportCsv(r).find("arrival,"), std::string::npos);

    // Back by F7, then driven: only the driving counts.
    key(VK_F7);
    step(4000, 0);
    step(4010, 36);
    step(4020, 36);
    step(4030, 0);
    EXPECT_DOUBLE_EQ(report().distance, 30.0);
}

TEST_F(DriveReportFiguresTest, DrivingOntoThePlatformIsAnArrival) {
    step(4900, 36);
    step(4950, 20);
    step(5040, 0);
    const DriveReport r = report();
    ASSERT_EQ(r.stations.size(), 1u);
    EXPECT_FALSE(r.stations[0].startedHere);
    EXPECT_DOUBLE_EQ(r.distance, 140.0);
}

// F11 and F12 set the speed by 10 km/h at once: no deceleration or jerk of the driver.
TEST_F(DriveReportFiguresTest, SpeedKeysAreNotDeceleration) {
    step(0, 60);
    key(VK_F11);
    step(10, 50); // -10 km/h in one slow step
    key(VK_F12);
    step(20, 60);
    step(30, 59.5); // braking: 5 km/h/s
    const DriveReport r = report();
    EXPECT_NEAR(r.maxDeceleration, 5.0, 1e-9);
}

TEST(DriveLogTest, StartedOnlyByTheStartCommand) {
    ProgramState ps;
    DriveLog log;
    DriveInput in{DriveInput::Kind::Char};
    in.key = 'z';
    log.input(ps, in);
    log.sample(ps);
    EXPECT_FALSE(log.started());
    log.input(ps, DriveInput{DriveInput::Kind::Start});
    EXPECT_TRUE(log.started());
}

} // namespace

} // namespace evo
