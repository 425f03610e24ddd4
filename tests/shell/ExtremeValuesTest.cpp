// Every number of the data files at each 32-bit extreme: the preparation, Start, a drive with
// every kind of input and a paint of the cab run to their end. In the sanitizer build, where an
// UndefinedBehaviorSanitizer report ends the test, this finds every overflow a data file can
// cause.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "gui/ImageFile.h"
#include "gui/driving/Form1View.h"
#include "shell/HeadlessRunner.h"
#include "shell/HeadlessScript.h"
#include "shell/ScenarioFixture.h"
#include "support/TestHost.h"

namespace evo {
namespace {

using testing::TempDir;
using testing::writeText;
using testing::writeWav;

using Lines = std::vector<std::string>;

// One set-up of the train: its prefix and the settings that choose the code paths.
struct Variant {
    const char* name;
    const char* prefix;
    const char* handle;
    const char* brakeType;
    const char* hold;
    const char* atsType;
    const char* startPos; // near 49000 train "789" crosses into its ATC territory
};

const Variant Variants[] = {
    {"TwoHandlesSteppedBrakeATS", "789", "1", "1", "1", "0", "100"},
    {"OneHandleAutomaticBrakeATC", "701", "0", "0", "0", "2", "100"},
    {"OneHandleThirdBrakeAtTheATCBoundary", "789", "0", "2", "0", "0", "48990"},
};

// Test names show the variant's name, not its bytes.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

// A route that gives every key and every list of the route file.
Lines routeLines(const Variant& v) {
    return {
        "[LineName]", "Sweep Line", "[StartPos]", v.startPos, "[FrameRate]", "30", "[Staf]",
        "image\\staf.bmp", "[StartTime]", "36000", "[Speed_YY]", "25", "[Speed_Y]", "45",
        "[Speed_YG]", "65", "[Speed_G]", "110", "[Path]", "none.avi", "[Pre_Time]", "10",
        "[AnnounceSound]", "sound\\a.wav", "sound\\b.wav", "#", "[KankoSound1]", "sound\\a.wav",
        "sound\\a.wav", "sound\\a.wav", "sound\\a.wav", "sound\\a.wav", "sound\\a.wav",
        "[KankoSound2]", "CALL", "sound\\b.wav", "#",
        // [Sound]: channel, start, end, reference speed, mode
        "[Sound]", "0", "50", "5000", "40", "0", "1", "120", "5000", "0", "1", "#", "[Tunnel]",
        "150", "3000", "#",
        // [Station]: name, stop type, start, end, sound, announce time, depart time, next distance
        "[Station]", "Alpha", "0", "90", "110", "0", "30", "36300", "500", "Beta", "0", "600",
        "620", "1", "60", "36900", "500", "Gamma", "1", "1900", "1920", "0", "0", "0", "0", "#",
        "[StopSound]", "200", "#",
        // [Signal]: control, name, kind, visible from, position, fixed aspect, fixed until
        "[Signal]", "0", "S1", "0", "100", "400", "0", "0", "1", "S2", "1", "500", "900", "2",
        "700", "#", "[Slope]", "2.5", "100", "400", "-3.5", "400", "900", "#", "[Sign]", "0", "100",
        "400", "#",
        // [SpeedLimit]: limit, warning frame, start, end
        "[SpeedLimit]", "60", "150", "200", "600", "#", "[SignImageList]", "image\\signs.bmp", "#",
        "[OtherImageList]", "image\\other.bmp", "#", "[SignalImageList]", "image\\signal.bmp", "#",
        // [SpeedUnit]: start, end, start speed, end speed
        "[SpeedUnit]", "0", "10000", "40", "40", "#"};
}

// A train that gives every key of the train file, every lamp and needle with a picture.
Lines trainLines(const Variant& v) {
    // clang-format off
    Lines l = {"[Handle]", v.handle, "[BrakeType]", v.brakeType, "[Brake]", "8",
               "[Power]", "4", "[Hold]", v.hold, "[V1]", "40", "[V2]", "70",
               "[PowerRate1]", "3.0", "[PowerRate2]", "2.5", "[PowerRate3]", "1.5",
               "[BrakeRate]", "4.0", "[PowerDelay]", "2", "[BrakeDelay]", "3",
               "[BrakeUp]", "50", "[BrakeDown]", "50", "[EBPress]", "440",
               "[HighAirPress]", "880", "[LowAirPress]", "780", "[Curr1]", "300",
               "[Curr2]", "200", "[DoorType]", "1", "[Mt]", "100.0", "[Tt]", "60.0",
               "[Cars]", "4", "[Tons]", "140.0", "[EB]", "1", "[MaxSpeed]", "110",
               "[Lose_elec]", "1", "[Mc]", "2", "[ATS_Type]", v.atsType,
               "[ATS_Alert]", "45", "[ATS_Time]", "5", "[ATS_Cnt]", "3"};
    // clang-format on
    const char* sounds[] = {"[Sound_br1]",       "[Sound_br2]",    "[Sound_EB]",
                            "[Sound_Ats1]",      "[Sound_Ats2]",   "[Sound_Atc]",
                            "[Sound_Horn]",      "[Sound_Horn2]",  "[Sound_DoorOpen]",
                            "[Sound_DoorClose]", "[Sound_EBring]", "[Sound_squeak]"};
    for (const char* key : sounds) {
        l.insert(l.end(), {key, "1"});
    }
    l.insert(l.end(), {"[CP_Start]", "700", "[CP_Cnt]", "5", "[CP_End]", "850", "[Stop]", "5"});
    // [MotorSound]: file, kind, speed low/high, rate low/high, volume low/high
    l.insert(l.end(), {"[MotorSound]", "sound\\a.wav", "0", "0", "60", "0.5", "1.5", "50", "100",
                       "sound\\b.wav", "1", "10", "90", "0.8", "1.2", "20", "80", "#"});
    l.insert(l.end(), {"[DriveSound]", "sound\\a.wav", "sound\\b.wav", "#"});
    l.insert(l.end(), {"[Clock]", "520", "250", "40", "[Panel]", "image\\panel.bmp", "0", "240",
                       "[Panel2]", "image\\panel.bmp", "0", "240"});
    for (const char* lamp :
         {"[Lamp_Door]", "[Lamp_Power]", "[Lamp_EB]", "[Lamp_Gen]", "[Lamp_Air]", "[Lamp_Ele]",
          "[Lamp_Ats]", "[Lamp_G]", "[Lamp_YG]", "[Lamp_Y]", "[Lamp_YY]", "[Lamp_R]"}) {
        l.insert(l.end(), {lamp, "image\\lamp.bmp", "300", "260"});
    }
    for (const char* needle : {"[Needle_Speed]", "[Needle_BC]", "[Needle_SAP]", "[Needle_ER]",
                               "[Needle_MR]", "[Needle_V]", "[Needle_I]"}) {
        // file, left, top, width, height, zero angle, degrees per unit
        l.insert(l.end(), {needle, "image\\needle.bmp", "20", "260", "60", "60", "-135", "2.5"});
    }
    l.insert(l.end(), {"[NotchImageList]", "400", "300", "400", "340", "image\\notch.bmp", "#"});
    l.insert(l.end(),
             {"[Others]", "image\\lamp.bmp", "100", "300", "image\\lamp.bmp", "120", "300", "#"});
    return l;
}

std::string join(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\r\n";
    }
    return out;
}

bool isNumber(const std::string& line) {
    double v = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    return !line.empty() && ec == std::errc() && end == line.data() + line.size();
}

// The drive: every handle, key, wheel and serial input, jumps along the route and in time.
const char* const Script = "start\n"
                           "char f\nchar 5\nchar ,\nchar ,\nchar z\nchar z\nchar 8\n"
                           "run 2s\nvkey F12\nvkey F12\nvkey F12\nrun 2s\n"
                           "vkey Enter\nvkey F8\nvkey F6\nrun 1s\nvkey F10\nvkey F9\n"
                           "char .\nchar a\nchar q\nchar /\nchar 3\nchar 6\nwheel up\nwheel down\n"
                           "serial P1xxx\\r\nrun 2s\nchar 0\nchar d\nchar r\nchar space\n"
                           "vkey F1\nvkey F2\nvkey F1 shift\nvkey F2 shift\nvkey ScrollLock\n"
                           "station 1\nrun 1s\nvkey F7\nvkey F5\nvkey F11\nrun 1s\n"
                           "screenshot SHOT\nstate\nclose\n";

// Paints the cab as the window does, into memory (a PNG file for every case would take most of
// the test's time).
bool paintCab(const ProgramState& ps, const std::string&) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        static QGuiApplication app(argc, argv);
    }
    QImage image(ps.form1->clientWidth, ps.form1->clientHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    paintForm1(painter, ps);
    return true;
}

