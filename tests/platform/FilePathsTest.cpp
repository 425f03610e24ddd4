#include "platform/FilePaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

// Names that lead outside the folder give no path, whether by their text or by a symbolic link
// on the way; links that stay inside keep working, the case-insensitive match too.
TEST_F(FilePaths, NamesOutsideTheFolderGiveNothing) {
    const fs::path outside = dir.string() + "_outside";
    fs::create_directories(outside / "secret");
    std::ofstream(outside / "secret" / "key.wav") << "x";
    fs::create_directory_symlink(outside / "secret", dir / "Out");
    fs::create_symlink(outside / "secret" / "key.wav", dir / "image" / "key.wav");
    fs::create_directory_symlink(dir / "Sound", dir / "voices");
    for (const char* name :
         {"/etc/passwd", "\\etc\\passwd", "C:\\x.wav", "c:x.wav", "..\\x.wav",
          "sound\\..\\..\\x.wav", "image\\..\\789_line.txt", "out\\key.wav", "Out\\key.wav",
          "OUT\\KEY.WAV", "image\\key.wav", "image\\KEY.wav", "out\\missing.wav"}) {
        EXPECT_EQ(findDataPath(dir.string(), name), std::nullopt) << name;
        EXPECT_EQ(resolveDataPath(dir.string(), name), "") << name;
        EXPECT_TRUE(isOutsideDataDir(dir.string(), name)) << name;
    }
    for (const char* name : {"voices\\line\\chui2.wav", "sound\\line\\chui2.wav", "a b.wav",
                             "image\\.\\title.jpg", "image\\"}) {
        EXPECT_FALSE(isOutsideDataDir(dir.string(), name)) << name;
    }
    EXPECT_TRUE(fs::exists(resolveDataPath(dir.string(), "VOICES\\Line\\chui2.wav")));
    // The data folder itself may be reached through a link.
    fs::create_directory_symlink(dir, outside / "data");
    EXPECT_TRUE(fs::exists(resolveDataPath((outside / "data").string(), "image\\TITLE.jpg")));
    EXPECT_TRUE(isOutsideDataDir((outside / "data").string(), "Out\\key.wav"));
    fs::remove_all(outside);
}

// A folder that may not be searched is inside the data folder all the same: its files are
// refused by the opening with the system's reason, not called outside. (Run as a user without
// rights to it: a child process drops root's.)
TEST_F(FilePaths, AFolderThatMayNotBeSearchedIsNotOutside) {
    fs::create_directories(dir / "locked");
    touch("locked/x.wav");
    fs::permissions(dir / "locked", fs::perms::owner_all);
    fs::permissions(dir, fs::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        const auto found = findDataPath(dir.string(), "locked\\x.wav");
        ::_exit(!found ? 1 : *found == (dir / "locked" / "x.wav").string() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: called outside, 2: another path, 3: no user";
}

// A name of many parts costs no search per part: it is longer than any path that opens.
TEST_F(FilePaths, AVeryLongNameGivesAPathThatDoesNotExist) {
    std::string name;
    for (int i = 0; i < 30000; ++i) {
        name += "image\\";
    }
    name += "title.jpg";
    const auto found = findDataPath(dir.string(), name);
    ASSERT_TRUE(found.has_value());
    std::error_code ec;
    EXPECT_FALSE(fs::exists(*found, ec));
}

TEST(FilePathsDefaults, EmptyFolderIsTheCurrentDirectory) {
    EXPECT_EQ(fs::path(resolveDataPath("", "a\\b.txt")), fs::path(".") / "a" / "b.txt");
}

} // namespace
} // namespace evo
