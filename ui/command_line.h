// The window's command line. It takes no arguments of its own beyond --help
// and --version; Qt's options are Qt's, and anything else is ignored.
#pragma once

#include "ui/rule_choices.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace twinlook {

// What to print and exit with when the arguments (program name first) ask for
// help or the version, whichever comes first; nothing when the window is to open.
std::optional<QString> commandLineAnswer(const QStringList& arguments);

// The line to say instead of Qt's abort when the window has no display to
// open on: on X11 and Wayland desktops, no DISPLAY, no WAYLAND_DISPLAY and no
// platform chosen (QT_QPA_PLATFORM, -platform). Nothing when it can try.
std::optional<QString> missingDisplay(const QStringList& arguments,
                                      const QProcessEnvironment& environment);

// The comparison's and the selection's rules, as twinlook-cli takes them:
// -Z -b -w -B -i, -I RE (repeatable), --line-ends=cr|all,
// --absolute-tolerance=X, --relative-tolerance=X, -r, --include=GLOB,
// --exclude=GLOB (-x), with GNU diff's long names beside the letters. Letters
// may be bundled (-bB, -I^#) as getopt has them, as long as every letter of
// the word is one of these: a word such as -reverse stays Qt's.
struct CommandLineRules {
    RuleChoices choices;
    QString error; // why the arguments cannot be taken; empty when they can
};
CommandLineRules rulesFromArguments(const QStringList& arguments);

// arguments without the rule options and their values (bundles split), so
// that what is left reads as before the rules existed: the folders and
// files given stay, "-I" "^#" goes.
QStringList argumentsWithoutRules(const QStringList& arguments);

class Dialogs;

// The exit status of a window whose command line is refused: 2, as for
// twinlook-cli's usage errors.
inline constexpr int kRefusedArguments = 2;

// Refuses the command line for reason: "twinlook: " and the reason on err
// (standard error), the reason in a message box, and kRefusedArguments.
int refuseArguments(Dialogs& dialogs, const QString& reason, std::FILE* err);

} // namespace twinlook