class ExtremeValues : public ::testing::TestWithParam<Variant> {
protected:
    TempDir dir;
    const Variant& variant = GetParam();

    void SetUp() override {
        const auto& d = dir.path();
        writeText(d / "mascon.txt", "P1xxx\r\nP2xxx\r\n#\r\n");
        writeText(d / "string.txt", "[Forward]\r\nF\r\n[Neutral]\r\nN\r\n[Reverse]\r\nR\r\n"
                                    "[EB]\r\nEB\r\n[Neut]\r\nN\r\n[Neut2]\r\nN\r\n");
        writeWav(d / "sound" / "a.wav", 2205);
        writeWav(d / "sound" / "b.wav", 4410);
        struct Bitmap {
            const char* name;
            int w, h;
        } bitmaps[] = {
            {"staf.bmp", 40, 40},     {"signs.bmp", 250, 50},  {"other.bmp", 100, 50},
            {"signal.bmp", 200, 100}, {"panel.bmp", 640, 200}, {"lamp.bmp", 12, 12},
            {"needle.bmp", 60, 60},   {"notch.bmp", 480, 24},  {"staf_789B.bmp", 40, 40},
            {"789_atc.bmp", 20, 20},  {"789_ats.bmp", 20, 20}, {"701_doortemp.bmp", 5, 25}};
        std::filesystem::create_directories(d / "image");
        for (const Bitmap& b : bitmaps) {
            ASSERT_TRUE(
                saveImageFile((d / "image" / b.name).string(), Image(b.w, b.h, 0xFF336699u)));
        }
    }

