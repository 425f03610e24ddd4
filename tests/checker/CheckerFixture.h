/*
 * Builds a throwaway scenario folder that the checker should find nothing wrong with, so that a
 * test can spoil chosen lines and see which findings come back. Data files are held as vectors
 * with one entry per file line, without line ends, so an entry's index plus one is the line number
 * a finding reports. The fixture's set-up makes the folder, connects the host and the real media
 * readers, and writes the media and the shared text files. A test then takes the clean route and
 * train lines, changes them by key and offset, writes them under the train's name and calls
 * `check`; the folder goes when the test ends.
 */
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/WaveProbe.h"
#include "checker/ScenarioCheck.h"
#include "gui/ImageFile.h"
#include "media/FFmpegVideoReader.h"
#include "media/JpegFile.h"
#include "platform/FileProbe.h"
#include "support/TestHost.h"
#include "support/TestWave.h"
#include "video/TestAvi.h"

namespace evo::checkfix {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// The readers the program uses: libsndfile for waves, libjpeg for the title picture.
class RealProbe : public FileProbe {
public:
    bool wave(const std::string& path, WaveFormat& out) override {
        return probeWaveFile(path, out);
    }
    bool jpeg(const std::string& path, int& width, int& height) override {
        // The whole picture is decoded just to learn its size. On failure `width` and `height`
        // keep the values the caller gave them.
        Image image;
        std::string error;
        if (!loadJpegFile(path, image, error)) {
            return false;
        }
        width = image.width;
        height = image.height;
        return true;
    }
};

// 1-based line of the first line equal to `key`, plus `offset`; fails the test when absent.
inline int lineOf(const Lines& lines, const std::string& key, int offset = 0) {
    // Whole lines are compared and the first match wins. In `cleanRoute`, "[StartPos]" has index
    // 2, so with offset 1 the result is 2 + 1 + 1 = 4, the line holding "10".
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == key) {
            return static_cast<int>(i) + 1 + offset;
        }
    }
    // ADD_FAILURE marks the test as failed but lets it run on, and unlike FAIL it may stand in a
    // function that returns a value. The 0 leaves out `offset`, so callers can tell it from a
    // found line.
    ADD_FAILURE() << "no line " << key;
    return 0;
}

// Replaces the line `offset` lines after `key`; returns its 1-based number.
inline int replaceAt(Lines& lines, const std::string& key, int offset, const std::string& value) {
    const int n = lineOf(lines, key, offset);
    // For a key that was not found, n - 1 would turn into a huge unsigned index.
    if (n > 0) {
        lines[static_cast<std::size_t>(n - 1)] = value;
    }
    return n;
}

// A route file with two stopping stations, one of everything along the line, all inside a
// 300-frame video filmed at 30 km/h throughout.
inline Lines cleanRoute(const std::string& video = "move\\line.avi") {
    Lines l{"[LineName]",      "Fixture line",
            "[StartPos]",      "10",
            "[FrameRate]",     "30",
            "[Staf]",          "image\\staf.bmp",
            "[StartTime]",     "900000",
            "[Speed_YY]",      "25",
            "[Speed_Y]",       "45",
            "[Speed_YG]",      "65",
            "[Speed_G]",       "100",
            "[Path]",          video,
            "[Pre_Time]",      "10",
            "[AnnounceSound]", "sound\\ann0.wav",
            "sound\\side.wav", "#",
            "[KankoSound1]"};
    // Six names and no "#" line: the next key follows directly, unlike in the lists below that end
    // with "#".
    for (int i = 0; i < 6; ++i) {
        l.push_back("sound\\k.wav");
    }
    // Tests reach these values by key or station name plus an offset, so an inserted line shifts
    // what they replace. From "B", offset 5 is 900600 and offset 6 is 900900; A's 900300 comes
    // before both and after the [StartTime] of 900000. No earlier line may read just "A" or "B".
    Lines rest{"[KankoSound2]", "Dep", "sound\\k.wav", "#", "[Sound]", "1", "50", "80", "1", "0",
               "#", "[Tunnel]", "100", "150", "#",
               // From the middle of A (frame 20), 6667 cm at 30 km/h film (27.78 cm a frame)
               // run out at frame 261, inside B's window.
               "[Station]", "A", "0", "10", "30", "0", "900060", "900300", "6667", "B", "0", "250",
               "270", "0", "900600", "900900", "0", "#", "[StopSound]", "200", "#", "[Signal]", "0",
               "S1", "1", "150", "240", "0", "0", "#", "[Slope]", "5.0", "40", "90", "#", "[Sign]",
               "0", "60", "90", "#", "[SpeedLimit]", "60", "100", "120", "180", "#",
               "[SignImageList]", "image\\signs.bmp", "#", "[OtherImageList]", "image\\board.bmp",
               "#", "[SignalImageList]", "image\\signals.bmp", "#", "[SpeedUnit]", "0", "299", "30",
               "30", "#"};
    l.insert(l.end(), rest.begin(), rest.end());
    return l;
}

