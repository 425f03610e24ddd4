/*
 * Gives a test a scratch folder of its own and a small data set of text and wave files to put in
 * it. A test changes the public fields of a Scenario where its case needs other values, then calls
 * write with the folder's path. The values go into the files as plain text, so a test can also
 * write one that does not parse.
 */
#pragma once

#include <filesystem>

#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestWave.h"

namespace evo::testing {

// An ofstream makes no folders, so the parent is made first. Binary mode keeps each \r\n as given,
// and an existing file is replaced.
inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder under the system's temporary folder, removed with the fixture.
class TempDir {
public:
    TempDir() {
        // This is null outside a running test, so a TempDir has to be made while one runs, as a
        // fixture member is. Two in the same test would get the same path, and the second would
        // empty the first.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("evo_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            // Parameterised tests have slashes in their names, which would turn the one folder
            // into nested ones.
            if (c == '/') {
                c = '_';
            }
        }
        // The process id keeps two runs of the same test (two build folders) apart.
        name += "_" + std::to_string(::getpid());
        path_ = std::filesystem::temp_directory_path() / name;
        // Clears what a crashed run with the same process id may have left.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A small scenario for train "789": three stations, two drive sounds, one route sound.
struct Scenario {
    std::string startPos = "100";
    std::string frameRate = "30";
    std::string cars = "4";
    std::string ebSetting = "1";
    bool withTrainFile = true;
    // Written after the # that ends the drive sounds, so it needs its own [Key] line and \r\n line
    // ends.
    std::string trainExtra; // more keys of the train file

    void write(const std::filesystem::path& dir) const {
        writeText(dir / "mascon.txt", "P1xxx\r\nP2xxx\r\n#\r\n");
        writeText(dir / "string.txt", "[Forward]\r\nFWD-T\r\n[Neutral]\r\nN\r\n[Reverse]\r\nREV\r\n"
                                      "[EB]\r\nEB\r\n[Neut]\r\nN\r\n[Neut2]\r\nN\r\n");
        writeText(dir / "789_line.txt",
                  "[LineName]\r\nFixture Line\r\n[StartPos]\r\n" + startPos +
                      "\r\n[FrameRate]\r\n" + frameRate +
                      "\r\n[StartTime]\r\n972000\r\n[Pre_Time]\r\n10\r\n"
                      "[AnnounceSound]\r\nsound\\ann0.wav\r\n#\r\n"
                      "[Station]\r\n"
                      "Alpha\r\n0\r\n90\r\n110\r\n0\r\n0\r\n0\r\n0\r\n"
                      "Beta\r\n0\r\n900\r\n920\r\n0\r\n0\r\n0\r\n0\r\n"
                      "Gamma\r\n0\r\n1900\r\n1920\r\n0\r\n0\r\n0\r\n0\r\n#\r\n");
        if (withTrainFile) {
            writeText(dir / "789_train.txt",
                      "[Handle]\r\n1\r\n[BrakeType]\r\n1\r\n[Brake]\r\n9\r\n[Power]\r\n4\r\n"
                      "[V1]\r\n40\r\n[V2]\r\n70\r\n[PowerRate1]\r\n3.0\r\n[PowerRate2]\r\n2.5\r\n"
                      "[PowerRate3]\r\n1.5\r\n[BrakeRate]\r\n4.0\r\n[PowerDelay]\r\n2\r\n"
                      "[BrakeDelay]\r\n3\r\n[BrakeUp]\r\n50\r\n[BrakeDown]\r\n50\r\n"
                      "[EBPress]\r\n440\r\n[HighAirPress]\r\n880\r\n[LowAirPress]\r\n780\r\n"
                      "[Mt]\r\n100\r\n[Cars]\r\n" +
                          cars + "\r\n[Tons]\r\n140\r\n[EB]\r\n" + ebSetting +
                          "\r\n[MaxSpeed]\r\n110\r\n[Sound_EBring]\r\n1\r\n"
                          "[DriveSound]\r\nsound\\run0.wav\r\nsound\\bell.wav\r\n#\r\n" +
                          trainExtra);
        }
        writeWav(dir / "sound" / "run0.wav", 22050);
        writeWav(dir / "sound" / "bell.wav", 11025);
        writeWav(dir / "sound" / "ann0.wav", 44100);
    }
};

} // namespace evo::testing
