#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdlib.h>

#include <filesystem>

#include "gui/ImageFile.h"

namespace evo {
namespace {

// A picture is read from exactly the name given, by the bytes the system knows it by: no name
// with a suffix appended is tried, an empty name opens nothing, a FIFO is not waited on, and
// a folder named in Shift-JIS bytes reads like any other.
TEST(ImageFileTest, ReadsExactlyTheNamedRegularFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "evo-image-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    Image red(3, 2);
    for (auto& p : red.pixels) {
        p = 0xffff0000u;
    }
    const std::filesystem::path sjis = dir / "\x83\x65\x83\x58\x83\x67"; // テスト in Shift-JIS
    std::filesystem::create_directories(sjis);
    ASSERT_TRUE(saveImageFile((dir / "pic.png").string(), red));
    ASSERT_TRUE(saveImageFile((sjis / "cab.png").string(), red));
    std::filesystem::copy_file(dir / "pic.png", dir / ".bmp");
    ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);

    const struct {
        std::string path;
        bool reads;
    } cases[] = {
        {(dir / "pic.png").string(), true},
        {(sjis / "cab.png").string(), true},
        {(dir / "pic").string(), false}, // pic.png exists; "pic" does not
        {"", false},                     // never "./.bmp"
        {(dir / "fifo.bmp").string(), false},
        {dir.string(), false},
    };
    const std::filesystem::path work = std::filesystem::current_path();
    std::filesystem::current_path(dir); // where Qt would find ".bmp" for an empty name
    for (const auto& c : cases) {
        Image out;
        EXPECT_EQ(loadImageFile(c.path, out), c.reads) << c.path;
        if (c.reads) {
            EXPECT_EQ(out.width, 3);
            EXPECT_EQ(out.height, 2);
        }
    }
    std::filesystem::current_path(work);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace evo