// A train file: 13 running bands and 16 event sounds on channels 13 to 28, one motor sound,
// a cab of small pictures. `driveSounds` entries in [DriveSound]; no [MotorSound] when false.
inline Lines cleanTrain(int driveSounds = 29, bool motor = true) {
    Lines l{"[Handle]",     "0",     "[BrakeType]",    "1",    "[Brake]",       "8",
            "[Power]",      "4",     "[Hold]",         "0",    "[V1]",          "40",
            "[V2]",         "70",    "[PowerRate1]",   "2.5",  "[PowerRate2]",  "2.3",
            "[PowerRate3]", "0.975", "[BrakeRate]",    "4.5",  "[PowerDelay]",  "5",
            "[BrakeDelay]", "9",     "[BrakeUp]",      "180",  "[BrakeDown]",   "140",
            "[EBPress]",    "440",   "[HighAirPress]", "880",  "[LowAirPress]", "780",
            "[Curr1]",      "450",   "[Curr2]",        "250",  "[DoorType]",    "0",
            "[Mt]",         "120.0", "[Tt]",           "40.0", "[Cars]",        "4",
            "[Tons]",       "160.0", "[EB]",           "0",    "[MaxSpeed]",    "100",
            "[Lose_elec]",  "10",    "[Mc]",           "0",    "[ATS_Type]",    "0",
            "[ATS_Alert]",  "1",     "[ATS_Time]",     "5",    "[ATS_Cnt]",     "0"};
    // Each key gets a channel of its own, counting up in the order of the list: [Sound_br1] 13,
    // [Sound_Horn] 19, [Stop] 28. Reordering the keys renumbers them.
    int ch = 13;
    for (const char* key :
         {"[Sound_br1]", "[Sound_br2]", "[Sound_EB]", "[Sound_Ats1]", "[Sound_Ats2]", "[Sound_Atc]",
          "[Sound_Horn]", "[Sound_Horn2]", "[Sound_DoorOpen]", "[Sound_DoorClose]",
          "[Sound_EBring]", "[Sound_squeak]", "[CP_Start]", "[CP_Cnt]", "[CP_End]", "[Stop]"}) {
        l.push_back(key);
        l.push_back(std::to_string(ch++));
    }
    if (motor) {
        for (const char* v : {"[MotorSound]", "sound\\s.wav", "0", "0.0", "60.0", "0.5", "1.5",
                              "40.0", "100.0", "#"}) {
            l.push_back(v);
        }
    }
    l.push_back("[DriveSound]");
    // An entry's place in the list is its channel, counted from 0. The default 29 entries thus
    // reach exactly channel 28, the last one given out above; a key set to 40 would have no sound.
    for (int i = 0; i < driveSounds; ++i) {
        l.push_back("sound\\s.wav");
    }
    l.push_back("#");
    Lines rest{"[Clock]",
               "600",
               "380",
               "20",
               "[Panel]",
               "image\\panel.bmp",
               "0",
               "240",
               "[Panel2]",
               "image\\panel.bmp",
               "0",
               "240",
               "[Lamp_Door]",
               "image\\lamp.bmp",
               "10",
               "300",
               "[Lamp_Power]",
               "image\\lamp.bmp",
               "30",
               "300",
               "[Needle_Speed]",
               "image\\needle.bmp",
               "100",
               "300",
               "60",
               "60",
               "-135",
               "-2.5",
               "[NotchImageList]",
               "480",
               "250",
               "480",
               "300"};
    l.insert(l.end(), rest.begin(), rest.end());
    // 4 power notches, neutral, 8 brake positions and two forced brakes take 15; one more.
    for (int i = 0; i < 16; ++i) {
        // The names come after the four numbers of [NotchImageList], so the first is at offset 5
        // from the key and the second at offset 6.
        l.push_back("image\\notch.bmp");
    }
    // The first "#" closes the notch list. [Others] has to stay the last section: a test takes off
    // its closing "#" and appends 11 entries to the one here to make 12.
    for (const char* v : {"#", "[Others]", "image\\lamp.bmp", "5", "5", "#"}) {
        l.push_back(v);
    }
    return l;
}

inline Lines cleanMascon() {
    Lines l;
    for (int row = 1; row <= 22; ++row) {
        // Rows below 10 are padded so that every code has five characters: 3 gives "C03XX", 10
        // gives "C10XX". No code repeats, so a test can find a row by its text with offset 0.
        l.push_back("C" + std::string(row < 10 ? "0" : "") + std::to_string(row) + "XX");
    }
    l.push_back("#");
    return l;
}

