/*
 * Drives TForm1 through preparation, Start and closing without a real window, and checks what each
 * phase leaves in the shared ProgramState. The fixture wires that state to a temporary data
 * folder, a recording host and simulated sound channels, and the form also gets counting timers,
 * so effects can be read back after a call. A test writes its Scenario before it calls FormCreate,
 * because the preparation reads the files from ps.dataDir. Values planted in the state beforehand
 * show whether a phase resets them or leaves them alone.
 */
#include "shell/Form1.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "platform/SerialPort.h"
#include "shell/ScenarioFixture.h"
#include "shell/StepTimers.h"
#include "support/TestHost.h"

namespace evo {
namespace {

using testing::Scenario;
using testing::TempDir;

// Step timers that count how often each was started and stopped.
struct CountingTimers : StepTimers {
    int fastStarts = 0, slowStarts = 0, fastStops = 0, slowStops = 0;
    bool fast = false, slow = false, idle = false;
    void startFast() override {
        // The negated flag adds 1 only when the timer was stopped, so this counts changes from
        // stopped to running, not calls. It must be read before the next line sets it.
        fastStarts += !fast;
        fast = true;
    }
    void stopFast() override {
        // Only a running timer counts as stopped. A stop call on an idle timer adds 0, which lets
        // a test tell a drive that never ran from one that was halted.
        fastStops += fast;
        fast = false;
    }
    bool fastRunning() const override { return fast; }
    void startSlow() override {
        slowStarts += !slow;
        slow = true;
    }
    void stopSlow() override {
        slowStops += slow;
        slow = false;
    }
    bool slowRunning() const override { return slow; }
    void installIdle() override { idle = true; }
    void removeIdle() override { idle = false; }
    bool idleInstalled() const override { return idle; }
};

// A serial port that needs no device: it opens at once and drops the receive callback. Tests set
// or read openNow directly to see whether the form closed it.
struct FakePort : SerialPort {
    bool openNow = false;
    void setPortName(const std::string&) override {}
    std::string portName() const override { return "COM1"; }
    // The assignment is also the result, so opening succeeds each time and the error text stays
    // untouched.
    bool open(std::string&) override { return openNow = true; }
    void close() override { openNow = false; }
    bool isOpen() const override { return openNow; }
    void onReceived(std::function<void(const std::string&)>) override {}
};

// The members are destroyed in reverse order, so ps goes before the channels and host it points
// to. A TForm1 is a local of the test body and therefore ends before all of them, timers included.
class Form1Test : public ::testing::Test {
protected:
    TempDir dir;
    TestHost host;
    SimulatedChannels channels;
    CountingTimers timers;
    ProgramState ps;

