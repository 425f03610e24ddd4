#pragma once

#include <cstdint>
#include <vector>

namespace evo {

struct ProgramState;
struct DriveInput;

// What the drive report is made from: one sample of the train after every slow step.
struct DriveSample {
    long long slow = 0;     // slow steps of this drive so far
    int clock = 0;          // ClockTicks
    std::int32_t frame = 0; // FrameIndex
    double speed = 0;       // km/h
    int filmSpeed = 0;      // FilmSpeed: km/h at which one frame passes per tick
    double distance = 0;    // metres travelled since the drive began
    int limit = 0;          // the route's speed limit in force (km/h), 0 none
    bool ebHandle = false;  // the brake handle in emergency
    bool forcedEB = false;
    bool forcedBrake = false;
    bool atsAlarm = false;
    bool atsConfirmed = false;
    bool stopSignalPassed = false; // the last signal passed showed stop (ATSLimit 0)
    bool doorsOpen = false;
    bool jumped = false;   // a jump of the position (station or frame keys) came before this
    bool speedSet = false; // a test key set the speed before this sample
};

// The samples of one drive. sample() runs after each slow step with ps.lock held.
class DriveLog {
public:
    void sample(const ProgramState& ps);
    // Notes the inputs that bear on the figures (Start, the station jump, the keys that move
    // the train or set its speed without driving); ps.lock held.
    void input(const ProgramState& ps, const DriveInput& input);

    const std::vector<DriveSample>& samples() const { return samples_; }
    // The "Start" command came: a drive that never started is no drive to keep.
    bool started() const { return started_; }

private:
    std::vector<DriveSample> samples_;
    bool jumpPending_ = false;
    bool speedSetPending_ = false;
    bool started_ = false;
};

} // namespace evo
