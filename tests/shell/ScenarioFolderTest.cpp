/*
 * Checks how scenario folders are searched for trains, how a folder is picked from candidates, and
 * which train a headless run accepts. Each test that needs files lays out names in its own TempDir
 * and passes plain path strings to the functions. The tests of demo folders and recent folders
 * work on path strings alone and create nothing on disk.
 */
#include "shell/ScenarioFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/HeadlessScript.h"
#include "shell/ScenarioFixture.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

// The content is no valid train or line file, so a train found among touched files was found by
// its name alone.
void touch(const fs::path& path) {
    testing::writeText(path, "x");
}

TEST(ScenarioFolder, FindsEveryTrainWithItsLineFile) {
    testing::TempDir dir;
    // The upper case 789_TRAIN.TXT and the pair E231 and e231_Line.txt need matching that ignores
    // case, while the result keeps the train file's spelling. A space in the prefix, an empty
    // prefix, or a line file alone gives no train.
    for (const char* name :
         {"701_train.txt", "701_line.txt", "789_TRAIN.TXT", "789_line.txt", "E231_train.txt",
          "e231_Line.txt", "100_train.txt", "050_train.txt", "050_line.txt", "bad name_train.txt",
          "bad name_line.txt", "_train.txt", "_line.txt", "mascon.txt", "300_line.txt"}) {
        touch(dir.path() / name);
    }
    fs::create_directories(dir.path() / "400_train.txt"); // a folder, not a train file
    touch(dir.path() / "400_line.txt");
    // The standard prefixes first, then the others in order; 100 has no line file.
    EXPECT_EQ(findTrains(dir.path().string()),
              (std::vector<std::string>{"789", "701", "050", "E231"}));
    EXPECT_TRUE(hasTrain(dir.path().string(), "E231"));
    EXPECT_FALSE(hasTrain(dir.path().string(), "100"));
}

TEST(ScenarioFolder, AnEmptyOrMissingFolderHasNoTrain) {
    testing::TempDir dir;
    EXPECT_TRUE(findTrains(dir.path().string()).empty());
    EXPECT_TRUE(findTrains((dir.path() / "missing").string()).empty());
}

TEST(ScenarioFolder, TheFirstExistingCandidateIsUsedAndMadeAbsolute) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "demo");
    touch(dir.path() / "file");
    const std::string demo = (dir.path() / "demo").string();
    // None of these folders holds a train, so the first existing one is the fallback. The empty
    // string, the missing path and the plain file are passed over, and the result drops the
    // trailing slash.
    EXPECT_EQ(
        firstScenarioFolder({"", (dir.path() / "gone").string(), (dir.path() / "file").string(),
                             demo + "/", dir.path().string()}),
        demo);
    EXPECT_EQ(firstScenarioFolder({(dir.path() / "gone").string()}), "");
    EXPECT_TRUE(fs::path(firstScenarioFolder({"."})).is_absolute());
}

TEST(ScenarioFolder, AFolderWithATrainWinsOverAnEmptiedLastFolder) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "emptied");
    fs::create_directories(dir.path() / "demo");
    touch(dir.path() / "demo" / "789_train.txt");
    touch(dir.path() / "demo" / "789_line.txt");
    EXPECT_EQ(firstScenarioFolder({(dir.path() / "emptied").string(),
                                   (dir.path() / "demo").string(), dir.path().string()}),
              (dir.path() / "demo").string());
}

TEST(ScenarioFolder, TheDemoIsFoundBesideTheProgram) {
    EXPECT_EQ(demoFolders("/usr/bin"),
              (std::vector<std::string>{"/usr/share/evoruvozu/demo", "/usr/demo"}));
    EXPECT_EQ(demoFolders("/home/u/build/release/app").back(), "/home/u/build/release/demo");
}

TEST(ScenarioFolder, RecentFoldersAreNewestFirstWithoutCopies) {
    std::vector<std::string> recent;
    // With a limit of 3, the second "/a" moves to the front instead of being added: c, b, a
    // becomes a, c, b. "/d" then pushes out "/b", the oldest.
    for (const char* f : {"/a", "/b", "/c", "/a"}) {
        addRecentFolder(recent, f, 3);
    }
    EXPECT_EQ(recent, (std::vector<std::string>{"/a", "/c", "/b"}));
    addRecentFolder(recent, "/d", 3);
    EXPECT_EQ(recent, (std::vector<std::string>{"/d", "/a", "/c"}));
}

TEST(ScenarioFolder, TheHeadlessTrainIsStandardOrOfTheFolder) {
    testing::TempDir dir;
    touch(dir.path() / "123_train.txt");
    touch(dir.path() / "123_line.txt");
    const struct {
        const char* train;
        bool ok;
    } cases[] = {{"789", true}, {"701", true}, {"123", true}, {"124", false}, {"", false}};
    // 789 and 701 pass although the folder has no files for them, 123 passes because its pair is
    // there, and 124 has neither reason to pass.
    for (const auto& c : cases) {
        HeadlessOptions options;
        options.dataDir = dir.path().string();
        options.train = c.train;
        std::string error;
        EXPECT_EQ(checkHeadlessOptions(options, error), c.ok) << c.train << ": " << error;
    }
}

} // namespace
} // namespace evo
