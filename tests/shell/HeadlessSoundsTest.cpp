// A headless drive whose state lines show the train sounds' volumes and frequencies: the
// running-sound bands while the train gathers speed, the motor sounds under power and under
// the brake, and the brake squeal while braking hard to a stop.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ScenarioFixture.h"

namespace evo {
namespace {

// The fixture line with a train of 13 running bands (channels 0..12, a 22050 Hz wave), the
// squeal on channel 13 (11025 Hz), the emergency sound on channel 14 and two motor sounds on a
// 20000 Hz wave: channel 100 a power sound (0..60 km/h, rate 0.5..1.5, a flat 10 percent),
// channel 101 a brake sound (0..80 km/h, rate 1..2, a flat 40 percent). The other sound
// settings point at channel 60, which holds no wave.
void writeScenario(const std::filesystem::path& dir) {
    testing::Scenario line;
    line.withTrainFile = false;
    line.write(dir);
    std::string train = "[Handle]\r\n1\r\n[BrakeType]\r\n2\r\n[Brake]\r\n9\r\n[Power]\r\n4\r\n"
                        "[V1]\r\n40\r\n[V2]\r\n70\r\n[PowerRate1]\r\n3.0\r\n[PowerRate2]\r\n2.5\r\n"
                        "[PowerRate3]\r\n1.5\r\n[BrakeRate]\r\n4.0\r\n[PowerDelay]\r\n2\r\n"
                        "[BrakeDelay]\r\n3\r\n[BrakeUp]\r\n50\r\n[BrakeDown]\r\n50\r\n"
                        "[EBPress]\r\n440\r\n[HighAirPress]\r\n880\r\n[LowAirPress]\r\n780\r\n"
                        "[Mt]\r\n100\r\n[Cars]\r\n4\r\n[Tons]\r\n140\r\n[EB]\r\n0\r\n"
                        "[MaxSpeed]\r\n110\r\n[Lose_elec]\r\n40\r\n"
                        "[Sound_squeak]\r\n13\r\n[Sound_EB]\r\n14\r\n";
    for (const char* key : {"Sound_br1", "Sound_br2", "Sound_Ats1", "Sound_Ats2", "Sound_Atc",
                            "Sound_Horn", "Sound_Horn2", "Sound_DoorOpen", "Sound_DoorClose",
                            "Sound_EBring", "CP_Start", "CP_Cnt", "CP_End", "Stop"}) {
        train += std::string("[") + key + "]\r\n60\r\n";
    }
    train += "[DriveSound]\r\n";
    for (int band = 0; band < 13; ++band) {
        train += "sound\\run.wav\r\n";
    }
    train += "sound\\squeak.wav\r\nsound\\eb.wav\r\n#\r\n"
             "[MotorSound]\r\n"
             "sound\\motor.wav\r\n0\r\n0\r\n60\r\n0.5\r\n1.5\r\n10\r\n10\r\n"
             "sound\\motor.wav\r\n1\r\n0\r\n80\r\n1\r\n2\r\n40\r\n40\r\n#\r\n";
    testing::writeText(dir / "789_train.txt", train);
    testing::writeWav(dir / "sound" / "run.wav", 22050);
    testing::writeWav(dir / "sound" / "squeak.wav", 11025, 11025);
    testing::writeWav(dir / "sound" / "eb.wav", 4410);
    testing::writeWav(dir / "sound" / "motor.wav", 20000, 20000);
}

// The text of a top-level field of a state line: a string without its quotes, an object or
// array as written, or a number.
std::string field(const std::string& json, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos) {
        return {};
    }
    const auto p = at + k.size();
    if (json[p] == '"') {
        return json.substr(p + 1, json.find('"', p + 1) - p - 1);
    }
    if (json[p] == '{' || json[p] == '[') {
        return json.substr(p, json.find(json[p] == '{' ? '}' : ']', p) - p + 1);
    }
    return json.substr(p, json.find_first_of(",}", p) - p);
}

TEST(HeadlessSounds, StateLinesShowTheVolumesAndFrequenciesOfTheTrainSounds) {
    testing::TempDir dir;
    writeScenario(dir.path());
    // Start, stand 5 s in emergency braking, release the brake, full power for 20 s, then
    // power off and emergency braking to a stop.
    std::string script = "start\nrun 5s\nstate\n";
    for (int i = 0; i < 9; ++i) {
        script += "char ,\n";
    }
    script += "char z\nchar z\nchar z\nchar z\nrun 10s\nstate\nrun 10s\nstate\n"
              "char a\nchar a\nchar a\nchar a\nchar /\n"
              "run 1s\nstate\nrun 2s\nstate\nrun 6700ms\nstate\nrun 700ms\nstate\n"
              "run 4600ms\nstate\n";
    const std::filesystem::path scriptFile = dir.path() / "drive.txt";
    const std::filesystem::path states = dir.path() / "state.jsonl";
    testing::writeText(scriptFile, script);
    const std::string command = std::string(EVO_BINARY_DIR) + "/app/evoruvozu --headless --data '" +
                                dir.path().string() + "' --train 789 --script '" +
                                scriptFile.string() + "' --state '" + states.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream in(states);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }

