/*
 * Reads the window program's arguments and hands back what they ask for: the help or version text,
 * a message when there is no display, the rules for comparing and listing, and the arguments left
 * once the rules are taken out. Each function works from the full argument list and keeps no state
 * between calls, so none depends on another having run. Reading the rules and removing them both
 * start with splitBundles, so the two agree on which word is an option and which is a value. The
 * first bad value ends the reading with an error text, and refuseArguments reports such a text on
 * a stream and in a dialog.
 */
#include "ui/command_line.h"

#include "core/files/file_services.h"
#include "twinlook_info.h"
#include "ui/dialogs.h"
#include "ui/look.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <tuple>

namespace twinlook {

namespace {

// The manual pages are installed where there are manual pages.
#ifdef _WIN32
constexpr const char* kSeeAlso = "";
#else
constexpr const char* kSeeAlso = "See twinlook(1) and twinlook-cli(1).\n";
#endif

// The rules' options, as twinlook-cli words them; the Compare options
// dialog (Ctrl+,) changes them in the window.
QString rulesHelpText() {
    return QStringLiteral(
        "What counts as the same (as in the Compare options dialog, Ctrl+,):\n"
        "  -Z, --ignore-trailing-space    ignore white space at line end\n"
        "  -b, --ignore-space-change      ignore changes in the amount of white space\n"
        "  -w, --ignore-all-space         ignore all white space\n"
        "  -B, --ignore-blank-lines       ignore lines that are empty or all white space\n"
        "  -i, --ignore-case              ASCII letters compare without case\n"
        "  -I, --ignore-matching-lines=RE pass over lines that match the Perl regular\n"
        "                                 expression RE (repeatable)\n"
        "      --line-ends=cr|all         cr: CR and CR LF end a line (the default);\n"
        "                                 all: a lone LF ends a line too\n"
        "      --absolute-tolerance=X     numbers differing by at most X are the same\n"
        "      --relative-tolerance=X     numbers differing by at most X times the\n"
        "                                 smaller of the two are the same\n"
        "Which files are listed:\n"
        "  -r, --recursive                every file under the working directory, by\n"
        "                                 its relative path\n"
        "      --include=GLOB             only files whose name (or path, when GLOB has a\n"
        "                                 separator) matches GLOB, instead of the .dat rule\n"
        "  -x, --exclude=GLOB             leave out files that match GLOB\n"
        "The rules last while the window is open; a bad value ends with status 2.\n");
}

// Both markers are filled by one arg call, so a percent sign inside an inserted text is never
// taken for a marker. The line for the manual pages is appended afterwards, and where it is empty
// the help just ends one line sooner.
QString helpText() {
    return QStringLiteral(
               "Usage: twinlook [OPTION]...\n"
               "Open Twinlook's window in the current directory. It lists the directory's\n"
               ".dat files (every file, if there is none) and, on COMPARE, compares each\n"
               "line by line with its namesake in the %1 subdirectory or in the target\n"
               "directory chosen in the window, and shows the files that differ, the files\n"
               "that are the same and the files without a copy.\n"
               "\n"
               "  -h, --help     display this help and exit\n"
               "  -V, --version  output version information and exit\n"
               "\n"
               "%2"
               "\n"
               "Qt's own options, such as -platform or -style, are accepted; any other\n"
               "argument is ignored. twinlook-cli runs the same comparison without a window.\n")
               .arg(QStringLiteral("temp") + QLatin1Char(kSeparator), rulesHelpText()) +
           QLatin1StringView(kSeeAlso);
}

QString versionText() {
    return QStringLiteral("twinlook (Twinlook) %1\n%2")
        .arg(QLatin1StringView(kVersion), QLatin1StringView(kVersionNotice));
}

} // namespace

// Gives the text to print, or nothing when the arguments ask for neither help nor version. The
// parser here knows just these two options, so a rule option, even one with a bad value, does not
// keep the help from being shown.
std::optional<QString> commandLineAnswer(const QStringList& arguments) {
    QCommandLineParser parser;
    // One dash or two name the same option, so Qt's own "-reverse" or
    // "-platform" never reads as a bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    // -V as twinlook-cli has it; -v, which earlier versions took, still works.
    const QCommandLineOption version(
        {QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options are not errors here: they belong to Qt or are ignored.
    parser.parse(arguments);
    // The names come in the order of the command line, so the first request wins: "-V -h" gives
    // the version text, "-h -V" the help.
    for (const QString& name : parser.optionNames()) {
        if (help.names().contains(name)) {
            return helpText();
        }
        if (version.names().contains(name)) {
            return versionText();
        }
    }
    return std::nullopt;
}

// Gives the message to print, or nothing when a window can be tried. It only looks for signs of a
// display and does not connect to one, so a display that is named but cannot be reached is not
// noticed here.
std::optional<QString> missingDisplay(const QStringList& arguments,
                                      const QProcessEnvironment& environment) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // One variable that is not empty is enough; a variable set to an empty string counts as not
    // set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty()) {
            return std::nullopt;
        }
    }
    // A platform named on the command line may need no display at all, as with "-platform
    // offscreen", so the choice is left to Qt. The forms with "=" are matched by their start, and
    // the name that follows is not looked at.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) ||
            argument.startsWith(QLatin1String("--platform="))) {
            return std::nullopt;
        }
    }
    return QStringLiteral("twinlook: no display to open the window on (DISPLAY is not set)\n");
