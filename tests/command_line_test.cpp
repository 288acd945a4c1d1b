// The window's command line: --help and --version answered, Qt's own options
// and anything else left alone.
#include "core/files/file_services.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "twinlook_info.h"
#include "ui/command_line.h"
#include "ui/frm_compare.h"

#include <QLabel>

#include <cstdio>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

namespace twinlook {
namespace {

// Checks how the window's program reads its arguments, mostly by calling the functions behind it
// with made-up argument lists and no window. Tables of cases drive the tests for the help and
// version answers, for the message about a missing display and for the comparison rules; each list
// gets the program name put in front, as the functions expect it. Single tests cover the wording
// of the help, the words left over for files and folders, and the way a refusal is told. The last
// test carries parsed rules into a real window and reads them back from its state and its label.
enum class Answer { Help, Version, None };

struct CommandLineCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    QStringList arguments; // after the program name
    Answer answer;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersOnlyHelpAndVersion) {
    const std::optional<QString> answer =
        commandLineAnswer(QStringList{QStringLiteral("twinlook")} + GetParam().arguments);
    // Stays empty when there is no answer, so the optional is not read before the switch has
    // checked it.
    const QString firstLine = answer ? answer->section(QLatin1Char('\n'), 0, 0) : QString();
    switch (GetParam().answer) {
    case Answer::Help:
        // ASSERT and not EXPECT: the lines below read the optional, so the test has to stop here
        // when it is empty.
        ASSERT_TRUE(answer);
        EXPECT_EQ(firstLine.toStdString(), "Usage: twinlook [OPTION]...");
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
        // The version comes from kVersion, so a new release needs no change here.
        EXPECT_EQ(firstLine.toStdString(), std::string("twinlook (Twinlook) ") + kVersion);
        EXPECT_TRUE(answer->contains(QStringLiteral("MIT"))) << answer->toStdString();
        break;
    case Answer::None:
        // The streamed text is evaluated only when the check fails, and then the optional does
        // hold a value.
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

// The help names the rule options in the words of twinlook-cli.
TEST(CommandLine, HelpNamesTheRuleOptions) {
    const std::optional<QString> help =
        commandLineAnswer({QStringLiteral("twinlook"), QStringLiteral("--help")});
    ASSERT_TRUE(help);
    // The leading spaces pin the column of the option, and the space at the end makes sure the
    // name or its value word stops there.
    for (const char* option :
         {"  -Z, --ignore-trailing-space ", "  -b, --ignore-space-change ",
          "  -w, --ignore-all-space ", "  -B, --ignore-blank-lines ", "  -i, --ignore-case ",
          "  -I, --ignore-matching-lines=RE ", "      --line-ends=cr|all ",
          "      --absolute-tolerance=X ", "      --relative-tolerance=X ", "  -r, --recursive ",
          "      --include=GLOB ", "  -x, --exclude=GLOB "}) {
        EXPECT_TRUE(help->contains(QString::fromLatin1(option))) << option;
    }
}

// The target subdirectory as the platform writes paths: "temp\\" on Windows.
TEST(CommandLine, HelpWritesTheTargetWithThePlatformsSeparator) {
    const std::optional<QString> help =
        commandLineAnswer({QStringLiteral("twinlook"), QStringLiteral("--help")});
    ASSERT_TRUE(help);
    const QString temp = QStringLiteral("temp") + QLatin1Char(kSeparator);
    // The separator of the other kind of platform: where kSeparator is a slash this is temp with a
    // backslash, and the reverse. It must not turn up anywhere in the help.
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
    // Whether a message is expected. It counts only on Unix systems other than macOS; elsewhere no
    // row may give one.
    bool missing;
};

class MissingDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MissingDisplayTest, SaysSoInOneLineWhenThereIsNone) {
    // Built from nothing instead of from the system, so the result does not depend on whether the
    // machine running the tests has a display. HOME stands for a variable that has no bearing on
    // the answer.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
    for (const QString& pair : GetParam().environment) {
        // Section 0 is the name, and from section 1 on everything after the first equals sign is
        // the value. "DISPLAY=" therefore sets an empty value, which has to count as no display.
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }
    const std::optional<QString> said =
        missingDisplay(QStringList{QStringLiteral("twinlook")} + GetParam().arguments, environment);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (GetParam().missing) {
        ASSERT_TRUE(said);
        EXPECT_EQ(said->toStdString(),
                  "twinlook: no display to open the window on (DISPLAY is not set)\n");
        // Leaves only the rows that expect a message. The others, and on other platforms all rows,
        // go on to the check that nothing was said.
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

// The rules on the window's command line, as twinlook-cli takes them.
struct RulesCase {
    const char* name;
    QStringList arguments;                      // after the program name
    // Changes a default RuleChoices into the expected one, so a row names only what its arguments
    // alter. Refused rows leave it empty.
    std::function<void(RuleChoices&)> expected; // from the defaults
    QString error = {};                         // when refused: in its words
};
// GoogleTest finds this by the type's namespace and prints a failing row by its name; without it
// the row would be shown as raw bytes.
void PrintTo(const RulesCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineRulesTest : public ::testing::TestWithParam<RulesCase> {};

TEST_P(CommandLineRulesTest, TakesTheRulesOrRefusesThem) {
    const CommandLineRules taken =
        rulesFromArguments(QStringList{QStringLiteral("twinlook")} + GetParam().arguments);
    // A refused row ends here. It has no function in expected, and calling an empty std::function
    // throws.
    if (!GetParam().error.isEmpty()) {
        EXPECT_EQ(taken.error.toStdString(), GetParam().error.toStdString());
        return;
    }
    // The error is checked before the choices, so a row that is refused by mistake shows the
    // reason in the output.
    EXPECT_TRUE(taken.error.isEmpty()) << taken.error.toStdString();
    RuleChoices expected;
    GetParam().expected(expected);
    EXPECT_EQ(taken.choices.rules, expected.rules);
    EXPECT_EQ(taken.choices.selection, expected.selection);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRulesTest,
    ::testing::Values(
        RulesCase{"None", {}, [](RuleChoices&) {}},
        RulesCase{"QtsOwnAreNoRules",
                  {"-reverse", "-platform", "offscreen", "-style", "windows", "-bg", "red"},
                  [](RuleChoices&) {}},
        RulesCase{"TrailingSpace",
                  {"-Z"},
                  [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::Trailing; }},
        RulesCase{"TrailingSpaceLong",
                  {"--ignore-trailing-space"},
                  [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::Trailing; }},
        RulesCase{"SpaceChange",
                  {"--ignore-space-change"},
                  [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::Amount; }},
        // The strongest of -Z, -b and -w, whatever their order.
        RulesCase{"AllSpaceWins",
                  {"-w", "-Z", "-b"},
                  [](RuleChoices& c) { c.rules.whiteSpace = WhiteSpace::All; }},
        RulesCase{"Bundle",
                  {"-bBi"},
                  [](RuleChoices& c) {
                      // One word sets three options: -bBi is read as -b, -B and -i.
                      c.rules.whiteSpace = WhiteSpace::Amount;
                      c.rules.ignoreBlankLines = true;
                      c.rules.ignoreCase = true;
                  }},
        RulesCase{"PatternsRepeatedInTheirOrder",
                  {"-I", "^#", "--ignore-matching-lines=generated on", "-I^;"},
                  [](RuleChoices& c) {
                      // The three ways to give a value, as the next word, after an equals sign and
                      // attached to the letter, feed one list in the order of the arguments.
                      c.rules.ignorePatterns = {"^#", "generated on", "^;"};
                  }},
        // The value of -I is the next word, whatever it looks like.
        RulesCase{"PatternThatLooksLikeAnOption",
                  {"-I", "-bw", "-B"},
                  [](RuleChoices& c) {
                      // -bw is taken as the pattern and not as -b and -w, so whiteSpace keeps its
                      // default. Reading goes on after it, and -B still counts.
                      c.rules.ignorePatterns = {"-bw"};
                      c.rules.ignoreBlankLines = true;
                  }},
        RulesCase{"BundleEndingInAPattern",
                  {"-iI", "x"},
                  [](RuleChoices& c) {
                      // In a bundle only the last letter can take the next word: -i is set first,
                      // then -I gets x.
                      c.rules.ignoreCase = true;
                      c.rules.ignorePatterns = {"x"};
                  }},
        RulesCase{"LineEndsAll",
                  {"--line-ends=all"},
                  [](RuleChoices& c) { c.rules.lineEnds = LineEnds::All; }},
        RulesCase{"LineEndsCrAsTheWordAfter", {"--line-ends", "cr"}, [](RuleChoices&) {}},
        RulesCase{"TolerancesAsTheCommandReadsThem",
                  {"--absolute-tolerance=+.5", "--relative-tolerance", "1e-9"},
                  [](RuleChoices& c) {
                      // A leading plus and a missing zero are accepted, so +.5 is 0.5; the
                      // exponent form is read as well.
                      c.rules.absoluteTolerance = 0.5;
                      c.rules.relativeTolerance = 1e-9;
                  }},
        RulesCase{
            "TreeAndGlobs",
            {"-r", "--include=*.csv", "--include", "*.dat", "-x", "*.tmp", "--exclude=old/**"},
            [](RuleChoices& c) {
                // Includes and excludes are gathered in separate lists. Each keeps its own order,
                // whichever way the value was attached.
                c.selection.recursive = true;
                c.selection.include = {"*.csv", "*.dat"};
                c.selection.exclude = {"*.tmp", "old/**"};
            }},
        RulesCase{
            "RecursiveLong", {"--recursive"}, [](RuleChoices& c) { c.selection.recursive = true; }},
        RulesCase{"ExcludeAttached",
                  {"-x*.bak"},
                  [](RuleChoices& c) { c.selection.exclude = {"*.bak"}; }},
        RulesCase{"AfterTheEndOfOptions", {"--", "-Z", "-r"}, [](RuleChoices&) {}},
        RulesCase{"BadLineEnds",
                  {"--line-ends=lf"},
                  {},
                  QStringLiteral("invalid argument 'lf' for '--line-ends' (cr or all)")},
        RulesCase{"BadTolerance",
                  {"--absolute-tolerance=tiny"},
                  {},
                  QStringLiteral("invalid argument 'tiny' for '--absolute-tolerance' (a decimal "
                                 "number from 0 up)")},
        RulesCase{"NegativeTolerance",
                  {"--relative-tolerance=-1"},
                  {},
                  QStringLiteral("invalid argument '-1' for '--relative-tolerance' (a decimal "
                                 "number from 0 up)")},
        // The pattern and the library's reason.
        RulesCase{"BadPattern",
                  {"-I", "a("},
                  {},
                  QStringLiteral("invalid pattern 'a(': missing closing parenthesis at "
                                 "offset 2")},
        RulesCase{
            "PatternMissing", {"-Z", "-I"}, {}, QStringLiteral("option '-I' requires an argument")},
        RulesCase{"IncludeMissing",
                  {"--include"},
                  {},
                  QStringLiteral("option '--include' requires an argument")}),
    [](const auto& row) { return std::string(row.param.name); });

// What is left for the folders and files given: every word that is not a
// rule option or its value.
TEST(CommandLine, WithoutTheRulesTheFoldersAndFilesAreLeft) {
    // -I and --exclude take the word after them along, while --include=*.csv and -x*.bak carry
    // their values. -platform is no rule option, so it stays together with offscreen. After --
    // nothing is read as an option any more, so the last -Z is kept as a name.
    const QStringList given{
        "twinlook",  "-bB",   "data",    "-I",   "^#", "-platform", "offscreen", "--include=*.csv",
        "--exclude", "*.tmp", "-x*.bak", "copy", "-r", "--",        "-Z"};
    EXPECT_EQ(argumentsWithoutRules(given),
              (QStringList{"twinlook", "data", "-platform", "offscreen", "copy", "--", "-Z"}));
}

// A refused command line: the reason on standard error after the program's
// name, the same in a message box, and status 2.
TEST(CommandLine, RefusalSaysWhyInBothPlacesAndEndsWithStatusTwo) {
    testing::ScriptedDialogs dialogs;
    // A temporary file stands in for standard error, so the text can be read back.
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    const int status = refuseArguments(
        dialogs, QStringLiteral("invalid argument 'lf' for '--line-ends' (cr or all)"), err);
    EXPECT_EQ(status, 2);
    // Between writing to a stream and reading from it C requires a repositioning call; this one
    // also goes back to the start.
    std::rewind(err);
    char text[256] = {};
    // Reads at most 255 bytes, enough for the expected line, and length rather than a terminator
    // marks the end of the text.
    const std::size_t length = std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    EXPECT_EQ(std::string(text, length),
              "twinlook: invalid argument 'lf' for '--line-ends' (cr or all)\n");
    // Stops the test unless there is exactly one message, as the next lines read messages[0].
    ASSERT_EQ(dialogs.messages.size(), 1U);
    // The box shows the reason as a sentence, with a capital at the start and a full stop, where
    // standard error has the bare words after the program's name.
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "Invalid argument 'lf' for '--line-ends' (cr or all).");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
}

// The window started with rules: the startup listing and the line follow
// them at once.
TEST(CommandLine, RulesGivenAtTheStartAreInForceFromTheStart) {
    testing::TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    // Declared before the window that gets it, so it is destroyed after the window.
    testing::ScriptedDialogs dialogs;
    const CommandLineRules taken = rulesFromArguments(
        {QStringLiteral("twinlook"), QStringLiteral("-i"), QStringLiteral("--line-ends=all")});
    // Choices from a refused command line would make the checks below meaningless.
    ASSERT_TRUE(taken.error.isEmpty());
    frmCompare window(dialogs, dir.path(), taken.choices);
    // isVisible is true for a label only once its window is shown, so this has to come before the
    // check on lblRules.
    window.show();
    // Compared with the parsed choices themselves, which shows that the constructor passed them on
    // unchanged; no dialog or click comes in between.
    EXPECT_EQ(window.compareState().rules, taken.choices.rules);
    auto* line = testing::findControl<QLabel>(&window, "lblRules");
    EXPECT_TRUE(line->isVisible());
    // Both options have to show in the text: --line-ends=all as the lone LF and -i as ignoring
    // case.
    EXPECT_EQ(line->toolTip().toStdString(),
              "Compared with a lone LF as a line end; ignoring case");
}

} // namespace
} // namespace twinlook
