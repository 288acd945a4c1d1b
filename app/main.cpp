#include "core/scan/worker_pool.h"
#include "twinlook_info.h"
#include "ui/command_line.h"
#include "ui/dialogs.h"
#include "ui/frm_compare.h"
#include "ui/language.h"
#include "ui/look.h"
#include "ui/start_folder.h"
#include "ui/start_request.h"
#include "ui/window_icon.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

namespace {

void setUpApplication() {
    // The windows are laid out in absolute twips for classic frames, whose
    // captions sit on the frame line; the Windows style draws them so.
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setApplicationName(twinlook::kApplicationName);
    QApplication::setApplicationVersion(QString::fromLatin1(twinlook::kVersion));
    // The desktop matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(twinlook::kAppId));
    // One icon for every window of the application.
    QApplication::setWindowIcon(twinlook::twinlookIcon());
}

} // namespace

int main(int argc, char** argv) {
    twinlook::boundMallocArenas(); // before any thread starts
    // --help, --version and bad arguments need no display, so they are
    // answered before Qt opens one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    std::optional<QString> answer = twinlook::commandLineAnswer(arguments);
    if (twinlook::asksForWindowsHelp(arguments)) {
        answer = twinlook::commandLineAnswer({arguments.front(), QStringLiteral("--help")});
    }
    if (answer) {
#ifdef _WIN32
        // A program with a window has no console to print to: the answer
        // is shown in a message box.
        QApplication app(argc, argv);
        setUpApplication();
        QMessageBox box(QMessageBox::Information, twinlook::kApplicationName, *answer,
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 0;
#else
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
#endif
    }

    // The rules given with the window: a bad one is refused before it opens.
    const twinlook::CommandLineRules rules = twinlook::rulesFromArguments(arguments);
    const std::optional<QString> missing =
        twinlook::missingDisplay(arguments, QProcessEnvironment::systemEnvironment());
    if (missing && !rules.error.isEmpty()) {
        std::fputs(("twinlook: " + rules.error + "\n").toLocal8Bit().constData(), stderr);
        return twinlook::kRefusedArguments;
    }
    const twinlook::StartRequest start =
        twinlook::startRequest(twinlook::positionalArguments(arguments));
    if (!start.error.isEmpty()) {
        const QString said = twinlook::badArgumentsText(start.error);
        std::fputs(said.toLocal8Bit().constData(), stderr);
        if (!missing) {
            QApplication app(argc, argv);
            setUpApplication();
            twinlook::QtDialogs().message(nullptr, said.trimmed(), twinlook::MessageIcon::Critical);
        }
        return 2;
    }
    if (missing) {
        std::fputs(missing->toLocal8Bit().constData(), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    setUpApplication();
    // The window in the user's language, where there is a translation.
    twinlook::installTranslation();
    if (start.workDir.empty()) {
        twinlook::leaveTheProgramFolder();
    } else {
        // As if started there: the file dialog and the chooser open there too.
        QDir::setCurrent(twinlook::fromNativeBytes(start.workDir));
    }
    twinlook::QtDialogs dialogs;
    if (!rules.error.isEmpty()) {
        return twinlook::refuseArguments(dialogs, rules.error, stderr);
    }
    twinlook::frmCompare window(
        dialogs, start.workDir.empty() ? twinlook::currentDirectory() : start.workDir,
        rules.choices);
    window.applyStart(start);
    window.show();
    return QApplication::exec();
}