#else
    // The desktop is always there.
    static_cast<void>(arguments);
    static_cast<void>(environment);
    return std::nullopt;
#endif
}

// ---- The rules on the command line ----

namespace {

// The one-letter rule options that take no value, and those that take one.
constexpr QLatin1StringView kRuleFlags("ZbwBir");
// A bundle ends at the first of these letters, because what follows is its value. A new rule
// letter belongs in one of these two strings and in the parser of rulesFromArguments, and also in
// isRuleFlag or, when it takes a value, beside -I and -x in argumentsWithoutRules.
constexpr QLatin1StringView kRuleValueLetters("Ix");

// The long rule options that take a value: their next word is the value
// when it is not given with "=".
bool takesValue(const QString& word) {
    // The whole word must match, so "--include" is found but "--include=*.dat" is not: that one
    // carries its value and must not claim the next word. argumentsWithoutRules passes the part
    // before the "=" to recognize that form.
    static const QStringList names{QStringLiteral("--ignore-matching-lines"),
                                   QStringLiteral("--line-ends"),
                                   QStringLiteral("--absolute-tolerance"),
                                   QStringLiteral("--relative-tolerance"),
                                   QStringLiteral("--include"),
                                   QStringLiteral("--exclude")};
    return names.contains(word);
}

// A bundle of rule letters split into one word each, as getopt reads it:
// "-bB" is "-b" "-B", "-I^#" is "-I" "^#". *valueNext says that the next
// word is the value of the last letter. A word holding any other letter is
// left as it is (Qt's -reverse, -platform...).
QStringList splitBundle(const QString& word, bool* valueNext) {
    *valueNext = false;
    // Starts at 1 to pass over the dash. "-bI^#" gives "-b", then "-I" takes the rest of the word,
    // and the result is "-b" "-I" "^#".
    QStringList words;
    for (qsizetype i = 1; i < word.size(); ++i) {
        const QChar letter = word[i];
        // The value letters are tested first and return at once, so the characters of a value are
        // never read as options: "-I-b" is the pattern "-b".
        if (letter.unicode() < 128 && kRuleValueLetters.contains(letter.toLatin1())) {
            words << QStringLiteral("-") + letter;
            const QString rest = word.mid(i + 1);
            if (rest.isEmpty()) {
                *valueNext = true;
            } else {
                words << rest;
            }
            return words;
        }
        // One unknown letter undoes the whole split. "-reverse" begins with the rule letter r, but
        // its e is none, so the "-r" gathered so far is dropped and Qt's word comes back whole.
        if (letter.unicode() >= 128 || !kRuleFlags.contains(letter.toLatin1())) {
            *valueNext = false;
            return {word};
        }
        words << QStringLiteral("-") + letter;
    }
    return words;
}

// Brings the arguments into the form that a parser of long options can read: one option per word,
// with values as they were given. Words keep their order.
QStringList splitBundles(const QStringList& arguments) {
    QStringList words;
    bool valueNext = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // A value is copied without looking at its dashes, so in "-I" "-bB" the second word stays
        // the pattern "-bB" and is not split into two options.
        if (i == 0 || valueNext) {
            words << word; // the program's name, or an option's value
            valueNext = false;
        } else if (word == QLatin1String("--")) {
            // From "--" on nothing is an option, so the rest is copied unsplit, the "--" itself
            // included for the next reader to stop at.
            words << arguments.mid(i);
            break;
        } else if (word.startsWith(QLatin1String("--"))) {
            words << word;
            // Without this, the value after a word such as "--exclude" could be split when it
            // begins with a dash.
            valueNext = takesValue(word);
        } else if (word.size() > 1 && word.startsWith(QLatin1Char('-'))) {
            words << splitBundle(word, &valueNext);
        } else {
            words << word;
        }
    }
    return words;
}

