// A new route folder made from the demo: what it holds, the route file modelled on the demo's,
// and the video put in place without a symbolic link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "studio/EntryFields.h"
#include "studio/NewRoute.h"
#include "studio/StopDistances.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

class NewRouteTest : public ::testing::Test {
protected:
    fs::path demo = fs::path(EVO_BINARY_DIR) / "demo";
    fs::path root;
    NewRouteRequest request;

    void SetUp() override {
        if (!fs::is_regular_file(demo / "789_line.txt")) {
            GTEST_SKIP() << "no generated demo in " << demo;
        }
        std::string pattern = (fs::temp_directory_path() / "evo-newroute-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        request.demoFolder = demo;
        request.folder = root / "My line";
        request.prefix = "mine";
        request.lineName = "My line";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

TEST_F(NewRouteTest, TheFolderHoldsTheDemosTrainAndFilesAndARouteWithTwoStations) {
    ASSERT_EQ(newRouteProblem(request), "");
    makeRouteFolder(request);
    for (const char* name : {"mine_train.txt", "mascon.txt", "string.txt", "operation.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(request.folder / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(request.folder / "image"));
    EXPECT_TRUE(fs::is_directory(request.folder / "sound"));
    // A folder that is not empty is not made again.
    EXPECT_NE(newRouteProblem(request), "");

    const RouteDocument doc = newRouteDocument(request, 3000, 30);
    ASSERT_EQ(doc.count(RouteList::Station), 2);
    const auto& first = std::get<StationData>(doc.entry(RouteList::Station, 0));
    const auto& last = std::get<StationData>(doc.entry(RouteList::Station, 1));
    EXPECT_EQ(first.StartFrame, 0);
    EXPECT_EQ(last.EndFrame, 2999);
    EXPECT_LT(first.AnnounceTime, first.DepartTime);
    EXPECT_LT(first.DepartTime, last.AnnounceTime);
    // 60 km/h from the middle of one platform to the other's.
    const double frames = (last.StartFrame + last.EndFrame) / 2.0 - first.EndFrame / 2.0;
    EXPECT_NEAR(first.NextStopDistance, frames * NewRouteFilmSpeed / 1.08, 1);
    EXPECT_EQ(doc.count(RouteList::SpeedUnit), 1);
    EXPECT_EQ(doc.count(RouteList::Signal), 0);
    EXPECT_EQ(doc.setting(RouteSetting::Path).value_or(""), NewRouteVideoName);
    EXPECT_EQ(doc.settingInt(RouteSetting::StartPos).value_or(-1), 0);
    // The demo's line ends and its sounds and pictures stay.
    EXPECT_EQ(doc.lineEnd(), "\r\n");
    EXPECT_GT(doc.count(RouteList::AnnounceSound), 0);
    EXPECT_GT(doc.count(RouteList::SignImageList), 0);
}

// A video of another rate plays at its own pace: the placeholder film speed is a camera at
// 60 km/h as the program plays the frames, the distance between the stations what the train
// runs there at it, and [FrameRate] the preceding train's nearest pace.
TEST_F(NewRouteTest, TheFilmSpeedAndFrameRateFollowTheVideosRate) {
    const struct {
        double fps;
        int frames, film, frameRate;
    } cases[] = {
        {30, 3000, 60, 30},
        {60, 21600, 30, 30},
        {15, 1500, 120, 15},
        {25, 2500, 72, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        const RouteDocument doc = newRouteDocument(request, c.frames, c.fps);
        EXPECT_EQ(doc.settingInt(RouteSetting::FrameRate).value_or(-1), c.frameRate);
        ASSERT_EQ(doc.count(RouteList::SpeedUnit), 1);
        const auto& unit = std::get<Speed_UnitData>(doc.entry(RouteList::SpeedUnit, 0));
        EXPECT_EQ(unit.StartSpeed, c.film);
        EXPECT_EQ(unit.EndSpeed, c.film);
        const auto& first = std::get<StationData>(doc.entry(RouteList::Station, 0));
        const auto& last = std::get<StationData>(doc.entry(RouteList::Station, 1));
        EXPECT_NEAR(first.NextStopDistance,
                    filmDistance(doc, platformMiddle(first), platformMiddle(last)), 60);
        // A camera at 60 km/h over the video's seconds between the platforms' middles.
        const double seconds = (platformMiddle(last) - platformMiddle(first)) / c.fps;
        EXPECT_NEAR(first.NextStopDistance, seconds * 60 / 3.6 * 100, 0.02 * seconds * 1667);
    }
}

// The text files are the folder's own: an editor that writes in place changes only them, even
// where the demo lies on the same file system (pictures and sounds may be shared links).
TEST_F(NewRouteTest, EditingTheNewFoldersTextFilesLeavesTheDemosAlone) {
    request.folder = fs::path(EVO_BINARY_DIR) / "newroute-own-files";
    fs::remove_all(request.folder);
    makeRouteFolder(request);
    // Checked by the link count, not by writing, so that a fault never changes the demo.
    for (const char* name : {"mine_train.txt", "mascon.txt", "string.txt", "operation.txt"}) {
        EXPECT_EQ(fs::hard_link_count(request.folder / name), 1u) << name;
    }
    fs::remove_all(request.folder);
}

TEST_F(NewRouteTest, TheVideoIsAFileOfTheFolderNeverALinkOut) {
    makeRouteFolder(request);
    const fs::path video = demo / "video" / "789.avi";
    // Picked through a symbolic link: the file it names goes in.
    fs::create_symlink(video, root / "picked.avi");
    placeRouteVideo(root / "picked.avi", request.folder);
    const fs::path placed = newRouteVideoPath(request.folder);
    EXPECT_FALSE(fs::is_symlink(placed));
    EXPECT_EQ(fs::file_size(placed), fs::file_size(video));

    // A target that is a symbolic link is refused, and left as it is.
    fs::remove(placed);
    fs::create_symlink(video, placed);
    EXPECT_THROW(placeRouteVideo(video, request.folder), SaveError);
    EXPECT_TRUE(fs::is_symlink(placed));
}

TEST_F(NewRouteTest, ABadPrefixOrAMissingDemoIsNamed) {
    request.prefix = "../x";
    EXPECT_NE(newRouteProblem(request).find("prefix"), std::string::npos);
    request.prefix = "ok";
    request.demoFolder = root / "nowhere";
    EXPECT_NE(newRouteProblem(request).find("demo"), std::string::npos);
    EXPECT_THROW(makeRouteFolder(request), SaveError);
    EXPECT_FALSE(fs::exists(request.folder));
}

} // namespace
} // namespace evo
