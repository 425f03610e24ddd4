/*
 * Checks how edits change a route file, entry by entry and byte by byte. Many cases parse route
 * text held in memory, push an edit into a RouteEditor, compare the resulting entries or the whole
 * output, then undo and expect the starting bytes again. Edits that set distances between stops
 * are built from the document as it stands, so they are made right before the push. The SaveTest
 * cases work on real files in a temporary folder, where a save must also leave a backup and reset
 * what counts as modified.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "common/DataError.h"
#include "studio/EntryFields.h"
#include "studio/RouteEdits.h"
#include "studio/StopDistances.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

// The odd details are there to be lost by a careless rewrite: the plus sign of "+90", the two
// comments, and a key the program does not know. A byte comparison with this text shows at once if
// an edit touched more than its own lines. The last line of a station is its NextStopDistance, and
// the SpeedLimit lines are Limit, WarnFrame, start and EndFrame.
const std::string Route = "[LineName]\r\nTest\r\n"
                          "; stations below\r\n"
                          "[Station]\r\n"
                          "Alpha\r\n0\r\n+90\r\n110\r\n0\r\n0\r\n0\r\n0\r\n"
                          "Beta\r\n0\r\n900\r\n920\r\n0\r\n0\r\n0\r\n0\r\n"
                          "#stations end\r\n"
                          "[Unknown]\r\nkept\r\n"
                          "[SpeedLimit]\r\n45\r\n100\r\n200\r\n300\r\n#\r\n";

RouteEditor editorOf(const std::string& bytes) {
    return RouteEditor(RouteDocument::fromBytes(bytes, "t_line.txt"));
}

// Returns a copy, so a test can alter its fields and hand it to an edit while the document stays
// as it was. std::get throws if the entry holds another type.
StationData station(const RouteEditor& ed, int i) {
    return std::get<StationData>(ed.document().entry(RouteList::Station, i));
}

TEST(RouteEdit, AnEditRewritesItsListOnlyAndKeepsUnchangedEntriesAsWritten) {
    RouteEditor ed = editorOf(Route);
    StationData beta = station(ed, 1);
    beta.EndFrame = 950;
    ASSERT_TRUE(ed.push(std::make_unique<ChangeEntry>(RouteList::Station, 1, beta)));
    std::string expected = Route;
    // "920" occurs once in the fixture, as Beta's end frame, so the first match is the right one.
    expected.replace(expected.find("920"), 3, "950");
    // "+90" of the unchanged first station stays as written; the terminator's comment too.
    EXPECT_EQ(ed.document().toBytes(), expected);
    EXPECT_TRUE(ed.isModified());
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), Route);
    // Being modified depends on the distance from the starting state, not on whether an edit was
    // ever pushed: undoing back to the start clears it.
    EXPECT_FALSE(ed.isModified());
    ed.redo();
    EXPECT_EQ(ed.document().toBytes(), expected);
}

TEST(RouteEdit, InsertAndRemoveUndoInOrder) {
    RouteEditor ed = editorOf(Route);
    RouteEntry gamma = newEntryAt(RouteList::Station, 1500, 30);
    std::get<StationData>(gamma).Name = "Gamma";
    ASSERT_TRUE(ed.push(std::make_unique<InsertEntry>(RouteList::Station, 2, gamma)));
    // Removing Alpha shifts the later stations down by one, so Gamma, inserted at 2, is found at 1
    // below. Undo has to run in reverse order for the stored indices to fit the list again.
    ASSERT_TRUE(ed.push(std::make_unique<RemoveEntry>(RouteList::Station, 0)));
    EXPECT_EQ(ed.undoLabel(), "Delete station");
    ASSERT_EQ(ed.document().count(RouteList::Station), 2);
    EXPECT_EQ(station(ed, 0).Name, "Beta");
    EXPECT_EQ(station(ed, 1).Name, "Gamma");
    RouteDocument reread = RouteDocument::fromBytes(ed.document().toBytes(), "t_line.txt");
    // A new station reaches 5 s either side of the frame it is made at: 1500 - 5 * 30 = 1350.
    // Reading it from the saved bytes checks the written form as well as the entry in memory.
    EXPECT_EQ(std::get<StationData>(reread.entry(RouteList::Station, 1)).StartFrame, 1350);
    ed.undo();
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), Route);
    EXPECT_FALSE(ed.canUndo());
    // With both steps undone, the next redo is the older one, the insertion.
    EXPECT_EQ(ed.redoLabel(), "Add station");
}

// A station added between two stops gets, with the stop before it, the distances the film
// speeds run between the platform middles; a passing station between them is no stop.
TEST(RouteEdit, AnAddedStationTakesItsDistancesFromTheFilmSpeedsInOneStep) {
    // Alpha's 123456 matches no expected result, so a distance that was not worked out anew is
    // noticed. The second line of a station is its stop type: Halt's 1 makes it a passing station.
    const std::string withPass = "[Station]\r\n"
                                 "Alpha\r\n0\r\n90\r\n110\r\n0\r\n0\r\n0\r\n123456\r\n"
                                 "Halt\r\n1\r\n120\r\n140\r\n0\r\n0\r\n0\r\n0\r\n"
                                 "Beta\r\n0\r\n900\r\n920\r\n0\r\n0\r\n0\r\n0\r\n"
                                 "#\r\n";
    // 54 km/h is 50 cm a frame, 108 km/h 100 cm; after the last stretch the speed stays.
    const struct {
        const char* what;
        std::vector<RouteEntry> film;
        // Distances in centimetres. The platform middles are 100 for Alpha, 300 for the new
        // station and 910 for Beta, so the runs are 200 and 610 frames. In the second case frames
        // 100 to 200 are 101 frames at 50 cm and 201 to 299 are 99 frames at 100 cm: the first
        // frame of a run counts and the last does not.
        int before, added;
    } cases[] = {
        {"one speed", {Speed_UnitData{0, 2000, 54, 54}}, 200 * 50, 610 * 50},
        {"a faster stretch that ends before the next stop",
         {Speed_UnitData{0, 200, 54, 54}, Speed_UnitData{201, 400, 108, 108}},
         101 * 50 + 99 * 100,
         610 * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RouteDocument doc = RouteDocument::fromBytes(withPass, "t_line.txt");
        // The film speeds go in before the editor exists, so they are no undo step, and the
        // starting bytes taken below already hold them.
        doc.replaceList(RouteList::SpeedUnit, c.film);
        RouteEditor ed(std::move(doc));
        const std::string start = ed.document().toBytes();
        const RouteEntry added = newEntryAt(RouteList::Station, 300, 30); // frames 150 to 450
        const int index =
            orderedIndex(RouteList::Station, ed.document().entries(RouteList::Station), added);
        // The new station starts at frame 150, after Halt at 120 and before Beta at 900.
        ASSERT_EQ(index, 2);
        ASSERT_TRUE(ed.push(addStationEdit(ed.document(), index, std::get<StationData>(added))));
        EXPECT_EQ(station(ed, 0).NextStopDistance, c.before);
        EXPECT_EQ(station(ed, 1).NextStopDistance, 0); // the passing station keeps its own
        EXPECT_EQ(station(ed, 2).NextStopDistance, c.added);
        EXPECT_EQ(station(ed, 3).Name, "Beta");
        EXPECT_EQ(ed.undoLabel(), "Add station");
        ed.undo();
        EXPECT_EQ(ed.document().toBytes(), start);
        // One undo empties the history: the insertion and Alpha's new distance were a single step.
        EXPECT_FALSE(ed.canUndo());
    }
}

// Moving, retyping the stop type of and deleting a station: the stops around it take the film
// distances of their new neighbours in the same step, and one undo puts everything back.
TEST(RouteEdit, MovedOrDeletedStationsTakeTheDistancesAroundThemAlong) {
    // 54 km/h all along: 50 cm a frame. Platform middles at 100, 500 and 900.
    const std::string three = "[Station]\r\n"
                              "Alpha\r\n0\r\n90\r\n110\r\n0\r\n0\r\n0\r\n20000\r\n"
                              "Mid\r\n0\r\n490\r\n510\r\n0\r\n0\r\n0\r\n20000\r\n"
                              "Omega\r\n0\r\n890\r\n910\r\n0\r\n0\r\n0\r\n0\r\n"
                              "#\r\n[SpeedUnit]\r\n0\r\n2000\r\n54\r\n54\r\n#\r\n";
    // Builds the middle station with the name it has in the file, so a case differs from the
    // original just in the values passed. A distance of 20000 equals the one in the file and
    // counts as not typed; any other value counts as the user's own.
    auto withMid = [](int start, int end, int stopType, int distance) {
        StationData s;
        s.Name = "Mid";
        s.StopType = stopType;
        s.StartFrame = start;
        s.EndFrame = end;
        s.NextStopDistance = distance;
        return s;
    };
    const struct {
        const char* what;
        // A function rather than a finished edit, because the edit is worked out from the document
        // of the editor that each case creates for itself.
        std::function<std::unique_ptr<RouteEdit>(const RouteDocument&)> edit;
        int alpha, mid; // NextStopDistance afterwards; mid -1: deleted
    } cases[] = {
        {"moved 100 frames on",
         [&](const RouteDocument& d) {
             // The middle moves from 500 to 600. Alpha at 100 is then 500 frames away and Omega at
             // 900 another 300, so both distances are replaced.
             return changeStationEdit(d, 1, withMid(590, 610, 0, 20000));
         },
         500 * 50, 300 * 50},
        {"made a passing station",
         [&](const RouteDocument& d) {
             // With Mid no longer a stop, Alpha's next stop is Omega, 900 - 100 = 800 frames on.
             // Mid keeps its 20000, as a passing station's distance is not worked out.
             return changeStationEdit(d, 1, withMid(490, 510, 1, 20000));
         },
         800 * 50, 20000},
        {"deleted", [](const RouteDocument& d) { return removeStationEdit(d, 1); }, 800 * 50, -1},
        {"its own distance typed: kept, nothing else changes",
         [&](const RouteDocument& d) { return changeStationEdit(d, 1, withMid(590, 610, 0, 123)); },
         20000, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RouteEditor ed = editorOf(three);
        ASSERT_TRUE(ed.push(c.edit(ed.document())));
        EXPECT_EQ(station(ed, 0).NextStopDistance, c.alpha);
        if (c.mid >= 0) {
            EXPECT_EQ(station(ed, 1).NextStopDistance, c.mid);
        } else {
            // After the deletion index 1 is Omega, so the count is checked instead of a distance.
            EXPECT_EQ(ed.document().count(RouteList::Station), 2);
        }
        ed.undo();
        EXPECT_EQ(ed.document().toBytes(), three);
        EXPECT_FALSE(ed.canUndo());
    }

    // Stops proposed by the track, added at once: every stop before one of them points to it.
    RouteEditor ed = editorOf(three);
    // The platform middles are 200 and 700, one on either side of Mid at 500.
    StationData a = withMid(190, 210, 0, 0), b = withMid(690, 710, 0, 0);
    a.Name = "Stop 1";
    b.Name = "Stop 2";
    ASSERT_TRUE(ed.push(addStationsEdit(ed.document(), {a, b}, "Add stops")));
    ASSERT_EQ(ed.document().count(RouteList::Station), 5);
    // The middles in order are 100, 200, 500, 700 and 900, which gives runs of 100, 300, 200 and
    // 200 frames at 50 cm. The loop stops before Omega, which has no next stop.
    const int expected[] = {100 * 50, 300 * 50, 200 * 50, 200 * 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(station(ed, i).NextStopDistance, expected[i]) << "station " << i;
    }
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), three);
}

// A new entry stays within the video and clear of the entries beside it; where it has no room
// it is not made.
TEST(RouteEdit, NewEntriesAreFittedToTheVideoAndTheirNeighbours) {
    RouteEditor ed = editorOf(Route); // stations at 90-110 and 900-920, a video of 1000 frames
    // No edit is pushed in this test, so the cases all see the same two stations.
    const auto& stations = ed.document().entries(RouteList::Station);
    const struct {
        RouteList list;
        int frame;
        int start, end; // of the fitted entry's span; start -1: no room
    } cases[] = {
        {RouteList::Station, 500, 350, 650}, // room on both sides: as made
        {RouteList::Station, 150, 111, 300}, // starts after Alpha
        {RouteList::Station, 850, 700, 899}, // ends before Beta
        {RouteList::Station, 910, -1, 0},    // inside Beta
        {RouteList::Station, 990, 921, 999}, // after Beta, cut at the video's end
        {RouteList::Station, 1200, -1, 0},   // beyond the video
        {RouteList::Tunnel, 980, 980, 999},  // cut at the video's end
        {RouteList::Signal, 995, 695, 995},  // sees the signal from 10 s before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(routeListName(c.list)) + " at " + std::to_string(c.frame));
        // Made without regard to what is around it: a station at 850 spans 700 to 1000, and the
        // fitting below cuts its end to 899, the frame before Beta starts.
        const RouteEntry made = newEntryAt(c.list, c.frame, 30);
        const auto& list = c.list == RouteList::Station ? stations : ed.document().entries(c.list);
        // 999 is the last frame of the video, not its length. The frame passed in is the one that
        // must have room: 910 lies inside Beta, so nothing is returned, while 990 is free and its
        // span is trimmed on both sides.
        const std::optional<RouteEntry> fitted = fitNewEntry(c.list, made, list, c.frame, 999);
        ASSERT_EQ(fitted.has_value(), c.start >= 0);
        if (fitted) {
            // An entry may have more than one span, so its full extent runs from the start of the
            // first to the end of the last.
            const FrameSpan span = frameSpans(c.list).back();
            EXPECT_EQ(frameOf(c.list, *fitted, frameSpans(c.list).front().startField), c.start);
            EXPECT_EQ(frameOf(c.list, *fitted, span.endField), c.end);
        }
    }
}

// The limit board has pictures for 15 to 120 km/h in steps of 5: the inspector takes no other.
TEST(RouteEdit, ASpeedLimitWithoutABoardPictureIsRefusedAsItIsTyped) {
    RouteEntry limit = SpeedLimitData{60, 0, 10, 20};
    // 0 and 10 are multiples of 5 but below 15, 125 is above 120, and 62 lies within the range but
    // between two steps.
    for (const char* bad : {"0", "10", "62", "125", "-5"}) {
        SCOPED_TRACE(bad);
        const auto problem = setFieldText(RouteList::SpeedLimit, limit, 0, bad);
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find("multiple of 5"), std::string::npos) << *problem;
        // A refused text leaves the entry at its former value, so the inspector can keep using it.
        EXPECT_EQ(std::get<SpeedLimitData>(limit).Limit, 60);
    }
    for (int good : {15, 95, 120}) {
        // An empty result means the text was taken. 15 and 120 are the ends of the range and are
        // both allowed.
        EXPECT_FALSE(setFieldText(RouteList::SpeedLimit, limit, 0, std::to_string(good)));
        EXPECT_EQ(std::get<SpeedLimitData>(limit).Limit, good);
    }
}

TEST(RouteEdit, RefusedEditsChangeNothingAndRecordNothing) {
    RouteEditor ed = editorOf(Route);
    struct Case {
        const char* what;
        // The edit is owned here and moved into push, which is why the array and the loop variable
        // below are not const.
        std::unique_ptr<RouteEdit> edit;
    };
    // A line starting with "#" closes a list, as "#stations end" does in the fixture. Written as a
    // name it would end the stations there, and the lines after it would no longer be read as
    // Alpha's.
    StationData hashName = station(ed, 0);
    hashName.Name = "#oops";
    // A line end inside the name would make two lines of it and push each following value of the
    // station down by one.
    StationData lineEnd = station(ed, 0);
    lineEnd.Name = "a\r\nb";
    Case cases[] = {
        {"index past the end", std::make_unique<RemoveEntry>(RouteList::Station, 2)},
        {"wrong type", std::make_unique<InsertEntry>(RouteList::Station, 0, TunnelData{})},
        {"name ends the list", std::make_unique<ChangeEntry>(RouteList::Station, 0, hashName)},
        {"line end in a name", std::make_unique<ChangeEntry>(RouteList::Station, 0, lineEnd)},
        {"not a number", std::make_unique<ChangeSetting>(RouteSetting::StartPos, "ten")},
        {"text read as a key", std::make_unique<ChangeSetting>(RouteSetting::LineName, "[Slope]")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ed.push(std::move(c.edit)));
        // A refusal must not leave an empty step either, or the user would undo something that
        // never happened.
        EXPECT_FALSE(ed.canUndo());
        EXPECT_EQ(ed.document().toBytes(), Route);
    }
}

TEST(RouteEdit, ADragIsOneStep) {
    RouteEditor ed = editorOf(Route);
    // Forty pushes, as a mouse drag would send them. They carry the same number 7 as their last
    // argument, which lets them merge into one step.
    for (int frame = 301; frame <= 340; ++frame) {
        RouteEntry limit = ed.document().entry(RouteList::SpeedLimit, 0);
        // Field 3 is EndFrame, counting from Limit as field 0.
        setFrame(RouteList::SpeedLimit, limit, 3, frame);
        ASSERT_TRUE(ed.push(std::make_unique<ChangeEntry>(RouteList::SpeedLimit, 0, limit, 7)));
    }
    // Ends the run of merged changes. The next push also carries 7 and must still become a step of
    // its own.
    ed.closeMerge();
    RouteEntry limit = ed.document().entry(RouteList::SpeedLimit, 0);
    // The entry stands at 100, 200 and 340. Moving by -150 would put WarnFrame at -50, so the
    // whole entry moves by -100 and keeps its lengths: EndFrame becomes 240, not 190.
    moveFrames(RouteList::SpeedLimit, limit, -150); // stops at frame 0
    ASSERT_TRUE(ed.push(std::make_unique<ChangeEntry>(RouteList::SpeedLimit, 0, limit, 7)));
    const auto& moved = std::get<SpeedLimitData>(ed.document().entry(RouteList::SpeedLimit, 0));
    EXPECT_EQ(moved.WarnFrame, 0);
    EXPECT_EQ(moved.EndFrame, 240);
    // The first undo takes back the move alone and finds the end of the drag at 340; the second
    // takes back the whole drag.
    ed.undo();
    EXPECT_EQ(std::get<SpeedLimitData>(ed.document().entry(RouteList::SpeedLimit, 0)).EndFrame,
              340);
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), Route);
    EXPECT_FALSE(ed.canUndo());
}

TEST(RouteEdit, AListOrSettingTheFileLacksGoesNextToItsNeighbours) {
    RouteEditor ed = editorOf(Route);
    // The group makes three edits one step, so the single undo below must remove both lists and
    // the setting.
    auto group = std::make_unique<EditGroup>("Import track");
    group->add(std::make_unique<ReplaceList>(RouteList::SpeedUnit,
                                             std::vector<RouteEntry>{Speed_UnitData{0, 300, 0, 40}},
                                             "Film speed"));
    group->add(std::make_unique<ReplaceList>(
        RouteList::Slope, std::vector<RouteEntry>{SlopeData{0, 300, Fixed4::fromLD(-2.5L)}},
        "Slopes"));
    group->add(std::make_unique<ChangeSetting>(RouteSetting::StartPos, "100"));
    ASSERT_TRUE(ed.push(std::move(group)));
    // StartPos goes straight after LineName and before the comment, which stays with the stations.
    // Slope follows the stations' terminator, ahead of the unknown key, and SpeedUnit follows
    // SpeedLimit. A slope's gradient is written first, although SlopeData takes it last.
    EXPECT_EQ(ed.document().toBytes(), "[LineName]\r\nTest\r\n[StartPos]\r\n100\r\n"
                                       "; stations below\r\n"
                                       "[Station]\r\n"
                                       "Alpha\r\n0\r\n+90\r\n110\r\n0\r\n0\r\n0\r\n0\r\n"
                                       "Beta\r\n0\r\n900\r\n920\r\n0\r\n0\r\n0\r\n0\r\n"
                                       "#stations end\r\n"
                                       "[Slope]\r\n-2.5\r\n0\r\n300\r\n#\r\n"
                                       "[Unknown]\r\nkept\r\n"
                                       "[SpeedLimit]\r\n45\r\n100\r\n200\r\n300\r\n#\r\n"
                                       "[SpeedUnit]\r\n0\r\n300\r\n0\r\n40\r\n#\r\n");
    ed.undo();
    EXPECT_EQ(ed.document().toBytes(), Route);
}

TEST(RouteEdit, NewLinesTakeTheFilesLineEndAndAnOpenLastLineStaysOpen) {
    // The text has bare line feeds and no line end after its last line. The insertion must first
    // close that line, or "[Tunnel]" would run on from the name, and the new last line "#" is then
    // left open in its turn.
    RouteEditor ed = editorOf("[LineName]\nLF file");
    ASSERT_TRUE(ed.push(std::make_unique<InsertEntry>(RouteList::Tunnel, 0, TunnelData{5, 9})));
    EXPECT_EQ(ed.document().toBytes(), "[LineName]\nLF file\n[Tunnel]\n5\n9\n#");
}

TEST(RouteEdit, UnreadableFilesNameTheirLine) {
    try {
        RouteDocument::fromBytes("[Station]\r\nA\r\nzero\r\n", "bad_line.txt");
        FAIL() << "read a station whose StopType is not a number";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "bad_line.txt");
        // Lines count from 1: the key, the name, then the text that should have been a number.
        EXPECT_EQ(e.line(), 3);
    }
}

// Googletest makes a new fixture object for each test, so each one gets its own folder and can
// count exactly what a save leaves in it.
class SaveTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the
        // string holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "evo-studio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error code overloads do not throw, so a failed cleanup cannot hide the result of the
        // test. The owner's rights come back first because a folder without them cannot be
        // emptied.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // Binary mode and stream buffer iterators keep carriage returns and white space, which a
    // formatted read would skip.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(SaveTest, SaveKeepsThePreviousFileAsBak) {
    fs::path file = dir / "789_line.txt";
    std::ofstream(file, std::ios::binary) << Route;
    RouteEditor ed(RouteDocument::load(file));
    ASSERT_TRUE(ed.push(std::make_unique<RemoveEntry>(RouteList::Station, 0)));
    ed.save(file);
    EXPECT_FALSE(ed.isModified());
    // The suffix is added to the full name, giving 789_line.txt.bak, and the backup holds the
    // bytes from before the save.
    EXPECT_EQ(read(file.string() + ".bak"), Route);
    EXPECT_EQ(read(file), ed.document().toBytes());
    // Only the file and its backup remain: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    // The save made the edited state the unmodified one, so going back to the loaded state now
    // counts as a change.
    ed.undo();
    EXPECT_TRUE(ed.isModified());
}

TEST_F(SaveTest, AFailedSaveChangesNothingAndSaysWhat) {
    fs::path file = dir / "789_line.txt";
    std::ofstream(file, std::ios::binary) << Route;
    RouteEditor ed(RouteDocument::load(file));
    // Leaves a change pending, so that a failed save which wrongly marked the document as saved
    // would show below.
    ASSERT_TRUE(ed.push(std::make_unique<RemoveEntry>(RouteList::Station, 0)));
    fs::create_directories(dir / "folder");
    // A backup name that is a folder, or a FIFO: the route and that name stay as they are.
    std::ofstream(dir / "701_line.txt", std::ios::binary) << Route;
    fs::create_directories(dir / "701_line.txt.bak");
    std::ofstream(dir / "702_line.txt", std::ios::binary) << Route;
    ASSERT_EQ(::mkfifo((dir / "702_line.txt.bak").c_str(), 0600), 0);
    const struct {
        fs::path target;
        std::string says;
    } targets[] = {
        {dir / "missing" / "789_line.txt", "No such file or directory"},
        {dir / "folder", "folder: it is a folder"},
        {dir / "701_line.txt", "701_line.txt.bak: it is a folder"},
        {dir / "702_line.txt", "702_line.txt.bak: it is a FIFO (named pipe)"},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.target.string());
        try {
            ed.save(t.target);
            // Does not end the test, so the remaining targets are still tried.
            ADD_FAILURE() << "saved";
        } catch (const SaveError& e) {
            // The message must name the full path as well as the reason, so the user can tell
            // which name is in the way.
            EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(t.says), std::string::npos) << e.what();
        }
        EXPECT_TRUE(ed.isModified());
    }
    EXPECT_EQ(read(file), Route);
    EXPECT_EQ(read(dir / "701_line.txt"), Route);
    EXPECT_EQ(read(dir / "702_line.txt"), Route);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // Its type is checked and its content is not read: opening a FIFO for reading waits until
    // something writes to it.
    EXPECT_TRUE(fs::is_fifo(dir / "702_line.txt.bak"));
    // The six are the loaded file, "folder", and the 701 and 702 routes with their two blocked
    // backup names. A leftover temporary file would make seven, and "missing" must not have been
    // created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6);
}

} // namespace
} // namespace evo

namespace evo {
namespace {

// Files whose last key runs into the end of the file, bare carriage returns, a value line that
// is also the next key: what is written after an edit reads back as the edited document.
TEST(RouteEdit, WhatIsWrittenReadsBackAsEdited) {
    const char* files[] = {
        "",
        "[FrameRate]\r\n",                   // its value is missing
        "[Tunnel]\r\n1\r\n2\r\n",            // no "#": the list runs to the end
        "[OtherImageList]\r\ra.bmp\r\r",     // bare CRs, an empty entry
        "[LineName]\r\n[StartPos]\r\n5\r\n", // LineName's value is StartPos's key line
        "[KankoSound1]\r\na\r\nb\r\n",       // three of its six lines
    };
    for (const char* bytes : files) {
        SCOPED_TRACE(bytes);
        RouteDocument doc = RouteDocument::fromBytes(bytes, "t_line.txt");
        // Before any edit even an incomplete file is saved as it came, with nothing closed or
        // completed.
        EXPECT_EQ(doc.toBytes(), bytes);
        EXPECT_FALSE(doc.insertEntry(RouteList::KankoSound1, 0, std::string("k.wav")));
        for (RouteList list : {RouteList::OtherImageList, RouteList::Tunnel, RouteList::Sign}) {
            // Inserting at the current count appends. In the file whose tunnel list has no "#",
            // the keys written later must not end up being read as more tunnels.
            doc.insertEntry(list, doc.count(list), emptyEntry(list));
        }
        doc.setSetting(RouteSetting::FrameRate, "30");
        // In the file where LineName is followed by the StartPos key line, this replaces a value
        // that also has a meaning as a key.
        doc.setSetting(RouteSetting::LineName, "Edited");
        const RouteDocument back = RouteDocument::fromBytes(doc.toBytes(), "t_line.txt");
        // Goes through all lists, not just the edited ones, since a misplaced line would turn up
        // as an extra entry somewhere else.
        for (int l = 0; l < RouteListCount; ++l) {
            const auto list = static_cast<RouteList>(l);
            // Stops the test on a different count, because the loop below uses the same index in
            // both documents.
            ASSERT_EQ(back.count(list), doc.count(list)) << routeListKey(list);
            for (int i = 0; i < doc.count(list); ++i) {
                EXPECT_TRUE(sameEntry(back.entry(list, i), doc.entry(list, i)));
            }
        }
        for (int s = 0; s < RouteSettingCount; ++s) {
            const auto setting = static_cast<RouteSetting>(s);
            EXPECT_EQ(back.setting(setting), doc.setting(setting)) << routeSettingKey(setting);
        }
    }
}

} // namespace
} // namespace evo