// The rule options that take no value, by every name they have.
bool isRuleFlag(const QString& word) {
    // Single letters are enough for the short names, because the words tested here have been
    // through splitBundles: "-bB" arrives as "-b" and "-B".
    static const QStringList names{QStringLiteral("-Z"), QStringLiteral("--ignore-trailing-space"),
                                   QStringLiteral("-b"), QStringLiteral("--ignore-space-change"),
                                   QStringLiteral("-w"), QStringLiteral("--ignore-all-space"),
                                   QStringLiteral("-B"), QStringLiteral("--ignore-blank-lines"),
                                   QStringLiteral("-i"), QStringLiteral("--ignore-case"),
                                   QStringLiteral("-r"), QStringLiteral("--recursive")};
    return names.contains(word);
}

QCommandLineOption ruleOption(const QStringList& names, bool value = false) {
    QCommandLineOption option(names, QString());
    if (value) {
        // A value name that is not empty is what makes QCommandLineParser expect a value. The word
        // itself is never shown, since the help text is written by hand above.
        option.setValueName(QStringLiteral("VALUE"));
    }
    return option;
}

} // namespace

// When error is set, choices holds only what was read before the bad value, so look at error
// before using them.
CommandLineRules rulesFromArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // As commandLineAnswer: Qt's one-dash words are never bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption trailing =
        ruleOption({QStringLiteral("Z"), QStringLiteral("ignore-trailing-space")});
    const QCommandLineOption amount =
        ruleOption({QStringLiteral("b"), QStringLiteral("ignore-space-change")});
    const QCommandLineOption all =
        ruleOption({QStringLiteral("w"), QStringLiteral("ignore-all-space")});
    const QCommandLineOption blank =
        ruleOption({QStringLiteral("B"), QStringLiteral("ignore-blank-lines")});
    const QCommandLineOption ignoreCase =
        ruleOption({QStringLiteral("i"), QStringLiteral("ignore-case")});
    const QCommandLineOption pattern =
        ruleOption({QStringLiteral("I"), QStringLiteral("ignore-matching-lines")}, true);
    const QCommandLineOption lineEnds = ruleOption({QStringLiteral("line-ends")}, true);
    const QCommandLineOption absolute = ruleOption({QStringLiteral("absolute-tolerance")}, true);
    const QCommandLineOption relative = ruleOption({QStringLiteral("relative-tolerance")}, true);
    const QCommandLineOption recursive =
        ruleOption({QStringLiteral("r"), QStringLiteral("recursive")});
    const QCommandLineOption include = ruleOption({QStringLiteral("include")}, true);
    const QCommandLineOption exclude =
        ruleOption({QStringLiteral("x"), QStringLiteral("exclude")}, true);
    for (const QCommandLineOption* option :
         {&trailing, &amount, &all, &blank, &ignoreCase, &pattern, &lineEnds, &absolute, &relative,
          &recursive, &include, &exclude}) {
        parser.addOption(*option);
    }

    CommandLineRules result;
    // Unknown options are Qt's or ignored; only a rule option without its
    // value fails the parse.
    if (!parser.parse(splitBundles(arguments))) {
        // Qt says "Missing value after '-I'."; the command says it as getopt does.
        static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'"));
        // An unknown option makes the parse fail as well, so the error text is searched for a
        // missing value, and without one the reading goes on.
        for (const QString& error : parser.errorText().split(QLatin1Char('\n'))) {
            if (const QRegularExpressionMatch match = missing.match(error); match.hasMatch()) {
                result.error =
                    QStringLiteral("option '%1' requires an argument").arg(match.captured(1));
                return result;
            }
        }
    }
    CompareRules& rules = result.choices.rules;
    // The strongest of the three wins, as in GNU diff.
    if (parser.isSet(trailing)) {
        rules.whiteSpace = WhiteSpace::Trailing;
    }
    if (parser.isSet(amount)) {
        rules.whiteSpace = WhiteSpace::Amount;
    }
    // The tests run from weakest to strongest and each overwrites the one before, so the order on
    // the command line does not matter: "-w -Z" and "-Z -w" both end as All.
    if (parser.isSet(all)) {
        rules.whiteSpace = WhiteSpace::All;
    }
    rules.ignoreBlankLines = parser.isSet(blank);
    rules.ignoreCase = parser.isSet(ignoreCase);
    for (const QString& value : parser.values(pattern)) {
        const std::string bytes = value.toStdString();
        std::size_t offset = 0;
        // Each pattern is checked before it is stored, so a result without an error holds only
        // patterns that patternProblem accepted.
        if (const std::optional<QString> problem = patternProblem(bytes, &offset)) {
            // In twinlook-cli's words.
            result.error = QStringLiteral("invalid pattern '%1': %2 at offset %3")
                               .arg(value, *problem)
                               .arg(offset);
            return result;
        }
        rules.ignorePatterns.push_back(bytes);
    }
    if (parser.isSet(lineEnds)) {
        // The last of repeated options counts and the earlier ones are not checked. isSet has made
        // sure that the list is not empty, which constLast needs.
        const QString value = parser.values(lineEnds).constLast();
        if (value == QLatin1String("all")) {
            rules.lineEnds = LineEnds::All;
        } else if (value != QLatin1String("cr")) {
            result.error =
                QStringLiteral("invalid argument '%1' for '--line-ends' (cr or all)").arg(value);
            return result;
        }
    }
    // Each row ties an option to the field it fills and to the name its error message shows, so
    // both tolerances are read by the same steps.
    for (const auto& [option, tolerance, name] :
         {std::tuple{&absolute, &rules.absoluteTolerance, "--absolute-tolerance"},
          std::tuple{&relative, &rules.relativeTolerance, "--relative-tolerance"}}) {
        if (!parser.isSet(*option)) {
            continue;
        }
        const QString value = parser.values(*option).constLast();
        *tolerance = parseTolerance(value);
        // The field is filled before the check, and an empty result means that the text was
        // refused. An option that is not given leaves its field untouched.
        if (!*tolerance) {
            result.error = QStringLiteral("invalid argument '%1' for '%2' (a decimal number "
                                          "from 0 up)")
                               .arg(value, QLatin1StringView(name));
            return result;
        }
    }
    SelectionRules& selection = result.choices.selection;
    selection.recursive = parser.isSet(recursive);
    for (const QString& value : parser.values(include)) {
        selection.include.push_back(toNativeBytes(value));
    }
    for (const QString& value : parser.values(exclude)) {
        selection.exclude.push_back(toNativeBytes(value));
    }
    return result;
}

