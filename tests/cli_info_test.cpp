// --help and --version of twinlook-cli: where they stand among the arguments,
// which one wins, and what a failed write makes of them.
#include "cli/cli.h"
#include "test_dir.h"
#include "twinlook_info.h"

#include <gtest/gtest.h>

#include <sstream>

namespace twinlook {
namespace {

using testing::TestDir;

// Calls runCli in the test's own process with string streams in place of the terminal, then checks
// the exit status and both texts. The table rows pair an argument list with the kind of answer
// expected, and one test body makes the same small directory for each row and picks its checks by
// that answer. The tests after the table look at an output stream that fails and at the wording of
// the help text.
enum class Answer { Help, Version, Comparison };

struct InfoCase {
    const char* name;
    std::vector<std::string> args;
    Answer answer;
};

std::string firstLine(const std::string& text) {
    // Without a newline, find gives npos and substr returns the whole text, so one-line and empty
    // output need no case of their own.
    return text.substr(0, text.find('\n'));
}

class CliInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(CliInfoTest, AnswersOrCompares) {
    TestDir dir;
    dir.createFile("a.dat", "one\r\n");
    dir.createFile("--version", "one\r\n"); // a FILE must exist to be compared
    std::ostringstream out, err;
    const int status = runCli(GetParam().args, dir.path(), out, err);
    switch (GetParam().answer) {
    case Answer::Help:
        EXPECT_EQ(status, 0);
        EXPECT_EQ(firstLine(out.str()), "Usage: twinlook-cli [OPTION]... [FILE]...");
        EXPECT_EQ(err.str(), "");
        break;
    case Answer::Version:
        EXPECT_EQ(status, 0);
        EXPECT_EQ(firstLine(out.str()), std::string("twinlook-cli (Twinlook) ") + kVersion);
        EXPECT_NE(out.str().find("MIT"), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
        break;
    // No row makes a target directory, so the status is left unchecked: the report's first line is
    // enough to tell that the arguments were not answered with help or version.
    case Answer::Comparison:
        EXPECT_EQ(firstLine(out.str()), "Working Directory: " + dir.dir()) << err.str();
        break;
    }
}

// b.dat is never created, and HelpAmongFiles still expects status 0 and an empty standard error:
// help is answered before the named files matter. The row names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliInfoTest,
    ::testing::Values(
        InfoCase{"Help", {"--help"}, Answer::Help},
        InfoCase{"Version", {"--version"}, Answer::Version},
        InfoCase{"HelpAfterATarget", {"--target", "ref", "--help"}, Answer::Help},
        InfoCase{"HelpAmongFiles", {"a.dat", "--help", "b.dat"}, Answer::Help},
        InfoCase{"FirstOfTheTwoWins", {"--version", "--help"}, Answer::Version},
        InfoCase{"OtherOptionsNotChecked", {"--help", "--no-such-option"}, Answer::Help},
        // A directory or a file may be called --help.
        InfoCase{"TargetNamedHelp", {"--target", "--help", "a.dat"}, Answer::Comparison},
        InfoCase{"FileNamedVersion", {"--", "--version"}, Answer::Comparison},
        InfoCase{"NeitherGiven", {"a.dat"}, Answer::Comparison}),
    [](const auto& row) { return std::string(row.param.name); });

#ifdef _WIN32
// "/?" as every Windows console program takes it, wherever it stands.
INSTANTIATE_TEST_SUITE_P(
    WindowsArguments, CliInfoTest,
    ::testing::Values(
        InfoCase{"SlashQuestion", {"/?"}, Answer::Help},
        InfoCase{"SlashQuestionAmongFiles", {"a.dat", "/?", "--target", "ref"}, Answer::Help},
        InfoCase{"SlashQuestionAfterEnd", {"--", "/?"}, Answer::Help}),
    [](const auto& row) { return std::string(row.param.name); });
#endif

TEST(CliInfo, AnswerThatCannotBeWrittenIsTrouble) {
    for (const char* option : {"--help", "--version", "-h", "-V"}) {
        std::ostringstream out, err;
        // Set before the run, so that all writing to out fails; err is a separate stream and can
        // still take the message.
        out.setstate(std::ios::badbit);
        EXPECT_EQ(runCli({option}, FoundPath{"/"}, out, err), 2) << option;
        EXPECT_EQ(err.str(), "twinlook-cli: write error\n") << option;
    }
}

TEST(CliInfo, HelpNamesTheManualPageWhereThereIsOne) {
    std::ostringstream out, err;
    // ASSERT, not EXPECT: the text checks below mean nothing if help was not given.
    ASSERT_EQ(runCli({"--help"}, FoundPath{"/"}, out, err), 0);
#ifdef _WIN32
    EXPECT_EQ(out.str().find("twinlook-cli(1)"), std::string::npos) << out.str();
#else
    EXPECT_NE(out.str().find("See twinlook-cli(1)."), std::string::npos) << out.str();
#endif
    // Every option the parser takes is in it.
    for (const char* option : {"--directory=DIR", "-C", "--target=DIR", "--jobs=N", "-s", "--quiet",
                               "--silent", "-h", "--help", "-V", "--version"}) {
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    }
}

// The target subdirectory is written as the platform writes paths: "temp\\"
// on Windows, "temp/" elsewhere.
TEST(CliInfo, HelpWritesPathsWithThePlatformsSeparator) {
    std::ostringstream out, err;
    ASSERT_EQ(runCli({"--help"}, FoundPath{"/"}, out, err), 0);
    const std::string temp = std::string("temp") + kSeparator;
    // The same name with the other platform's separator: where kSeparator is '/', this is temp
    // followed by a backslash. The help must not hold it anywhere.
    const std::string foreign = std::string("temp") + (kSeparator == '/' ? '\\' : '/');
    EXPECT_NE(out.str().find("is the " + temp + " subdirectory"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(temp + " and relative FILEs"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find(foreign), std::string::npos) << out.str();
#ifdef _WIN32
    EXPECT_NE(out.str().find("-h, --help, /?"), std::string::npos) << out.str();
#endif
}

} // namespace
} // namespace twinlook
