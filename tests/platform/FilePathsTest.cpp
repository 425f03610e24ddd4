#include "platform/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace evo {
namespace {

namespace fs = std::filesystem;

class FilePaths : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("evo_paths_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Sound" / "Line");
        fs::create_directories(dir / "image");
        touch("Sound/Line/Chui2.WAV");
        touch("image/title.jpg");
        touch("789_line.txt");
    }
    void TearDown() override { fs::remove_all(dir); }
    void touch(const std::string& rel) { std::ofstream(dir / rel) << "x"; }
    std::string resolve(const std::string& name) {
        return fs::relative(resolveDataPath(dir.string(), name), dir).generic_string();
    }
    fs::path dir;
};

TEST_F(FilePaths, MapsBackslashesAndMatchesCaseInEveryFolder) {
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"789_line.txt", "789_line.txt"},
        {"image\\title.jpg", "image/title.jpg"},
        {"image/title.jpg", "image/title.jpg"},
        {"sound\\line\\chui2.wav", "Sound/Line/Chui2.WAV"},
        {"SOUND\\LINE\\CHUI2.wav", "Sound/Line/Chui2.WAV"},
        {"IMAGE\\Title.JPG", "image/title.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve(c.name), c.found) << c.name;
        EXPECT_TRUE(fs::exists(resolveDataPath(dir.string(), c.name))) << c.name;
    }
}

TEST_F(FilePaths, MissingNamesGiveAPathThatDoesNotExist) {
    for (const char* name : {"nothing.txt", "sound\\none\\chui2.wav", "image\\title.jpg\\x"}) {
        EXPECT_FALSE(fs::exists(resolveDataPath(dir.string(), name))) << name;
    }
    // The folders that do exist are still matched on the way.
    EXPECT_EQ(resolve("sound\\LINE\\missing.wav"), "Sound/Line/missing.wav");
}

TEST_F(FilePaths, ExactNameWinsOverACaseInsensitiveOne) {
    touch("image/Title.jpg");
    EXPECT_EQ(resolve("image\\Title.jpg"), "image/Title.jpg");
    EXPECT_EQ(resolve("image\\title.jpg"), "image/title.jpg");
}

TEST(FilePathsDefaults, EmptyFolderIsTheCurrentDirectory) {
    EXPECT_EQ(fs::path(resolveDataPath("", "a\\b.txt")), fs::path(".") / "a" / "b.txt");
}

} // namespace
} // namespace evo