    // Writes the two data files and drives the script; the host's boxes are returned.
    void drive(const Lines& route, const Lines& train, TestHost& host, bool toPng = false) {
        const std::string prefix = variant.prefix;
        writeText(dir.path() / (prefix + "_line.txt"), join(route));
        writeText(dir.path() / (prefix + "_train.txt"), join(train));
        SimulatedChannels channels;
        ProgramState ps;
        ps.dataDir = dir.path().string();
        ps.train.TrainPrefix = prefix;
        ps.host = &host;
        ps.channels = &channels;
        std::ostringstream sink;
        HeadlessRunner::Io io;
        io.err = &sink;
        io.state = &sink;
        io.terminated = [&host] { return host.terminated; };
        io.screenshot = toPng ? paintForm1ToPng : paintCab;
        HeadlessRunner runner(ps, std::move(io));
        runner.open();
        if (host.terminated) {
            return;
        }
        std::string text = Script;
        text.replace(text.find("SHOT"), 4, (dir.path() / "shot.png").string());
        std::vector<ScriptCommand> script;
        std::string error;
        ASSERT_TRUE(parseScript(text, nullptr, script, error)) << error;
        runner.runScript(script);
        EXPECT_FALSE(runner.writeFailed());
    }
};

TEST_P(ExtremeValues, TheFixtureDrivesCleanly) {
    TestHost host;
    drive(routeLines(variant), trainLines(variant), host, true);
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    EXPECT_TRUE(host.messages.empty()) << ::testing::PrintToString(host.messages);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot.png"));
}

TEST_P(ExtremeValues, EveryNumberAtEach32BitExtremeDrivesToTheEnd) {
    const Lines route = routeLines(variant);
    const Lines train = trainLines(variant);
    struct File {
        const char* name;
        const Lines& lines;
    } files[] = {{"line", route}, {"train", train}};
    int cases = 0;
    for (const File& f : files) {
        for (std::size_t i = 0; i < f.lines.size(); ++i) {
            if (!isNumber(f.lines[i])) {
                continue;
            }
            std::vector<const char*> extremes = {"-2147483648", "2147483647"};
            if (f.lines[i].find('.') != std::string::npos) {
                // A decimal may also be as large as a Fixed4 holds, or an extended one.
                extremes.insert(extremes.end(), {"-9.1e14", "9.1e14", "-1e4000", "1e4000"});
            }
            for (const char* extreme : extremes) {
                Lines changed = f.lines;
                changed[i] = extreme;
                // Printed first: when a sanitizer ends the test, the last line names the case.
                std::cerr << "extreme: " << f.name << ":" << i + 1 << " = " << extreme << "\n";
                SCOPED_TRACE(std::string(f.name) + ":" + std::to_string(i + 1) + " = " + extreme);
                TestHost host;
                bool inRoute = &f.lines == &route;
                drive(inRoute ? changed : route, inRoute ? train : changed, host);
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 300);
}

INSTANTIATE_TEST_SUITE_P(Trains, ExtremeValues, ::testing::ValuesIn(Variants),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace evo
