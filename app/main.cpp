#include "twinlook_info.h"
#include "ui/command_line.h"
#include "ui/dialogs.h"
#include "ui/frm_compare.h"
#include "ui/start_folder.h"
#include "ui/window_icon.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // --help and --version need no display, so they are answered before Qt opens one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (const std::optional<QString> answer = twinlook::commandLineAnswer(arguments)) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // The rules given with the window: a bad one is refused before it opens.
    const twinlook::CommandLineRules rules = twinlook::rulesFromArguments(arguments);
    const std::optional<QString> missing =
        twinlook::missingDisplay(arguments, QProcessEnvironment::systemEnvironment());
    if (missing && !rules.error.isEmpty()) {
        std::fputs(("twinlook: " + rules.error + "\n").toLocal8Bit().constData(), stderr);
        return twinlook::kRefusedArguments;
    }
    if (missing) {
        std::fputs(missing->toLocal8Bit().constData(), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    // The windows are laid out in absolute twips for classic frames, whose
    // captions sit on the frame line; the Windows style draws them so.
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setApplicationName(twinlook::kApplicationName);
    QApplication::setApplicationVersion(QString::fromLatin1(twinlook::kVersion));
    // The desktop matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(twinlook::kAppId));
    // One icon for every window of the application.
    QApplication::setWindowIcon(twinlook::twinlookIcon());
    twinlook::leaveTheProgramFolder();
    twinlook::QtDialogs dialogs;
    if (!rules.error.isEmpty()) {
        return twinlook::refuseArguments(dialogs, rules.error, stderr);
    }
    twinlook::frmCompare window(dialogs, twinlook::currentDirectory(), rules.choices);
    window.show();
    return QApplication::exec();
}