// What is left for Qt to read. "twinlook -bB --include *.c -platform offscreen" becomes "twinlook
// -platform offscreen": -b and -B are flags, --include goes with its value, and the last two words
// are no rules.
QStringList argumentsWithoutRules(const QStringList& arguments) {
    const QStringList words = splitBundles(arguments);
    QStringList left = words.mid(0, 1); // the program's name
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word == QLatin1String("--")) {
            left << words.mid(i);
            break;
        }
        // Only the first "=" separates name and value, so "--include=a=b" is still seen as
        // --include.
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const bool withValue = equals > 0 && takesValue(word.left(equals));
        if (word == QLatin1String("-I") || word == QLatin1String("-x") || takesValue(word)) {
            // Skipping the value keeps a word such as "*.c" from staying behind as an argument of
            // its own. When the option is the last word, the index passes the end and the loop
            // stops.
            ++i; // and its value
        } else if (!isRuleFlag(word) && !withValue) {
            left << word;
        }
    }
    return left;
}

// Expects a reason that starts in lower case and has no full stop: "option '-I' requires an
// argument" is printed after the program's name, and the dialog shows it as "Option '-I' requires
// an argument."
int refuseArguments(Dialogs& dialogs, const QString& reason, std::FILE* err) {
    std::fputs(
        (QStringLiteral("twinlook: ") + reason + QLatin1Char('\n')).toLocal8Bit().constData(), err);
    // Flushed before the dialog opens, so the printed reason does not wait in the buffer while the
    // dialog is shown.
    std::fflush(err);
    dialogs.message(nullptr, reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.'),
                    MessageIcon::Critical);
    return kRefusedArguments;
}

} // namespace twinlook
