// The generated demo scenario: it loads without a single box, every file it names exists, and
// each train can be driven from its first station to a stop at the second.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ProgramState.h"
#include "data/MasconFile.h"
#include "data/RouteReader.h"
#include "data/StringFile.h"
#include "data/TrainReader.h"
#include "e2e/StateField.h"
#include "platform/FilePaths.h"
#include "support/TestHost.h"

namespace {

using evo::field;

const std::string Demo = std::string(EVO_BINARY_DIR) + "/demo";

struct HeadlessRun {
    std::vector<std::string> states; // JSON lines
    std::string errors;              // what the program printed as boxes or notes
};

// Runs the program headless over the demo with a script; collects state lines and stderr.
HeadlessRun runHeadless(const std::string& train, const std::string& script) {
    const auto dir = std::filesystem::path(EVO_BINARY_DIR) / "e2e-work";
    std::filesystem::create_directories(dir);
    // One file set per test and train: ctest runs the tests of this program in parallel.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    const std::string base = (dir / (test + "-" + train)).string();
    std::ofstream(base + ".txt") << script;
    const std::string cmd = std::string(EVO_BINARY_DIR) + "/app/evoruvozu --headless --data '" +
                            Demo + "' --train " + train + " --script '" + base + ".txt' --state '" +
                            base + ".jsonl' 2> '" + base + ".err'";
    HeadlessRun r;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(base + ".jsonl");
    for (std::string line; std::getline(in, line);) {
        r.states.push_back(line);
    }
    std::ifstream err(base + ".err");
    r.errors.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return r;
}

double number(const std::string& json, const std::string& key) {
    return std::atof(field(json, key).c_str());
}

// The demo as the readers see it.
struct Loaded {
    std::unique_ptr<evo::ProgramState> ps = std::make_unique<evo::ProgramState>();
    evo::TestHost host;
    explicit Loaded(const std::string& train) {
        ps->dataDir = Demo;
        ps->host = &host;
        ps->form1 = std::make_unique<evo::Form1Model>();
        ps->train.TrainPrefix = train;
        evo::readMasconFile(*ps);
        evo::readRouteFile(*ps);
        evo::readStringFile(*ps);
        evo::readTrainFile(*ps);
    }
};

class DemoTrain : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoTrain, LoadsWithoutAnyBoxAndEveryNamedFileExists) {
    Loaded d(GetParam());
    EXPECT_TRUE(d.host.errors.empty()) << d.host.errors.front();
    EXPECT_TRUE(d.host.messages.empty()) << d.host.messages.front();
    const evo::RouteFile& r = d.ps->route;
    const evo::TrainFile& t = d.ps->trainFile;
    ASSERT_GE(r.Stations.count, 2);

    std::vector<std::string> names{r.VideoPath,
                                   r.StafFile,
                                   "move\\opening.avi",
                                   "image\\title\\title.jpg",
                                   "operation.txt",
                                   "readme.html",
                                   "image\\staf_789B.bmp",
                                   "image\\701_doortemp.bmp",
                                   "image\\789_atc.bmp",
                                   "image\\789_ats.bmp"};
    for (const std::string& s : r.AnnounceSounds) {
        names.push_back(s);
    }
    for (const std::string& s : r.KankoFiles) {
        names.push_back(s);
    }
    for (int i = 6; i < r.KankoList.count; ++i) {
        names.push_back(r.KankoList[i].File);
    }
    for (const std::string& s : t.DriveSounds) {
        names.push_back(s);
    }
    for (const std::string v : {"teishi2", "chui2", "gensoku2", "sinko2", "seigen2", "shuppatsu2",
                                "jonai2", "H2", "S_C2", "chui3", "gensoku3", "sinko3"}) {
        names.push_back("sound\\line\\kanko\\" + v + ".wav");
    }
    for (const std::string& n : names) {
        EXPECT_TRUE(std::filesystem::exists(evo::resolveDataPath(Demo, n))) << n;
    }
    // Every signal's name has its calling voice.
    for (const evo::SignalData& g : r.Signals) {
        bool voiced = false;
        for (int i = 6; i < r.KankoList.count; ++i) {
            voiced = voiced || r.KankoList[i].Text == g.Name;
        }
        EXPECT_TRUE(voiced) << "signal at frame " << g.Position;
    }
}

// The headless program prepares the driving window without printing a box.
TEST_P(DemoTrain, PreparesTheDrivingWindowSilently) {
    const HeadlessRun run = runHeadless(GetParam(), "state\nstart\nrun 2s\nstate\nclose\n");
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(run.states.size(), 2u);
    EXPECT_EQ(field(run.states[1], "WaitingForStart"), "0");
    EXPECT_EQ(field(run.states[1], "ForcedEB"), "0");
}

