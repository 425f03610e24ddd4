/*
 * Checks how a route text fills ProgramState: plain values and record lists go to its RouteFile,
 * and pictures go to the image lists of its Form1Model. The tests build texts in memory and pass
 * them to readRouteFile, apart from one that lets it find the file by the train's prefix.
 * Table-driven tests replace the whole ProgramState for each case, because reading writes into the
 * state it is given. The station menu is a second step, built by buildStationMenu from stations
 * already read.
 */
#include <functional>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/RouteReader.h"
#include "media/TextCodec.h"

namespace evo {
namespace {

class RouteReaderTest : public DataFixture {
protected:
    // Reads into the fixture's current state without resetting it, so a second call sees what the
    // first one stored. The file name serves the error reports, such as "789_line.txt:503".
    void read(const std::string& text) {
        TextReader reader(text, "789_line.txt");
        readRouteFile(*ps, reader);
    }
    const RouteFile& route() const { return ps->route; }
};

// A list key with n copies of one entry, ended by "#" unless told otherwise.
std::string repeated(const std::string& key, int n, const std::vector<std::string>& entry) {
    std::string out = key + "\r\n";
    for (int i = 0; i < n; ++i) {
        for (const std::string& l : entry) {
            out += l + "\r\n";
        }
    }
    return out + "#\r\n";
}

TEST_F(RouteReaderTest, SingleValueKeys) {
    // The numbers are all different, so a value that lands in the wrong field cannot pass
    // unnoticed.
    read(lines({"[LineName]",  "Test line", "[StartPos]", "1000",
                "[FrameRate]", "15",        "[Staf]",     "image\\staf.bmp",
                "[StartTime]", "1530000",   "[Speed_YY]", "25",
                "[Speed_Y]",   "45",        "[Speed_YG]", "65",
                "[Speed_G]",   "120",       "[Path]",     "move\\line.avi",
                "[Pre_Time]",  "10"}));
    const RouteFile& r = route();
    EXPECT_EQ(r.LineName, "Test line");
    EXPECT_EQ(r.StartPos, 1000);
    EXPECT_EQ(r.FrameRate, 15);
    EXPECT_EQ(r.StafFile, "image\\staf.bmp");
    EXPECT_EQ(r.StartTime, 1530000);
    EXPECT_EQ(r.Speed_YY, 25);
    EXPECT_EQ(r.Speed_Y, 45);
    EXPECT_EQ(r.Speed_YG, 65);
    EXPECT_EQ(r.Speed_G, 120);
    EXPECT_EQ(r.VideoPath, "move\\line.avi");
    // Stored in frames: with [StartPos] 1000 the preceding train starts at 1300.
    EXPECT_EQ(r.Pre_Time, 300);
}

// One route text and the check to run on the result; the name is shown with a failure.
struct RecordCase {
    const char* name;
    std::string text;
    // An ASSERT inside a check leaves only that function, so the remaining cases still run.
    std::function<void(const RouteFile&)> check;
};

// Each record's lines land in its fields in file order.
TEST_F(RouteReaderTest, RecordsInFileOrder) {
    const std::vector<RecordCase> cases = {
        {"AnnounceSound", lines({"[AnnounceSound]", "a.wav", "b.wav", "#"}),
         [](const RouteFile& r) {
             // The count is asserted before the list is indexed, so a short list stops the check
             // instead of comparing entries that were never read.
             ASSERT_EQ(r.AnnounceSounds.count, 2);
             EXPECT_EQ(r.AnnounceSounds[1], "b.wav");
         }},
        {"KankoSound1 takes exactly six lines, # included",
         lines({"[KankoSound1]", "k0", "k1", "k2", "k3", "k4", "#k5"}),
         [](const RouteFile& r) {
             // This key has a fixed length and no end line, so a leading "#" is ordinary text
             // here: "#k5" becomes the sixth file.
             EXPECT_EQ(r.KankoFiles[0], "k0");
             EXPECT_EQ(r.KankoFiles[5], "#k5");
         }},
        {"Sound", lines({"[Sound]", "3", "100", "200", "60", "1", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.LineSounds.count, 1);
             const SoundData& s = r.LineSounds[0];
             // Comparing all numbers as one vector shows the whole record when two fields are
             // swapped.
             EXPECT_EQ(std::vector<int>({s.SoundNo, s.StartFrame, s.EndFrame, s.RefSpeed, s.Mode}),
                       std::vector<int>({3, 100, 200, 60, 1}));
         }},
        {"Tunnel", lines({"[Tunnel]", "10", "20", "30", "40", "#"}),
         [](const RouteFile& r) {
             // Entries follow each other without a separator: four numbers make two tunnels, and
             // "#" is looked for only where a new entry would start.
             ASSERT_EQ(r.Tunnels.count, 2);
             EXPECT_EQ(r.Tunnels[1].StartFrame, 30);
             EXPECT_EQ(r.Tunnels[1].EndFrame, 40);
         }},
        {"Station",
         lines({"[Station]", "Name", "2", "100", "200", "4", "5000", "6000", "70000", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.Stations.count, 1);
             const StationData& s = r.Stations[0];
             EXPECT_EQ(s.Name, "Name");
             EXPECT_EQ(std::vector<int>({s.StopType, s.StartFrame, s.EndFrame, s.SoundNo,
                                         s.AnnounceTime, s.DepartTime, s.NextStopDistance}),
                       std::vector<int>({2, 100, 200, 4, 5000, 6000, 70000}));
         }},
        {"StopSound", lines({"[StopSound]", "500", "$10", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.StopSoundFrames.count, 2);
             EXPECT_EQ(r.StopSoundFrames[0], 500);
             // A leading "$" marks a hexadecimal number, so "$10" is 16.
             EXPECT_EQ(r.StopSoundFrames[1], 16);
         }},
        {"Signal, its name may begin with #",
         lines({"[Signal]", "1", "#S1", "3", "400", "500", "2", "90000", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.Signals.count, 1);
             const SignalData& s = r.Signals[0];
             // Only the first line of an entry can end the list. In a signal that line is Control,
             // and the name comes second, so "#S1" is taken as a name.
             EXPECT_EQ(s.Name, "#S1");
             EXPECT_EQ(std::vector<int>({s.Control, s.Kind, s.VisibleFrom, s.Position,
                                         s.FixedAspect, s.FixedUntil}),
                       std::vector<int>({1, 3, 400, 500, 2, 90000}));
         }},
        {"Slope: gradient first", lines({"[Slope]", "12.5", "100", "200", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.Slopes.count, 1);
             // Fixed4 keeps four decimals in an integer: 12.5 times 10000 is 125000.
             EXPECT_EQ(r.Slopes[0].Gradient, Fixed4::fromRaw(125000));
             EXPECT_EQ(r.Slopes[0].StartFrame, 100);
             EXPECT_EQ(r.Slopes[0].EndFrame, 200);
         }},
        {"Sign: picture first", lines({"[Sign]", "7", "300", "400", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.Signs.count, 1);
             EXPECT_EQ(r.Signs[0].ImageNo, 7);
             EXPECT_EQ(r.Signs[0].StartFrame, 300);
             EXPECT_EQ(r.Signs[0].EndFrame, 400);
         }},
        {"SpeedLimit", lines({"[SpeedLimit]", "45", "100", "200", "300", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.SpeedLimits.count, 1);
             const SpeedLimitData& s = r.SpeedLimits[0];
             EXPECT_EQ(std::vector<int>({s.Limit, s.WarnFrame, s.StartFrame, s.EndFrame}),
                       std::vector<int>({45, 100, 200, 300}));
         }},
        {"SpeedUnit", lines({"[SpeedUnit]", "0", "900", "40", "60", "#"}),
         [](const RouteFile& r) {
             ASSERT_EQ(r.SpeedUnits.count, 1);
             const Speed_UnitData& s = r.SpeedUnits[0];
             EXPECT_EQ(std::vector<int>({s.StartFrame, s.EndFrame, s.StartSpeed, s.EndSpeed}),
                       std::vector<int>({0, 900, 40, 60}));
         }},
        {"KankoSound2 without KankoSound1 numbers from 6",
         lines({"[KankoSound2]", "S1", "s1.wav", "S2", "s2.wav", "#"}),
         [](const RouteFile& r) {
             // Places 0 to 5 belong to [KankoSound1] even when that key is absent. Two entries
             // therefore take places 6 and 7, and the count is 8.
             EXPECT_EQ(r.KankoCount(), 8);
             EXPECT_EQ(r.KankoList[6].Text, "S1");
             EXPECT_EQ(r.KankoList[7].File, "s2.wav");
             for (const std::string& f : r.KankoFiles) {
                 EXPECT_EQ(f, "");
             }
         }},
        {"[Sound] with a comment is no key", lines({"[Sound] x", "1", "2", "3", "4", "5", "#"}),
         [](const RouteFile& r) { EXPECT_EQ(r.LineSounds.count, 0); }},
        {"a key met twice keeps its second list",
         lines({"[Tunnel]", "1", "2", "3", "4", "#", "[Tunnel]", "5", "6", "#"}),
         [](const RouteFile& r) {
             // The second list starts again at place 0 and sets the count anew, so one tunnel
             // remains rather than three.
             ASSERT_EQ(r.Tunnels.count, 1);
             EXPECT_EQ(r.Tunnels[0].StartFrame, 5);
         }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state keeps one case's lists out of the next. The host and the form model hang on
        // the state, so they have to be attached again before reading.
        ps = std::make_unique<ProgramState>();
        ps->host = &host;
        ps->form1 = std::make_unique<Form1Model>();
        read(c.text);
        c.check(route());
    }
}

// A list key with the lines of one valid entry; the test repeats that entry up to the limit and
// then once more.
struct CapacityCase {
    const char* key;
    std::vector<std::string> entry;
    int fits; // entries the list takes
    std::function<int(const RouteFile&)> count;
};

// Every list holds 501 entries (KankoList counting its six first places); one more is the
// range error.
TEST_F(RouteReaderTest, ListCapacities) {
    // [KankoSound2] takes only 495 entries, as 501 less the six places kept in front; its count
    // still comes to 501 like the others.
    const std::vector<CapacityCase> cases = {
        {"[AnnounceSound]",
         {"a.wav"},
         501,
         [](const RouteFile& r) { return r.AnnounceSounds.count; }},
        {"[KankoSound2]", {"S", "s.wav"}, 495, [](const RouteFile& r) { return r.KankoCount(); }},
        {"[Sound]",
         {"0", "1", "2", "3", "0"},
         501,
         [](const RouteFile& r) { return r.LineSounds.count; }},
        {"[Station]",
         {"N", "0", "1", "2", "0", "0", "0", "0"},
         501,
         [](const RouteFile& r) { return r.Stations.count; }},
        {"[StopSound]", {"9"}, 501, [](const RouteFile& r) { return r.StopSoundFrames.count; }},
        {"[Signal]",
         {"0", "N", "0", "1", "2", "0", "0"},
         501,
         [](const RouteFile& r) { return r.Signals.count; }},
        {"[Slope]", {"1.5", "1", "2"}, 501, [](const RouteFile& r) { return r.Slopes.count; }},
        {"[SpeedUnit]",
         {"0", "1", "40", "40"},
         501,
         [](const RouteFile& r) { return r.SpeedUnits.count; }},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(c.key);
        ps = std::make_unique<ProgramState>();
        ps->host = &host;
        ps->form1 = std::make_unique<Form1Model>();
        EXPECT_EQ(errorOf([&] { read(repeated(c.key, c.fits, c.entry)); }), "");
        // The count is taken between the two reads, so it shows the result of the list that fits.
        EXPECT_EQ(c.count(route()), 501);
        EXPECT_EQ(errorOf([&] { read(repeated(c.key, c.fits + 1, c.entry)); }),
                  "範囲チェックエラー");
    }
}

TEST_F(RouteReaderTest, TextListWithoutEndFillsToCapacityThenFails) {
    // Past the end of the text the reader goes on giving empty lines. Those are valid texts, so
    // they fill places 1 to 500 until the next one is out of range.
    EXPECT_EQ(errorOf([&] { read(lines({"[AnnounceSound]", "a.wav"})); }), "範囲チェックエラー");
    // The entries stored before the error stay, and the count stays with them.
    EXPECT_EQ(route().AnnounceSounds.count, 501);
}

TEST_F(RouteReaderTest, BadNumbersFail) {
    // Numbers are not trimmed: the blank after 12 makes the line invalid, and the message quotes
    // it with the blank.
    EXPECT_EQ(errorOf([&] { read(lines({"[StartPos]", "12 "})); }), "'12 ' は整数ではありません");
    EXPECT_EQ(errorOf([&] {
                  read(lines({"[Slope]", "x", "1", "2", "#"}));
              }),
              "'x' は浮動小数点数ではありません");
    // A numeric list without its "#" fails on the first empty line past the end.
    EXPECT_EQ(errorOf([&] { read(lines({"[Tunnel]", "1", "2"})); }), "'' は整数ではありません");
}

TEST_F(RouteReaderTest, ReadsTheRouteFileOfTheTrain) {
    // The prefix gives the file name, here 789_line.txt. The first call runs before that file
    // exists, so it must fail.
    ps->train.TrainPrefix = "789";
    EXPECT_EQ(errorOf([&] { readRouteFile(*ps); }), "ファイルが見つかりません");
    std::FILE* f = std::fopen((dir / "789_line.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string text = lines({"[LineName]", "Main line", "[StartPos]", "42"});
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text; without it the read below could find an empty or partial file.
    std::fclose(f);
    readRouteFile(*ps);
    EXPECT_EQ(route().LineName, "Main line");
    EXPECT_EQ(route().StartPos, 42);
}

// Bitmaps go into their lists in file order; a bitmap wider than a cell gives one picture per
// cell width, cut at the cell.
TEST_F(RouteReaderTest, ImageListsSplitWideBitmaps) {
    // In this bitmap the low byte of a pixel equals its column, so each cut piece shows which
    // columns it came from. At 150 wide it gives three pictures of 50.
    writeColumnBmp("image\\signs.bmp", 150, 50);
    writeBmp("image\\signal.bmp", 50, 100, 0xFF00FF00u);
    writeBmp("image\\other.bmp", 100, 50, 0xFF0000FFu);
    // The second name differs from the written file only in case and must find the same bitmap, so
    // the two lines give 2 times 3 pictures.
    read(lines({"[SignImageList]", "image\\signs.bmp", "image\\SIGNS.BMP", "#", "[OtherImageList]",
                "image\\other.bmp", "#", "[SignalImageList]", "image\\signal.bmp", "#"}));
    const Form1Model& form = *ps->form1;
    ASSERT_EQ(form.SignImageList.count(), 6);
    for (int i = 0; i < 6; ++i) {
        const Image& p = form.SignImageList.pictures[static_cast<std::size_t>(i)];
        ASSERT_EQ(p.width, 50);
        ASSERT_EQ(p.height, 50);
        // Column x of picture i is column 50 (i mod 3) + x of the bitmap.
        EXPECT_EQ(p.at(0, 0) & 0xFFu, static_cast<std::uint32_t>(50 * (i % 3)));
        // The last column of a picture proves the cut. Picture 4 has 4 mod 3 = 1, so it covers
        // columns 50 to 99, and its right edge holds 99.
        EXPECT_EQ(p.at(49, 49) & 0xFFu, static_cast<std::uint32_t>(50 * (i % 3) + 49));
    }
    ASSERT_EQ(form.SignalImageList.count(), 1);
    EXPECT_EQ(form.SignalImageList.pictures[0].height, 100);
    // Row 90 lies in the lower half, so this shows that signal pictures keep their full height of
    // 100.
    EXPECT_EQ(form.SignalImageList.pictures[0].at(10, 90), 0xFF00FF00u);
    ASSERT_EQ(form.OtherImageList.count(), 1);
    // Cells of this list are 100 wide, so the bitmap stays whole, where the sign list would have
    // cut it in two.
    EXPECT_EQ(form.OtherImageList.pictures[0].width, 100);
}

// An image list holds at most 501 pictures: a long list (or a very wide bitmap) fails at the
// line that goes beyond, before it takes much memory.
TEST_F(RouteReaderTest, ImageListsHoldAtMost501Pictures) {
    writeBmp("image\\a.bmp", 50, 50);
    // The width is 502 cells of 50, one more than a list of such cells may hold.
    writeBmp("image\\wide.bmp", 50 * 502, 50);
    std::vector<std::string> list(501, "image\\a.bmp");
    list.insert(list.begin(), "[SignImageList]");
    list.push_back("#");
    auto text = [](const std::vector<std::string>& ls) {
        std::string out;
        for (const std::string& l : ls) {
            out += l + "\r\n";
        }
        return out;
    };
    EXPECT_EQ(errorOf([&] { read(text(list)); }), "");
    EXPECT_EQ(ps->form1->SignImageList.count(), 501);

    list.insert(list.end() - 1, "image\\a.bmp");
    // The earlier read left 501 pictures in the old model; an empty one makes the new list alone
    // responsible for the error.
    ps->form1 = std::make_unique<Form1Model>();
    try {
        read(text(list));
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.report(), "範囲チェックエラー\n789_line.txt:503");
    }
    ps->form1 = std::make_unique<Form1Model>();
    // The same bitmap fits here: 25100 pixels divided by a cell width of 100 make 251 pictures.
    EXPECT_EQ(errorOf([&] { read(lines({"[OtherImageList]", "image\\wide.bmp", "#"})); }), "");
    ps->form1 = std::make_unique<Form1Model>();
    // With cells of 50 it makes 502 pictures, so a single line of the list can already exceed the
    // limit.
    EXPECT_EQ(errorOf([&] {
                  read(lines({"[SignImageList]", "image\\wide.bmp", "#"}));
              }),
              "範囲チェックエラー");
}

TEST_F(RouteReaderTest, MissingListBitmapFailsWithItsName) {
    writeBmp("image\\a.bmp", 50, 50);
    EXPECT_EQ(errorOf([&] {
                  read(lines({"[SignImageList]", "image\\a.bmp", "image\\gone.bmp", "#",
                              "[StartPos]", "5"}));
              }),
              "ファイル image\\gone.bmp は開けません");
    // What was read stays; nothing after the failing line is read.
    EXPECT_EQ(ps->form1->SignImageList.count(), 1);
    // The text sets [StartPos] to 5 after the bad list, so 0 shows that reading stopped there.
    EXPECT_EQ(route().StartPos, 0);
}

// Gives one stop type per station in file order, and the names expected of the menu items.
struct MenuCase {
    const char* name;
    std::vector<int> stopTypes;
    std::vector<std::string> commands;
};

TEST_F(RouteReaderTest, StationMenu) {
    // More stopping stations than the menu has places, so the limit and not the last-station rule
    // cuts the list at Sta99.
    std::vector<int> many(150, 0);
    std::vector<std::string> first100;
    for (int i = 0; i < 100; ++i) {
        first100.push_back("Sta" + std::to_string(i));
    }
    const std::vector<MenuCase> cases = {
        {"stopping stations but the last", {0, 0, 0}, {"Sta0", "Sta1"}},
        {"one station: empty menu", {0}, {}},
        {"no stations", {}, {}},
        {"passed and door-less stations get none", {1, 0, 2, 0, 0}, {"Sta1", "Sta3"}},
        {"the menu has places for stations 0 to 99", many, first100},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        ps = std::make_unique<ProgramState>();
        ps->host = &host;
        ps->form1 = std::make_unique<Form1Model>();
        std::string text = "[Station]\r\n";
        for (std::size_t i = 0; i < c.stopTypes.size(); ++i) {
            // Each station gets a full eight-line entry, in which only the name and the stop type
            // vary. The name is encoded as CP932 because route texts are read in that encoding.
            text += lines({utf8ToCp932("駅") + std::to_string(i), std::to_string(c.stopTypes[i]),
                           "1", "2", "0", "0", "0", "0"});
        }
        read(text + "#\r\n");
        // The menu is built from the stations in the state, so it has to come after the read.
        buildStationMenu(*ps);
        const std::vector<MenuItem>& items = ps->form1->GoTo1.items;
        std::vector<std::string> names;
        for (const MenuItem& item : items) {
            names.push_back(item.name);
            // The caption is the station's name shown as UTF-8.
            EXPECT_EQ(item.caption, "駅" + item.name.substr(3));
        }
        EXPECT_EQ(names, c.commands);
    }
}

} // namespace
} // namespace evo