inline Lines cleanStrings() {
    // A key is followed by one value, except [Display], which has two. [Control] and its value
    // stay last, as a test drops the final line to leave that key without a value.
    return {"[Forward]", "F",       "[Neutral]", "N",         "[Reverse]", "R",      "[Stop]",
            " stop",     "[Pass]",  " pass",     "[Stop2]",   " stop2",    "[Neut]", "off",
            "[Neut2]",   "off",     "[Apply]",   "apply",     "[Hold]",    "lap",    "[Hold2]",
            "hold",      "[EB]",    "EB",        "[Start]",   "Start",     "[Move]", "Move",
            "[Display]", "Display", "Help",      "[Control]", "Controller"};
}

// A scenario folder of its own, with every media file the clean data files name.
class CheckerFixture : public ::testing::Test {
protected:
    fs::path dir;
    // `media` holds the addresses of `host` and `probe`. Both are declared before it, so they are
    // destroyed after it.
    TestHost host;
    RealProbe probe;
    CheckMedia media;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "evo-check-XXXXXX").string();
        // mkdtemp writes the name it chose over the six X's in the string's own buffer, so
        // `pattern` is the real folder only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        media.host = &host;
        media.probe = &probe;
        // Each call makes a new reader, so no video is read through a reader left over from
        // another.
        media.newVideo = [] { return std::make_unique<FFmpegVideoReader>(); };
        writeMedia();
    }

    void TearDown() override {
        // With an error code, a failed removal does not throw out of the tear-down.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    void write(const std::string& name, const Lines& lines) const {
        fs::create_directories((dir / name).parent_path());
        // Binary mode keeps the line ends exactly as written below, and opening the file empties
        // it, so a test can replace a shared file by writing it again.
        std::ofstream out(dir / name, std::ios::binary);
        for (const std::string& l : lines) {
            out << l << "\r\n";
        }
    }

    void writeBytes(const std::string& name, const std::string& bytes) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    void bmp(const std::string& name, int w, int h) const {
        fs::create_directories((dir / name).parent_path());
        // A failed ASSERT returns from this helper only: the caller goes on and the test counts as
        // failed. The macro also needs a void function, which is why `routeVideo` returns a bool
        // for its caller to assert.
        ASSERT_TRUE(saveImageFile(path(name), Image(w, h, 0xFF336699u))) << name;
    }

    // A route video as the cab shows it: 480 x 240, 300 frames, every one a key frame.
    bool routeVideo(const std::string& name, int rate) const {
        // The rate is a parameter so that a test can make a video that disagrees with the route's
        // [FrameRate] of 30, as with 25. The 300 frames are numbered 0 to 299, the range that
        // [SpeedUnit] covers in the clean route.
        testavi::VideoShape s;
        s.width = 480;
        s.height = 240;
        s.frames = 300;
        s.rateNum = rate;
        s.mjpeg = true;
        return testavi::writeNumberedVideo(path(name), s);
    }

    void writeMedia() {
        fs::create_directories(dir / "move");
        ASSERT_TRUE(routeVideo("move/line.avi", 30));
        ASSERT_TRUE(
            testavi::writeNumberedAvi(path("move/opening.avi"), testavi::Codec::Mjpeg, 5, 1));
        // These sizes are part of what makes the scenario clean: a board 60 high instead of 50 is
        // reported as picture-size. A picture newly named in the clean data needs a file here too;
        // the data spells the same paths with backslashes.
        bmp("image/title/title.jpg", 64, 48);
        bmp("image/staf.bmp", 100, 200);
        bmp("image/staf_789B.bmp", 100, 200);
        bmp("image/signs.bmp", 25 * 50, 50);
        bmp("image/board.bmp", 100, 50);
        bmp("image/signals.bmp", 22 * 50, 100);
        bmp("image/panel.bmp", 640, 200);
        bmp("image/lamp.bmp", 20, 20);
        bmp("image/needle.bmp", 60, 60);
        bmp("image/notch.bmp", 40, 40);
        for (const char* w : {"sound/ann0.wav", "sound/side.wav", "sound/k.wav", "sound/s.wav"}) {
            testing::writeWav(dir / w, 2205);
        }
        // Route and train files are left to the tests, which must write them before calling
        // `check`.
        write("mascon.txt", cleanMascon());
        write("string.txt", cleanStrings());
    }

    std::vector<Finding> check(const std::vector<std::string>& trains) {
        // A name such as "t1" stands for the pair t1_line.txt and t1_train.txt in the folder, read
        // as they are on disk at this moment. An empty result means that nothing was found.
        return checkScenario(dir.string(), trains, media);
    }
};

} // namespace evo::checkfix
