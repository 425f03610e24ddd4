/*
 * Checks how an argument list turns into option values, operands or an error text, and how an
 * option table turns into the usage text. The parser tests pass a small constant table and a
 * made-up argv to parseCommandLine, which returns success and fills a CommandLine or an error
 * string. The usage tests run from a table to text, once with the small table and once with the
 * program's own options.
 */
#include "CommandLine.h"
#include "ProgramOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace evo {
namespace {

// A null value name makes the option a flag, so --help=yes is refused. With "DIR", a missing value
// is an error that quotes the name.
constexpr std::array Table{
    OptionSpec{"--help", "-h", nullptr, "print help"},
    OptionSpec{"--data", nullptr, "DIR", "the folder"},
    OptionSpec{"--train", nullptr, "PREFIX", "the train"},
};
// The value name stands in brackets, and this option may come without a value.
constexpr std::array OptionalTable{
    OptionSpec{"--help", "-h", nullptr, "print help"},
    OptionSpec{"--remote", nullptr, "[PORT]", "the remote cab"},
};

struct Parsed {
    bool ok = false;
    CommandLine line;
    std::string error;
};

// parseCommandLine takes a whole argv, so the program name goes in front of the arguments under
// test.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "evoruvozu");
    Parsed p;
    p.ok = parseCommandLine(Table, static_cast<int>(args.size()), args.data(), p.line, p.error);
    return p;
}

TEST(CommandLine, ReadsOptionsValuesAndOperands) {
    // The operand stands between options: parsing goes on after it, so both --train forms are
    // still read.
    const Parsed p = parse({"--data", "/a b", "-h", "folder", "--train=701", "--train", "789"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.value("--data"), "/a b");
    EXPECT_TRUE(p.line.has("--help"));         // by its short name
    EXPECT_EQ(p.line.value("--train"), "789"); // the later one wins
    EXPECT_EQ(p.line.operands, std::vector<std::string>{"folder"});
    EXPECT_FALSE(p.line.has("--script"));
    EXPECT_EQ(p.line.value("--script", "x"), "x");
}

// An optional value is taken only when the next argument is a number.
TEST(CommandLine, AnOptionalValueIsANumberOrNothing) {
    // An empty port means the option was given bare. In --remote=9001 8000 the equals sign already
    // settles the value, so 8000 becomes an operand.
    const struct {
        std::vector<const char*> args;
        const char* port;
        std::vector<std::string> operands;
    } cases[] = {
        {{"--remote"}, "", {}},
        {{"--remote", "9000"}, "9000", {}},
        {{"--remote=9001", "8000"}, "9001", {"8000"}},
        {{"--remote", "folder"}, "", {"folder"}},
        {{"--remote", "--help"}, "", {}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "evoruvozu");
        Parsed p;
        p.ok = parseCommandLine(OptionalTable, static_cast<int>(args.size()), args.data(), p.line,
                                p.error);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_TRUE(p.line.has("--remote"));
        EXPECT_EQ(p.line.value("--remote"), c.port);
        EXPECT_EQ(p.line.operands, c.operands);
    }
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    const Parsed p = parse({"--", "--help", "-"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.line.has("--help"));
    // The "--" itself is not kept as an operand.
    EXPECT_EQ(p.line.operands, (std::vector<std::string>{"--help", "-"}));
}

TEST(CommandLine, RejectsWhatTheTableDoesNotTake) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},   {{"-x"}, "unknown option '-x'"},
        {{"--bogus=1"}, "unknown option '--bogus'"}, {{"--data"}, "--data needs a value (DIR)"},
        {{"--help=yes"}, "--help takes no value"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0];
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(CommandLine, UsageListsEveryFormAndOption) {
    const std::array synopsis{"evoruvozu [DIR]", "evoruvozu --data DIR"};
    const std::string text =
        usageText(synopsis, "What it does.", Table, [](const char* s) { return std::string(s); });
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Usage: evoruvozu [DIR]\n       evoruvozu --data DIR\n\nWhat it does.", 0),
              0u)
        << text;
    // The help texts line up at column 22: six for the short name, 14 for "--train PREFIX", the
    // widest entry, and two spaces.
    EXPECT_NE(text.find("  -h, --help          print help\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      --data DIR      the folder\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      --train PREFIX  the train\n"), std::string::npos) << text;
}

TEST(CommandLine, TheProgramsUsageNamesEachOfItsOptions) {
    const std::string usage = programUsage();
    for (const OptionSpec& entry : programOptions()) {
        EXPECT_NE(usage.find(entry.name), std::string::npos) << entry.name;
    }
    EXPECT_NE(usage.find("evoruvozu --headless"), std::string::npos);
    EXPECT_NE(usage.find("[SCENARIO_DIR]"), std::string::npos);
    EXPECT_EQ(programVersion().rfind("evoruvozu ", 0), 0u);
}

} // namespace
} // namespace evo