// A driver's script: wait for the departure, release the brake, take full power for
// `powerMs`, brake and wait for the stop. The horn keeps the EB device quiet.
// With `sample`, a state line is written every second while the train comes to rest.
std::string driveScript(const std::string& train, int powerMs, bool sample = false) {
    const bool twoHandle = train == "789";
    std::ostringstream s;
    s << "start\nrun 25s\n";
    for (int i = 0; i < (twoHandle ? 8 : 0); ++i) {
        s << "char ,\n";
    }
    for (int i = 0; i < (twoHandle ? 5 : 7); ++i) {
        s << "char z\n";
    }
    for (int left = powerMs; left > 0; left -= 20000) {
        s << "run " << std::min(left, 20000) << "ms\nchar 3\n";
    }
    s << (twoHandle
              ? "char a\nchar a\nchar a\nchar a\nchar a\nchar .\nchar .\nchar .\nchar .\nchar .\n"
              : "char 5\nchar a\nchar a\n");
    for (int i = 0; i < 5; ++i) {
        if (sample) {
            for (int k = 0; k < 20; ++k) {
                s << "run 1s\nstate\n";
            }
        } else {
            s << "run 20s\n";
        }
        s << "char 3\n";
    }
    s << "state\nrun 6s\nstate\n";
    return s.str();
}

// Finds the power time that stops the train inside the window of station 1, as a driver
// learns the brake point: the first state line is at rest, the second 6 s later.
bool stopInWindow(const std::string& train, const evo::StationData& next, HeadlessRun& stop,
                  int* powerMs = nullptr) {
    int lo = 0;
    int hi = 300000;
    for (int iter = 0; iter < 24 && hi - lo >= 100; ++iter) {
        const int mid = (lo + hi) / 2 / 100 * 100;
        stop = runHeadless(train, driveScript(train, mid));
        if (stop.states.size() != 2u) {
            ADD_FAILURE() << stop.errors;
            return false;
        }
        const double frame = number(stop.states[0], "FrameIndex");
        if (frame < next.StartFrame) {
            lo = mid;
        } else if (frame > next.EndFrame) {
            hi = mid;
        } else {
            if (powerMs) {
                *powerMs = mid;
            }
            return true;
        }
    }
    return false;
}

TEST_P(DemoTrain, DrivesFromTheFirstStationToAStopInTheSecond) {
    Loaded d(GetParam());
    ASSERT_GE(d.ps->route.Stations.count, 2);
    const evo::StationData& next = d.ps->route.Stations[1];
    HeadlessRun stop;
    ASSERT_TRUE(stopInWindow(GetParam(), next, stop))
        << "no brake point stops the train in the window";
    const std::string& s = stop.states[0];
    EXPECT_EQ(field(s, "Speed"), "0.0000");
    EXPECT_EQ(field(s, "ForcedEB"), "0");
    EXPECT_GE(number(s, "FrameIndex"), next.StartFrame);
    EXPECT_LE(number(s, "FrameIndex"), next.EndFrame);
}

// Once the train rests in the platform window, the doors open by themselves.
TEST_P(DemoTrain, OpensTheDoorsAtTheSecondStation) {
    Loaded d(GetParam());
    ASSERT_GE(d.ps->route.Stations.count, 2);
    HeadlessRun stop;
    int powerMs = 0;
    ASSERT_TRUE(stopInWindow(GetParam(), d.ps->route.Stations[1], stop, &powerMs));
    // The train may arrive after the departure time: then the doors open and close again
    // within seconds, so look at every second after the brake application.
    const HeadlessRun sampled = runHeadless(GetParam(), driveScript(GetParam(), powerMs, true));
    bool opened = false;
    for (const std::string& line : sampled.states) {
        opened = opened || (field(line, "Speed") == "0.0000" && field(line, "DoorsOpen") == "1");
    }
    EXPECT_TRUE(opened) << sampled.errors;
}

// A gamepad drives the train from start to stop: the D-pad held down takes power a step at a
// time like turns of the wheel, held up it brakes; B sounds the horn.
TEST_P(DemoTrain, AGamepadDrivesFromStartToStop) {
    const HeadlessRun r = runHeadless(GetParam(), "start\nrun 25s\npad add 045E:028E Pad\n"
                                                  "pad button 6 down\npad button 6 up\n"
                                                  "pad hat 0 down\nrun 4s\npad hat 0 centre\n"
                                                  "run 20s\npad button 1 down\npad button 1 up\n"
                                                  "state\npad hat 0 up\nrun 1500ms\n"
                                                  "pad hat 0 centre\nrun 40s\nstate\n");
    ASSERT_EQ(r.states.size(), 2u) << r.errors;
    EXPECT_EQ(field(r.states[0], "Pad"), "Pad");
    EXPECT_GT(number(r.states[0], "PowerNotch"), 2);
    EXPECT_GT(number(r.states[0], "Speed"), 10.0) << r.states[0];
    EXPECT_EQ(field(r.states[1], "PowerNotch"), "0");
    EXPECT_LT(number(r.states[1], "BrakeNotch"), 0);
    EXPECT_EQ(field(r.states[1], "Speed"), "0.0000") << r.states[1];
}

INSTANTIATE_TEST_SUITE_P(Trains, DemoTrain, ::testing::Values("789", "701"));

} // namespace
