/*
 * Checks the handling of a run's output files against real files in a scratch folder. The first
 * test registers inputs and outputs with RunFiles and reads problem(), where an empty string means
 * that the outputs are allowed. The second takes OutputFile through create, writing and commit, or
 * leaves out the commit, and then looks at what the folder holds; writeWholeFile covers the same
 * ground in one call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/OutputFile.h"
#include "platform/RunFiles.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

// The path depends only on the process id, so two Folders alive at once in one process would share
// it, and each would delete the other's files. Each test therefore keeps a single one.
struct Folder {
    fs::path path = fs::path(::testing::TempDir()) / ("runfiles-" + std::to_string(::getpid()));
    Folder() {
        // Clears what a run that ended without its destructor may have left under the same id.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whatever name leads to an input, an output there is refused with both roles named; new
// names only clash with each other.
TEST(RunFiles, AnOutputIsNoInputAndNoOtherOutputByAnyName) {
    Folder d;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // links are made.
    std::ofstream(d / "in.txt") << "input";
    fs::create_hard_link(d / "in.txt", d / "hard.txt");
    fs::create_symlink(d / "in.txt", d / "soft.txt");
    fs::create_directories(d.path / "sub");
    std::ofstream(d / "sub/feed.txt") << "a feed's file";
    std::ofstream(d / "other.txt") << "other";
    const struct {
        std::string output;
        std::string second; // another output ("" for none)
        std::string says;   // "" when allowed
    } cases[] = {
        {d / "in.txt", "", "--out " + (d / "in.txt") + " would overwrite the input --in"},
        {d / "hard.txt", "", "would overwrite the input --in"},
        {d / "soft.txt", "", "would overwrite the input --in"},
        {d / "sub/../in.txt", "", "would overwrite the input --in"},
        {d / "new.txt", d / "sub/../new.txt", "would overwrite the output --second"},
        {d / "other.txt", d / "other.txt", "would overwrite the output --second"},
        {d / "new.txt", d / "new2.txt", ""},
        {d / "other.txt", "", ""},
        {d / "new3.txt", "", ""},
        {d / "sub", "", "is a folder"},
        {"/dev/null", "", "is a device, not a regular file"},
        {d / "sub/feed.txt", "", "would overwrite the input --folder"},
    };
    for (const auto& c : cases) {
        // A fresh object for each case: new.txt and other.txt come back in later cases and would
        // clash with their earlier selves.
        RunFiles files;
        files.addInput("--in", d / "in.txt");
        files.addInput("--missing", d / "missing.txt"); // read by none, so never a clash
        files.addInputFolder("--folder", d / "sub");
        files.addInput("--not-a-file", d.path.string()); // a folder: none of its files
        files.addOutput("--out", c.output);
        if (!c.second.empty()) {
            files.addOutput("--second", c.second);
        }
        const std::string problem = files.problem();
        if (c.says.empty()) {
            EXPECT_EQ(problem, "") << c.output;
        } else {
            // Only a part of the message has to match; the first case alone also pins the option
            // and path in front.
            EXPECT_NE(problem.find(c.says), std::string::npos) << c.output << ": " << problem;
        }
    }
    EXPECT_EQ(slurp(d / "in.txt"), "input");
}

// The file appears whole under its name only on commit, with the mode of the file it
// replaces; abandoned, it leaves nothing; a link at the name is replaced, never written
// through.
TEST(OutputFile, AppearsWholeOnCommitAndLeavesNothingOtherwise) {
    Folder d;
    std::ofstream(d / "kept.txt") << "old";
    ::chmod((d / "kept.txt").c_str(), 0600);
    {
        OutputFile out;
        std::string why;
        ASSERT_TRUE(out.create(d / "kept.txt", why)) << why;
        out.stream() << "new " << 42;
        EXPECT_EQ(slurp(d / "kept.txt"), "old");
        ASSERT_TRUE(out.commit(why)) << why;
    }
    EXPECT_EQ(slurp(d / "kept.txt"), "new 42");
    EXPECT_EQ(fs::status(d / "kept.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    {
        // The block ends without a commit, so the destructor abandons the file; the count of
        // entries below would show a leftover.
        OutputFile out;
        std::string why;
        ASSERT_TRUE(out.create(d / "dropped.txt", why)) << why;
        out.write("never seen");
    }
    std::ofstream(d / "victim") << "victim";
    fs::create_symlink(d / "victim", d / "link.txt");
    std::string why;
    ASSERT_TRUE(writeWholeFile(d / "link.txt", "written", why)) << why;
    EXPECT_EQ(slurp(d / "victim"), "victim");
    EXPECT_EQ(slurp(d / "link.txt"), "written");
    EXPECT_FALSE(fs::is_symlink(d / "link.txt"));
    int entries = 0;
    for (const auto& e : fs::directory_iterator(d.path)) {
        // The test itself creates no name with a leading dot, so one here would be a leftover of
        // the writing.
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
        ++entries;
    }
    EXPECT_EQ(entries, 3); // kept.txt, victim, link.txt
    EXPECT_FALSE(writeWholeFile(d / "no/such/folder.txt", "x", why));
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

} // namespace
} // namespace evo
