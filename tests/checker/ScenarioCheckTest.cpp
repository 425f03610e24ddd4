#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

#include "checker/CheckerFixture.h"
#include "checker/Checks.h"
#include "checker/Report.h"

namespace evo::checkfix {
namespace {

using Place = std::tuple<std::string, int, std::string>; // file, line, check

std::string describe(const std::vector<Finding>& findings) {
    std::ostringstream out;
    out << findingsText(findings);
    return out.str();
}

TEST_F(CheckerFixture, CleanScenarioHasNoFinding) {
    write("t1_line.txt", cleanRoute());
    write("t1_train.txt", cleanTrain());
    const std::vector<Finding> findings = check({"t1"});
    EXPECT_TRUE(findings.empty()) << describe(findings);
}

// A 60 frames-a-second video whose film speeds are the camera's times 30 / 60, as the track
// import writes them, is no finding.
TEST_F(CheckerFixture, AVideoOfAnotherRateWithScaledFilmSpeedsIsClean) {
    ASSERT_TRUE(routeVideo("move/fast.avi", 60));
    write("t1_line.txt", cleanRoute("move\\fast.avi"));
    write("t1_train.txt", cleanTrain());
    const std::vector<Finding> findings = check({"t1"});
    EXPECT_TRUE(findings.empty()) << describe(findings);
}

// A video larger than the cab's 480 x 240 area, HD or not, landscape or portrait, is shown
// scaled: a note. A smaller one leaves black around it: a warning. The classic size: nothing.
TEST_F(CheckerFixture, TheVideoSizeIsANoteWhenLargerAndAWarningWhenSmaller) {
    const struct {
        int width, height;
        const char* severity; // "" for no finding
        const char* says;
    } cases[] = {
        {1080, 1920, "note", "an HD route video, shown whole in the wide view"},
        {640, 360, "note",
         "a large route video, shown whole in the wide view; the classic cab "
         "shows its middle 2:1 part scaled into 480 x 240"},
        {482, 240, "note", "its middle 2:1 part scaled"},
        {320, 160, "warning", "the cab shows black beside and below it"},
        {480, 240, "", ""},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        testavi::VideoShape shape;
        shape.width = c.width;
        shape.height = c.height;
        shape.frames = 2;
        shape.mjpeg = true;
        ASSERT_TRUE(testavi::writeNumberedVideo(path("move/v" + size + ".avi"), shape));
        write("t1_line.txt", cleanRoute("move\\v" + size + ".avi"));
        write("t1_train.txt", cleanTrain());
        std::string text;
        for (const Finding& f : check({"t1"})) {
            if (f.id == "video-size") {
                text = findingsText({f});
            }
        }
        if (*c.severity == 0) {
            EXPECT_EQ(text, "") << size;
        } else {
            EXPECT_NE(text.find(std::string(c.severity) + " [video-size]"), std::string::npos)
                << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        }
    }
}

// One planted fault per check, each in a place of its own; every one is found once, at its
// file and line, and nothing else is found.
TEST_F(CheckerFixture, EachPlantedFaultIsFoundOnceAtItsLine) {
    std::set<Place> expected;
    auto plant = [&](const std::string& file, Lines& lines, const std::string& key, int offset,
                     const std::string& value, const std::string& id) {
        expected.insert({file, replaceAt(lines, key, offset, value), id});
    };

    // Train t1: most faults of the route and the train file.
    Lines r1 = cleanRoute();
    plant("t1_line.txt", r1, "[Signal]", 3, "x1", "not-integer");
    plant("t1_line.txt", r1, "[AnnounceSound]", 2, "sound\\gone.wav", "file-missing");
    plant("t1_line.txt", r1, "[OtherImageList]", 1, "image\\board_tall.bmp", "picture-size");
    plant("t1_line.txt", r1, "[Sign]", 1, "5", "picture-count");
    plant("t1_line.txt", r1, "[KankoSound1]", 3, "sound\\three.wav", "wave");
    plant("t1_line.txt", r1, "[StartPos]", 1, "500", "start-pos");
    plant("t1_line.txt", r1, "[Tunnel]", 2, "400", "frame-range");
    plant("t1_line.txt", r1, "[Slope]", 3, "30", "frame-order");
    plant("t1_line.txt", r1, "A", 7, "3000", "stop-mark");
    plant("t1_line.txt", r1, "B", 6, "900500", "station-time");
    plant("t1_line.txt", r1, "[Sound]", 1, "7", "sound-number");
    plant("t1_line.txt", r1, "[Sound]", 4, "0", "divisor");
    plant("t1_line.txt", r1, "[SpeedLimit]", 1, "0", "limit-board");
    write("t1_line.txt", r1);
    bmp("image/board_tall.bmp", 100, 60);
    testing::writeToneWav(dir / "sound/three.wav", 0.1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3);

    Lines t1 = cleanTrain();
    plant("t1_train.txt", t1, "[MotorSound]", 3, "fast", "not-decimal");
    plant("t1_train.txt", t1, "[NotchImageList]", 6, "image\\nope.bmp", "bitmap-open");
    plant("t1_train.txt", t1, "[Panel2]", 1, "..\\outside.bmp", "file-outside");
    plant("t1_train.txt", t1, "[Lamp_Door]", 1, "image\\text.bmp", "picture");
    plant("t1_train.txt", t1, "[Sound_Horn2]", 1, "200", "channel-range");
    plant("t1_train.txt", t1, "[Sound_Horn]", 1, "5", "channel-shared");
    plant("t1_train.txt", t1, "[Sound_Atc]", 1, "40", "channel-sound");
    plant("t1_train.txt", t1, "[Cars]", 1, "25", "range");
    // A 12th [Others] entry: the list holds 11.
    t1.pop_back();
    for (int i = 0; i < 11; ++i) {
        for (const char* v : {"image\\lamp.bmp", "5", "5"}) {
            t1.push_back(v);
        }
    }
    expected.insert({"t1_train.txt", static_cast<int>(t1.size()) - 2, "capacity"});
    t1.push_back("#");
    write("t1_train.txt", t1);
    writeBytes("image/text.bmp", "not a picture");

    // Train t2: a 60 frames-a-second video with film speeds not scaled to it (90 km/h of film
    // would be a camera at 180 km/h, the train runs 100), stops out of time order, a brake of
    // 2 steps.
    Lines r2 = cleanRoute("move\\slow.avi");
    plant("t2_line.txt", r2, "[Path]", 1, "move\\slow.avi", "video-rate");
    replaceAt(r2, "[SpeedUnit]", 3, "90");
    replaceAt(r2, "[SpeedUnit]", 4, "90");
    replaceAt(r2, "A", 7, "20000"); // the distance between the stops at that film speed
    plant("t2_line.txt", r2, "B", 5, "900200", "timetable");
    write("t2_line.txt", r2);
    ASSERT_TRUE(routeVideo("move/slow.avi", 60));
    Lines t2 = cleanTrain();
    plant("t2_train.txt", t2, "[Brake]", 1, "2", "brake-steps");
    write("t2_train.txt", t2);

    // Train t3: a video that is no video, a start after the first departure, [Brake] first.
    Lines r3 = cleanRoute();
    plant("t3_line.txt", r3, "[Path]", 1, "move\\text.avi", "video");
    plant("t3_line.txt", r3, "[StartTime]", 1, "900400", "start-time");
    // What a track with a jump of 10 000 km in a second would write.
    plant("t3_line.txt", r3, "[SpeedUnit]", 3, "2822628", "speed-unreal");
    plant("t3_line.txt", r3, "[SpeedLimit]", 1, "900", "speed-unreal");
    // What heights taken from an elevation model in a valley under a bridge would write.
    plant("t3_line.txt", r3, "[Slope]", 1, "-246.9", "slope-unreal");
    expected.insert({"t3_line.txt", lineOf(r3, "[SpeedLimit]", 1), "limit-board"});
    // A FIFO would block the drive that opens it: it is no regular file.
    plant("t3_line.txt", r3, "[AnnounceSound]", 2, "sound\\fifo.wav", "file-unreadable");
    ASSERT_EQ(::mkfifo(path("sound/fifo.wav").c_str(), 0600), 0);
    write("t3_line.txt", r3);
    writeBytes("move/text.avi", "not a video");
    Lines t3 = cleanTrain();
    const auto typeAt = static_cast<std::size_t>(lineOf(t3, "[BrakeType]") - 1);
    const Lines swapped{"[Brake]", "8", "[BrakeType]", "1"};
    std::copy(swapped.begin(), swapped.end(), t3.begin() + static_cast<long>(typeAt));
    expected.insert({"t3_train.txt", static_cast<int>(typeAt) + 1, "brake-order"});
    write("t3_train.txt", t3);

    // Train t4: 101 drive sounds, 101 stations (all passed).
    Lines r4{"[LineName]", "t4",          "[StartPos]", "10",     "[FrameRate]",
             "30",         "[StartTime]", "900000",     "[Path]", "move\\line.avi",
             "[Station]"};
    for (int i = 0; i <= 100; ++i) {
        if (i == 100) {
            expected.insert({"t4_line.txt", static_cast<int>(r4.size()) + 1, "list-limit"});
        }
        for (const std::string& v :
             {std::string("P"), std::string("1"), std::to_string(2 * i), std::to_string(2 * i + 1),
              std::string("0"), std::string("0"), std::string("0"), std::string("0")}) {
            r4.push_back(v);
        }
    }
    r4.push_back("#");
    write("t4_line.txt", r4);
    Lines t4 = cleanTrain(101, false);
    expected.insert({"t4_train.txt", lineOf(t4, "[DriveSound]", 101), "wave-count"});
    write("t4_train.txt", t4);

    // Train t5: a camera's video as it came, 640 x 360 with key frames 3 s apart.
    Lines r5 = cleanRoute("move\\camera.mp4");
    const int cameraLine = replaceAt(r5, "[Path]", 1, "move\\camera.mp4");
    expected.insert({"t5_line.txt", cameraLine, "video-size"});
    expected.insert({"t5_line.txt", cameraLine, "video-keys"});
    write("t5_line.txt", r5);
    testavi::VideoShape camera;
    camera.width = 640;
    camera.height = 360;
    camera.frames = 300;
    camera.gop = 90;
    camera.h264 = true;
    ASSERT_TRUE(testavi::writeNumberedVideo(path("move/camera.mp4"), camera));
    write("t5_train.txt", cleanTrain());

    // Train t9 has no route file.
    write("t9_train.txt", cleanTrain());
    expected.insert({"t9_line.txt", 0, "not-found"});

    // The shared files.
    Lines mascon = cleanMascon();
    mascon.erase(mascon.begin() + 21); // 21 rows
    expected.insert({"mascon.txt", 22, "mascon-lines"});
    plant("mascon.txt", mascon, "C03XX", 0, "C03XXX", "mascon-code");
    write("mascon.txt", mascon);
    Lines strings = cleanStrings();
    strings.pop_back();
    expected.insert({"string.txt", lineOf(strings, "[Control]"), "value-lines"});
    write("string.txt", strings);

    const std::vector<Finding> findings = check({"t1", "t2", "t3", "t4", "t5", "t9"});
    std::set<Place> found;
    for (const Finding& f : findings) {
        EXPECT_TRUE(found.insert({f.file, f.line, f.id}).second)
            << "twice: " << f.file << ":" << f.line << " " << f.id;
    }
    EXPECT_EQ(found, expected) << describe(findings);

    // Every check of the table but the catch-all for other reading errors is planted here.
    std::set<std::string> planted;
    for (const Place& p : expected) {
        planted.insert(std::get<2>(p));
    }
    for (const CheckInfo& c : checkTable()) {
        if (std::string(c.id) != "read") {
            EXPECT_EQ(planted.count(c.id), 1u) << c.id;
        }
    }
}

// Reading goes on after an error: every bad value of a file is reported, each with the
// preparation's own text, and the values after it are still read.
TEST_F(CheckerFixture, ReadingGoesOnAfterEachError) {
    Lines r = cleanRoute();
    const int startPos = replaceAt(r, "[StartPos]", 1, "ten");
    const int rate = replaceAt(r, "[Slope]", 1, "steep");
    const int station = replaceAt(r, "B", 2, "25O");
    write("t1_line.txt", r);
    write("t1_train.txt", cleanTrain());
    const std::vector<Finding> findings = check({"t1"});
    ASSERT_EQ(findings.size(), 3u) << describe(findings);
    EXPECT_EQ(findings[0].line, startPos);
    EXPECT_EQ(findings[0].text, "'ten' は整数ではありません");
    EXPECT_EQ(findings[1].line, station);
    EXPECT_EQ(findings[1].text, "'25O' は整数ではありません");
    EXPECT_EQ(findings[2].line, rate);
    EXPECT_EQ(findings[2].text, "'steep' は浮動小数点数ではありません");
}

// A data file of many short lines costs about its own size to check, not a string for each
// line: 12 MiB of empty lines after a clean route are checked in a child process whose peak
// memory stays far below the half gigabyte a copy of each line took.
TEST_F(CheckerFixture, AFileOfManyShortLinesIsCheckedInMemoryNearItsSize) {
    std::ostringstream route;
    for (const std::string& l : cleanRoute()) {
        route << l << "\r\n";
    }
    route << std::string(12u << 20, '\n');
    writeBytes("t1_line.txt", route.str());
    write("t1_train.txt", cleanTrain());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(check({"t1"}).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the trailing empty lines gave a finding";
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 250 * 1024) << "peak kB of the check";
}

// A data file too large for the memory left is a finding that names it, and the check goes on
// with the other files; run in a child process whose address space is limited to a little
// more than it uses.
TEST_F(CheckerFixture, AFileTooLargeForTheMemoryLeftIsAFindingOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs an unlimited address space";
#endif
    std::ostringstream route;
    for (const std::string& l : cleanRoute()) {
        route << l << "\r\n";
    }
    route << std::string(48u << 20, '\n');
    writeBytes("t1_line.txt", route.str());
    write("t1_train.txt", cleanTrain());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t used = 0;
        while (std::getline(status, line)) {
            if (line.rfind("VmSize:", 0) == 0) {
                used = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
            }
        }
        const rlimit limit{used + (24u << 20), RLIM_INFINITY};
        if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(2);
        }
        const std::vector<Finding> findings = check({"t1"});
        const bool named = findings.size() == 1 && findings[0].file == "t1_line.txt" &&
                           findings[0].id == std::string("read") &&
                           findings[0].text == "there is not enough memory to read the file";
        _exit(named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A list whose "#" line is missing runs to the end of the file: a text list then fills with
// empty entries to its capacity, a number list fails on the first empty line, an image list on
// the first empty name. Each is reported once, as the preparation reports it, and the reading
// ends there.
TEST_F(CheckerFixture, ListsWithoutTheirEndReportOnceAtTheEndOfTheFile) {
    struct Case {
        const char* key;
        std::vector<std::string> entry;
        std::string text;
        int linesPast; // the line of the error, counted from the file's last line
    };
    const std::vector<Case> cases{
        {"[AnnounceSound]", {"sound\\s.wav"}, "範囲チェックエラー", 501},
        {"[Tunnel]", {"1", "2"}, "'' は整数ではありません", 1},
        {"[SignImageList]", {"image\\signs.bmp"}, "ファイル  は開けません", 1},
    };
    for (const Case& c : cases) {
        Lines r = cleanRoute();
        r.push_back(c.key);
        r.insert(r.end(), c.entry.begin(), c.entry.end());
        write("t1_line.txt", r);
        write("t1_train.txt", cleanTrain());
        const std::vector<Finding> findings = check({"t1"});
        int reports = 0;
        for (const Finding& f : findings) {
            if (f.file == "t1_line.txt" && f.text == c.text) {
                ++reports;
                EXPECT_EQ(f.line, static_cast<int>(r.size()) + c.linesPast) << c.key;
            }
        }
        EXPECT_EQ(reports, 1) << c.key << "\n" << describe(findings);
    }
}

// A line too long to read ends its file's findings: the keys after it were never read and are
// not reported as missing.
TEST_F(CheckerFixture, ALineTooLongEndsItsFileWithOneFinding) {
    Lines r = cleanRoute();
    r.insert(r.begin() + 2, std::string(70000, 'x'));
    write("t1_line.txt", r);
    write("t1_train.txt", cleanTrain());
    const std::vector<Finding> findings = check({"t1"});
    ASSERT_EQ(findings.size(), 1u) << describe(findings);
    EXPECT_EQ(findings[0].file, "t1_line.txt");
    EXPECT_EQ(findings[0].line, 3);
    EXPECT_EQ(findings[0].text, "範囲チェックエラー");
}

// A name that leads to something other than a file says what it is: a FIFO, a folder, a loop
// of symbolic links; none is "not found" nor "leads outside".
TEST_F(CheckerFixture, ANameThatIsNoFileIsNamedForWhatItIs) {
    write("t1_line.txt", cleanRoute());
    write("t1_train.txt", cleanTrain());
    fs::remove(dir / "mascon.txt");
    ASSERT_EQ(::mkfifo(path("mascon.txt").c_str(), 0600), 0);
    fs::remove(dir / "image/staf.bmp");
    fs::create_symlink("staf2.bmp", dir / "image/staf.bmp");
    fs::create_symlink("staf.bmp", dir / "image/staf2.bmp");
    fs::remove(dir / "sound/k.wav");
    fs::create_directories(dir / "sound/k.wav");
    fs::create_directories(dir / "t2_line.txt"); // a route file that is a folder
    write("t2_train.txt", cleanTrain());
    const std::vector<Finding> findings = check({"t1", "t2"});
    const struct {
        const char* file;
        const char* says;
    } expected[] = {
        {"mascon.txt", "mascon.txt is a FIFO (named pipe), not a regular file: it is never opened"},
        {"t1_line.txt", "is a loop of symbolic links"},
        {"t1_line.txt", "is a folder, not a regular file"},
        {"t2_line.txt", "t2_line.txt is a folder, not a regular file: it is never opened"},
    };
    for (const auto& e : expected) {
        bool found = false;
        for (const Finding& f : findings) {
            found = found || (f.file == e.file && f.text.find(e.says) != std::string::npos &&
                              f.id == std::string("file-unreadable"));
        }
        EXPECT_TRUE(found) << e.says << "\n" << describe(findings);
    }
    for (const Finding& f : findings) {
        EXPECT_EQ(f.text.find("leads outside"), std::string::npos) << describe(findings);
        EXPECT_NE(f.id, "not-found") << describe(findings);
    }
}

TEST(CheckReport, TextAndJsonFormats) {
    std::vector<Finding> findings{
        {"b.txt", 3, "wave", Severity::Error, "'x\"y' cannot be read"},
        {"a.txt", 12, "timetable", Severity::Warning, "駅\tB"},
        {"a.txt", 2, "range", Severity::Error, "[Cars] = 0"},
        {"a.txt", 2, "range", Severity::Error, "[Cars] = 0"},
    };
    sortFindings(findings);
    EXPECT_EQ(findingsText(findings), "a.txt:2: error [range]: [Cars] = 0\n"
                                      "a.txt:12: warning [timetable]: 駅\tB\n"
                                      "b.txt:3: error [wave]: 'x\"y' cannot be read\n");
    EXPECT_EQ(findingsSummary(findings), "2 errors, 1 warning");
    EXPECT_EQ(findingsJson(findings),
              "[\n"
              "  {\"file\": \"a.txt\", \"line\": 2, \"severity\": \"error\", \"id\": \"range\", "
              "\"text\": \"[Cars] = 0\"},\n"
              "  {\"file\": \"a.txt\", \"line\": 12, \"severity\": \"warning\", \"id\": "
              "\"timetable\", \"text\": \"駅\\tB\"},\n"
              "  {\"file\": \"b.txt\", \"line\": 3, \"severity\": \"error\", \"id\": \"wave\", "
              "\"text\": \"'x\\\"y' cannot be read\"}\n"
              "]\n");
    EXPECT_EQ(findingsJson({}), "[]\n");
    // A note (an HD route video's size) is named so, and counted after the warnings.
    const std::vector<Finding> noted{{"r.txt", 4, "video-size", Severity::Note, "HD"}};
    EXPECT_EQ(findingsText(noted), "r.txt:4: note [video-size]: HD\n");
    EXPECT_EQ(findingsSummary(noted), "0 errors, 0 warnings, 1 note");
    EXPECT_NE(findingsJson(noted).find("\"severity\": \"note\""), std::string::npos);
}

// The README's table of checks is the one route authors look ids up in.
TEST(CheckTable, TheReadmeListsEveryCheckWithItsSeverity) {
    std::ifstream in(std::string(EVO_SOURCE_DIR) + "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> ids;
    for (const CheckInfo& c : checkTable()) {
        EXPECT_TRUE(ids.insert(c.id).second) << "two checks " << c.id;
        const std::string row = std::string("| `") + c.id + "` | " +
                                (c.severity == Severity::Error ? "error" : "warning") + " |";
        EXPECT_NE(readme.find(row), std::string::npos) << row;
    }
}

} // namespace
} // namespace evo::checkfix
