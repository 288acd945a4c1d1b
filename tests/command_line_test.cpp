// The window's command line: --help and --version answered, Qt's own options
// and anything else left alone.
#include "core/files/file_services.h"
#include "twinlook_info.h"
#include "ui/command_line.h"

#include <gtest/gtest.h>

namespace twinlook {
namespace {

enum class Answer { Help, Version, None };

struct CommandLineCase {
    const char* name;
    QStringList arguments; // after the program name
    Answer answer;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersOnlyHelpAndVersion) {
    const std::optional<QString> answer =
        commandLineAnswer(QStringList{QStringLiteral("twinlook")} + GetParam().arguments);
    const QString firstLine = answer ? answer->section(QLatin1Char('\n'), 0, 0) : QString();
    switch (GetParam().answer) {
    case Answer::Help:
        ASSERT_TRUE(answer);
        EXPECT_EQ(firstLine.toStdString(), "Usage: twinlook [OPTION]... [DIR [TARGET]]");
        // The options in the words twinlook-cli and the GNU tools use.
        EXPECT_TRUE(
            answer->contains(QStringLiteral("  -h, --help     display this help and exit\n")))
            << answer->toStdString();
        EXPECT_TRUE(answer->contains(
            QStringLiteral("  -V, --version  output version information and exit\n")))
            << answer->toStdString();
        break;
    case Answer::Version:
        ASSERT_TRUE(answer);
        EXPECT_EQ(firstLine.toStdString(), std::string("twinlook (Twinlook) ") + kVersion);
        EXPECT_TRUE(answer->contains(QStringLiteral("MIT"))) << answer->toStdString();
        break;
    case Answer::None:
        EXPECT_FALSE(answer) << answer->toStdString();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoArguments", {}, Answer::None},
        CommandLineCase{"Help", {"--help"}, Answer::Help},
        CommandLineCase{"ShortHelp", {"-h"}, Answer::Help},
        CommandLineCase{"Version", {"--version"}, Answer::Version},
        CommandLineCase{"ShortVersion", {"-v"}, Answer::Version},
        CommandLineCase{"ShortVersionAsTheCommandHasIt", {"-V"}, Answer::Version},
        CommandLineCase{"FirstOfTheTwoWins", {"--help", "--version"}, Answer::Help},
        CommandLineCase{"FirstOfTheTwoWinsReversed", {"-v", "-h"}, Answer::Version},
        // Qt's own options: read as bundles of letters, -reverse would hold a -v.
        CommandLineCase{"QtReverse", {"-reverse"}, Answer::None},
        CommandLineCase{"QtPlatform", {"-platform", "offscreen"}, Answer::None},
        CommandLineCase{"QtStyleThenVersion", {"-style", "windows", "--version"}, Answer::Version},
        CommandLineCase{"UnknownOptionAndFile", {"--no-such-option", "a.dat"}, Answer::None},
        CommandLineCase{"AfterTheEndOfOptions", {"--", "--help"}, Answer::None}),
    [](const auto& row) { return std::string(row.param.name); });

// The target subdirectory as the platform writes paths: "temp\\" on Windows.
TEST(CommandLine, HelpWritesTheTargetWithThePlatformsSeparator) {
    const std::optional<QString> help =
        commandLineAnswer({QStringLiteral("twinlook"), QStringLiteral("--help")});
    ASSERT_TRUE(help);
    const QString temp = QStringLiteral("temp") + QLatin1Char(kSeparator);
    const QString foreign = QStringLiteral("temp") + QLatin1Char(kSeparator == '/' ? '\\' : '/');
    EXPECT_TRUE(
        help->contains(QStringLiteral("namesake in the ") + temp + QStringLiteral(" subdirectory")))
        << help->toStdString();
    EXPECT_FALSE(help->contains(foreign)) << help->toStdString();
}

struct DisplayCase {
    const char* name;
    QStringList environment; // NAME=value
    QStringList arguments;   // after the program name
    bool missing;
};

class MissingDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MissingDisplayTest, SaysSoInOneLineWhenThereIsNone) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
    for (const QString& pair : GetParam().environment) {
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }
    const std::optional<QString> said =
        missingDisplay(QStringList{QStringLiteral("twinlook")} + GetParam().arguments, environment);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (GetParam().missing) {
        ASSERT_TRUE(said);
        EXPECT_EQ(said->toStdString(),
                  "twinlook: no display to open the window on (DISPLAY is not set)\n");
        return;
    }
#endif
    EXPECT_FALSE(said) << said->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Displays, MissingDisplayTest,
    ::testing::Values(DisplayCase{"None", {}, {}, true},
                      DisplayCase{"EmptyDisplay", {"DISPLAY="}, {}, true},
                      DisplayCase{"X11", {"DISPLAY=:0"}, {}, false},
                      DisplayCase{"Wayland", {"WAYLAND_DISPLAY=wayland-0"}, {}, false},
                      DisplayCase{"PlatformVariable", {"QT_QPA_PLATFORM=offscreen"}, {}, false},
                      DisplayCase{"PlatformArgument", {}, {"-platform", "offscreen"}, false},
                      DisplayCase{"PlatformArgumentJoined", {}, {"--platform=vnc"}, false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace twinlook