    // Each instant: the speed and brake cylinder pressure the drive reaches (the inputs of the
    // sound laws), then the channels, volumes and frequencies worked out from them.
    // Percent law: p -> round(2000 log10(p / 100)): 100 -> 0, 90 -> -92, 70 -> -310,
    // 40 -> -796, 31 -> -1017, 30 -> -1046, 13 -> -1772, 10 -> -2000, 1 -> -4000.
    // Motor frequency: round(20000 x rate), rate on the line through the entry's two ends.
    struct Instant {
        const char* what;
        const char* StepCount;
        const char* Speed;
        const char* BCPress;
        const char* Playing;
        const char* Volumes;
        const char* Frequencies;
    } instants[] = {
        // R = 0: band 0 full, band 1 at 1 percent; the motors decay to 1 percent and no rate
        // was ever set (v is not above SpeedLow 0), so every channel plays at its own rate.
        {"standstill", "50", "0.0000", "440.0000", "[0,1,100,101]",
         R"({"0":0,"1":-4000,"100":-4000,"101":-4000})",
         R"({"0":22050,"1":22050,"100":20000,"101":20000})"},
        // R = 9: bands 0 and 1 at 10 and 90 percent. The power sound climbed 1, 4, 7, 10 and
        // holds its flat target; the brake sound, of the other kind, stays at 1.
        // 20000 x (0.5 + 9.0565 / 60) = 13018.8; 20000 x (1 + 9.0565 / 80) = 22264.1.
        {"gathering speed", "150", "9.0565", "84.1646", "[0,1,100,101]",
         R"({"0":-2000,"1":-92,"100":-2000,"101":-4000})",
         R"({"0":22050,"1":22050,"100":13019,"101":22264})"},
        // R = 33: bands 3 and 4 at 70 and 30 percent; bands 0 to 2 were stopped on the way.
        // 20000 x (0.5 + 33.3191 / 60) = 21106.4; 20000 x (1 + 33.3191 / 80) = 28329.8.
        {"full power", "250", "33.3191", "0.0000", "[3,4,100,101]",
         R"({"3":-310,"4":-1046,"100":-2000,"101":-4000})",
         R"({"3":22050,"4":22050,"100":21106,"101":28330})"},
        // 1 s of emergency braking: the squeal loops at its own rate, round(-250000 / 89.9991)
        // = -2778; the brake sound rose by 3 in each of 10 steps to 31; the power sound keeps
        // its level while the handle brakes. 20000 x (0.5 + 33.3456 / 60) = 21115.2;
        // 20000 x (1 + 33.3456 / 80) = 28336.4.
        {"braking hard", "260", "33.3456", "89.9991", "[3,4,13,100,101]",
         R"({"3":-310,"4":-1046,"13":-2778,"100":-2000,"101":-1017})",
         R"({"3":22050,"4":22050,"13":11025,"100":21115,"101":28336})"},
        // R = 30: band 3 full, band 4 at 1 percent. round(-250000 / 293.3304) = -852; the brake
        // sound reached its target 40 after 13 steps and holds it.
        // 20000 x (0.5 + 29.5923 / 60) = 19864.1; 20000 x (1 + 29.5923 / 80) = 27398.1.
        {"braking at 30 km/h", "280", "29.5923", "293.3304", "[3,4,13,100,101]",
         R"({"3":0,"4":-4000,"13":-852,"100":-2000,"101":-796})",
         R"({"3":22050,"4":22050,"13":11025,"100":19864,"101":27398})"},
        // R = 3: bands 0 and 1 at 70 and 30 percent; the last step above 3 km/h sets the squeal
        // to round(-250000 / 443.3289) = -564. 20000 x (0.5 + 3.0430 / 60) = 11014.3;
        // 20000 x (1 + 3.0430 / 80) = 20760.8.
        {"last squeal step", "347", "3.0430", "443.3289", "[0,1,13,100,101]",
         R"({"0":-310,"1":-1046,"13":-564,"100":-2000,"101":-796})",
         R"({"0":22050,"1":22050,"13":11025,"100":11014,"101":20761})"},
        // R = 0 since the step before (0.4687 km/h): the squeal faded 7 steps, -564 - 700; the
        // power sound decayed to 1; the brake sound 40 - 15 = 25, then + 3 - 15 = 13.
        // 20000 x (0.5 + 0.0344 / 60) = 10011.5; 20000 x (1 + 0.0344 / 80) = 20008.6.
        {"coming to rest", "354", "0.0344", "443.3289", "[0,1,13,100,101]",
         R"({"0":0,"1":-4000,"13":-1264,"100":-4000,"101":-1772})",
         R"({"0":22050,"1":22050,"13":11025,"100":10011,"101":20009})"},
        // At rest: the squeal went under -5000 after 45 fading steps and stopped; the motors
        // decayed to 1 and keep the rates of the last step that set them.
        {"at rest", "400", "0.0000", "443.3289", "[0,1,100,101]",
         R"({"0":0,"1":-4000,"100":-4000,"101":-4000})",
         R"({"0":22050,"1":22050,"100":10011,"101":20009})"},
    };
    ASSERT_EQ(lines.size(), std::size(instants));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Instant& e = instants[i];
        const std::string& s = lines[i];
        EXPECT_EQ(field(s, "StepCount"), e.StepCount) << e.what;
        EXPECT_EQ(field(s, "Speed"), e.Speed) << e.what;
        EXPECT_EQ(field(s, "BCPress"), e.BCPress) << e.what;
        EXPECT_EQ(field(s, "Playing"), e.Playing) << e.what;
        EXPECT_EQ(field(s, "Volumes"), e.Volumes) << e.what;
        EXPECT_EQ(field(s, "Frequencies"), e.Frequencies) << e.what;
    }
}

} // namespace
} // namespace evo