    // The prefix 789 selects 789_line.txt and 789_train.txt in the data folder. ps.serial is not
    // set here; the test that needs a port attaches its own.
    void SetUp() override {
        ps.dataDir = dir.path().string();
        ps.train.TrainPrefix = "789";
        ps.host = &host;
        ps.channels = &channels;
    }
};

TEST_F(Form1Test, PreparationShowsItsStatusTextsInOrderAndSetsTheInitialState) {
    Scenario{}.write(dir.path());
    ps.train.Speed = Fixed4::fromInt(50); // left by an earlier drive
    ps.signals.ATSLimit = 45;
    ps.signals.ShownSignalCode = 3;
    ps.presentation.ShownFrame = 1234;
    ps.presentation.LineVoltage = Fixed4::fromInt(18);
    TForm1 form(ps, timers);
    ASSERT_TRUE(form.FormCreate()) << (host.errors.empty() ? "" : host.errors[0]);

    EXPECT_EQ(host.statuses,
              (std::vector<std::string>{"Reading the settings files", "Drawing the cab",
                                        "Making the sound output", "Loading the sounds"}));
    EXPECT_TRUE(host.errors.empty());
    const TrainState& t = ps.train;
    EXPECT_EQ(t.FrameIndex, 100);
    EXPECT_EQ(t.ClockTicks, 972000);
    // Start frame 100 plus 300 gives 400.
    EXPECT_EQ(t.PrecedingTrainFrame, 100 + 10 * 30);
    EXPECT_EQ(t.BrakeNotch, -9);
    EXPECT_EQ(t.EffBrakeNotch, -9);
    EXPECT_EQ(t.BCPress, Fixed4::fromInt(440));
    EXPECT_EQ(t.MRPress, Fixed4::fromInt(880));
    EXPECT_EQ(t.Speed, Fixed4());
    EXPECT_EQ(t.Reverser, 1);
    EXPECT_EQ(t.SignalCode, 999);
    EXPECT_EQ(ps.signals.ShownSignalCode, 999);
    EXPECT_EQ(ps.signals.ATSLimit, 999);
    // The planted 1234 gives way to -1, which also differs from the start frame 100.
    EXPECT_EQ(ps.presentation.ShownFrame, -1);
    EXPECT_EQ(ps.presentation.LineVoltage, Fixed4());
    EXPECT_EQ(t.WaitingForStart, 1);
    EXPECT_EQ(ps.form1->Label4.caption, "Alpha");
    EXPECT_EQ(ps.form1->Label1.caption, "FWD-T");
    EXPECT_EQ(ps.form1->CarsLabel.caption, "現車4両");
    EXPECT_TRUE(timers.idle);
    EXPECT_FALSE(timers.fast || timers.slow); // nothing moves before Start
    EXPECT_TRUE(channels.loaded(0) && channels.loaded(1) && channels.loaded(2));
    EXPECT_EQ(channels.outputRate(), 22050);
}

// From the moment the cab is built its needles and lamps show the state: the speedometer at
// 0 km/h, the gauges at the start pressures, the pilot lamps of a train standing in emergency
// braking dark (and the door lamp lit: the doors are shut), not the pictures' own angles and
// every lamp lit.
TEST_F(Form1Test, TheCabShowsTheStateFromTheStart) {
    Scenario scenario;
    for (const char* needle : {"[Needle_Speed]", "[Needle_MR]", "[Needle_V]"}) {
        // The last two numbers are the angle at zero and the degrees per unit. A pressure of 880
        // therefore gives 135 - 0.25 x 880 = -85, the angle expected for Needle_MR below.
        scenario.trainExtra += std::string(needle) + "\r\nimage\\needle.bmp\r\n10\r\n10\r\n40\r\n40"
                                                     "\r\n135\r\n-0.25\r\n";
    }
    for (const char* lamp :
         {"[Lamp_Door]", "[Lamp_Power]", "[Lamp_EB]", "[Lamp_Gen]", "[Lamp_Air]", "[Lamp_Ele]"}) {
        scenario.trainExtra += std::string(lamp) + "\r\nimage\\lamp.bmp\r\n300\r\n300\r\n";
    }
    scenario.write(dir.path());
    TForm1 form(ps, timers);
    ASSERT_TRUE(form.FormCreate()) << (host.errors.empty() ? "" : host.errors[0]);
    const Form1Model& f = *ps.form1;
    EXPECT_EQ(f.Needles[Needle_Speed].angle, 135);        // 0 km/h
    EXPECT_EQ(f.Needles[Needle_MR].angle, 135 - 880 / 4); // [HighAirPress]
    EXPECT_EQ(f.Needles[Needle_V].angle, 135);            // no line voltage yet
    EXPECT_EQ(f.digi_speed.caption, "0km/h");
    EXPECT_TRUE(f.Lamps[Lamp_Door].visible);
    for (int lamp : {Lamp_Power, Lamp_EB, Lamp_Gen, Lamp_Air, Lamp_Ele}) {
        EXPECT_FALSE(f.Lamps[static_cast<std::size_t>(lamp)].visible) << "lamp " << lamp;
    }
}

TEST_F(Form1Test, AnErrorStopsThePreparationWhereItHappened) {
    Scenario scenario;
    scenario.withTrainFile = false;
    scenario.write(dir.path());
    // A marker value: it survives only if the preparation ends before it sets the clock, which
    // would otherwise read 972000.
    ps.train.ClockTicks = 5;
    TForm1 form(ps, timers);
    EXPECT_FALSE(form.FormCreate());
    ASSERT_EQ(host.errors.size(), 1u);
    // Only the first line of the box is compared. Without a line break, find returns npos and
    // substr yields the whole text.
    EXPECT_EQ(host.errors[0].substr(0, host.errors[0].find('\n')), "ファイルが見つかりません");
    EXPECT_EQ(host.statuses, std::vector<std::string>{"Reading the settings files"});
    EXPECT_EQ(ps.train.ClockTicks, 5); // step 9 was not reached
    EXPECT_FALSE(timers.idle);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Form1Test, SettingsThatWouldBreakAStepAreNamedInOneMessage) {
    Scenario scenario;
    scenario.frameRate = "0";
    scenario.cars = "21";
    scenario.write(dir.path());
    TForm1 form(ps, timers);
    // Such settings do not fail the preparation: it returns true and reports them through
    // messages, not errors.
    EXPECT_TRUE(form.FormCreate());
    ASSERT_FALSE(host.messages.empty());
    const std::string& last = host.messages.back();
    EXPECT_NE(last.find("[FrameRate] = 0"), std::string::npos) << last;
    EXPECT_NE(last.find("[Cars] = 21"), std::string::npos) << last;
    // [Tons] keeps the fixture's value, so its absence shows that the message names only the
    // offending settings.
    EXPECT_EQ(last.find("[Tons]"), std::string::npos) << last;
}

// A name that leads outside the data folder is never opened: the drive goes on as for a
// missing wave, and one message names each such name with its file and line.
TEST_F(Form1Test, FileNamesOutsideTheDataFolderAreRefusedWithTheirLine) {
    Scenario{}.write(dir.path());
    // The sibling folder's path begins with the data folder's own path text, so a check that
    // compares only leading characters would take it for inside.
    const std::filesystem::path outside = dir.path().string() + "_outside";
    std::filesystem::create_directories(outside);
    // The target is a real wave file, so a channel left empty cannot be explained by a missing or
    // unreadable file.
    testing::writeWav(outside / "run0.wav", 22050);
    // The link's own name lies inside the data folder and only its target lies outside, so the
    // name must be resolved before it can be judged.
    std::filesystem::create_symlink(outside / "run0.wav", dir.path() / "sound" / "link.wav");
    // Binary mode keeps the line ends as they are, and the swap stays within one line, so the line
    // numbers in the expected message still hold.
    auto replace = [&](const char* file, const std::string& from, const std::string& to) {
        std::ifstream in(dir.path() / file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The old text must be present: find would otherwise return npos and replace would throw
        // std::out_of_range.
        text.replace(text.find(from), from.size(), to);
        testing::writeText(dir.path() / file, text);
    };
    replace("789_line.txt", "sound\\ann0.wav", "\\etc\\passwd");
    replace("789_train.txt", "sound\\run0.wav", "sound\\link.wav");
    TForm1 form(ps, timers);
    EXPECT_TRUE(form.FormCreate());
    // Removed before the checks, since a failed ASSERT returns early and this folder is not inside
    // TempDir.
    std::filesystem::remove_all(outside);
    EXPECT_TRUE(host.errors.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Files outside the data folder are not opened\n"
                                "\\etc\\passwd (789_line.txt:12)\n"
                                "sound\\link.wav (789_train.txt:48)");
    EXPECT_FALSE(channels.loaded(0)); // the link
    EXPECT_TRUE(channels.loaded(1));  // the bell, inside
    EXPECT_FALSE(channels.loaded(2)); // the absolute name
}

TEST_F(Form1Test, PrecedingTrainNearTheEndOfTheFrameRangeWrapsAsA32BitNumber) {
    Scenario scenario;
    scenario.startPos = "2147483600";
    scenario.write(dir.path());
    TForm1 form(ps, timers);
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(ps.train.FrameIndex, 2147483600);
    // 2147483600 + 300 = 2147483900 is above the 32-bit maximum 2147483647. Subtracting 2^32 gives
    // -2147483396.
    EXPECT_EQ(ps.train.PrecedingTrainFrame,
              static_cast<std::int32_t>(2147483600LL + 300 - (1LL << 32)));
}

TEST_F(Form1Test, StartTwiceStartsEachStepOnce) {
    Scenario{}.write(dir.path());
    TForm1 form(ps, timers);
    ASSERT_TRUE(form.FormCreate());
    form.start1Click();
    form.start1Click();
    EXPECT_EQ(timers.fastStarts, 1);
    EXPECT_EQ(timers.slowStarts, 1);
    EXPECT_EQ(ps.train.WaitingForStart, 0);
}

// A data file larger than the memory left ends the preparation with a box that names the file,
// not with the bare name of the exception. The preparation runs in a child process whose
// address space is limited to a little more than it uses.
TEST_F(Form1Test, ADataFileTooLargeForTheMemoryLeftIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs an unlimited address space";
#endif
    Scenario{}.write(dir.path());
    // Adds 48 MiB of line feeds, twice the room the child gets below. The temporary stream closes
    // at the end of the statement, so the data is written before the fork.
    std::ofstream(dir.path() / "789_line.txt", std::ios::binary | std::ios::app)
        << std::string(48u << 20, '\n');
    // The limit binds a whole process, so it is set in a child and leaves the other tests alone.
    // The child's findings reach the parent only through its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t used = 0;
        while (std::getline(status, line)) {
            // The value is in kB: the label's 7 characters are cut off, stoull skips the blanks
            // and stops at the unit, and 1024 turns 200000 kB into 204800000 bytes.
            if (line.rfind("VmSize:", 0) == 0) {
                used = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
            }
        }
        // The soft limit leaves 24 MiB above current use, enough for the form but not for the 48
        // MiB file.
        const rlimit limit{used + (24u << 20), RLIM_INFINITY};
        if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(2);
        }
        TForm1 form(ps, timers);
        const bool prepared = form.FormCreate();
        const std::string expected =
            "There is not enough memory to read 789_line.txt (in " + ps.dataDir + ")";
        const bool named = host.errors.size() == 1 && host.errors[0] == expected;
        if (!named) {
            for (const std::string& e : host.errors) {
                // std::cerr writes at once, so the text still appears although _exit flushes no
                // streams.
                std::cerr << "box: " << e << "\n";
            }
        }
        // Status 0 means the box was right, 1 that it was not, and 2 above that the limit could
        // not be set. _exit skips destructors and exit handlers, so the fixture's teardown runs
        // only in the parent.
        _exit(!prepared && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal must fail
    // here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Form1Test, ClosingBeforeStartReleasesEverythingWithoutError) {
    Scenario{}.write(dir.path());
    FakePort port;
    // Marked open without calling open, so a false value after CloseQuery can only come from the
    // form closing it.
    port.openNow = true;
    ps.serial = &port;
    TForm1 form(ps, timers);
    ASSERT_TRUE(form.FormCreate());
    channels.play(0, true);
    ps.train.RemainingDistance = 1234;
    form.CloseQuery();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_FALSE(timers.idle);
    EXPECT_EQ(timers.fastStops + timers.slowStops, 0); // they never ran
    EXPECT_FALSE(port.openNow);
    EXPECT_EQ(ps.train.RemainingDistance, 0);
    for (int ch = 0; ch < SoundChannels::ChannelCount; ++ch) {
        EXPECT_FALSE(channels.loaded(ch)) << ch;
    }
    form.start1Click(); // a closed window starts nothing
    EXPECT_EQ(timers.fastStarts, 0);
}

TEST_F(Form1Test, BackClickClosesLikeTheCloseBox) {
    Scenario{}.write(dir.path());
    TForm1 form(ps, timers);
    ASSERT_TRUE(form.FormCreate());
    form.start1Click();
    bool hidden = false;
    // There is no window in the test, so this callback stands in its place and records that
    // BackClick asked for hiding.
    form.hideWindow = [&] { hidden = true; };
    form.BackClick();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(form.closed());
    EXPECT_FALSE(timers.fast || timers.slow || timers.idle);
}

TEST_F(Form1Test, ASecondDriveKeepsWhatItsPreparationDoesNotSet) {
    Scenario{}.write(dir.path());
    {
        TForm1 first(ps, timers);
        ASSERT_TRUE(first.FormCreate());
        first.start1Click();
        ps.train.FilmSpeed = 42;
        ps.train.EBIdleCount = 77;
        ps.train.FrameIndex = 555;
        // The handle flags the driver left behind.
        ps.train.HoldPosition = 1;
        ps.train.AutoRun = 1;
        ps.train.PowerChanged = 1;
        ps.controls.HoldLeft = 1;
        ps.controls.KeySwap = 1;
        first.CloseQuery();
    }
    // Taken after the first form is gone: the model belongs to ps, not to the form. The pointer is
    // only compared, not followed, because the second form's constructor replaces the model.
    const Form1Model* firstModel = ps.form1.get();
    CountingTimers again;
    TForm1 second(ps, again);
    EXPECT_NE(ps.form1.get(), firstModel);
    ASSERT_TRUE(second.FormCreate());
    EXPECT_EQ(ps.train.FilmSpeed, 42);
    EXPECT_EQ(ps.train.EBIdleCount, 77);
    EXPECT_EQ(ps.train.FrameIndex, 100);
    EXPECT_EQ(ps.form1->Label4.caption, "Alpha");
    // Closing the first drive unloaded the channels, so the second preparation must have loaded
    // them anew.
    EXPECT_TRUE(channels.loaded(0));
    // ... but every flag of the handle state starts at 0 again.
    EXPECT_EQ(ps.train.HoldPosition, 0);
    EXPECT_EQ(ps.train.AutoRun, 0);
    EXPECT_EQ(ps.train.PowerChanged, 0);
    EXPECT_EQ(ps.controls.HoldLeft, 0);
    EXPECT_EQ(ps.controls.KeySwap, 0);
}

} // namespace
} // namespace evo
