/*
 * Gives the user a finished report as text or CSV and builds the context menu of a result pane.
 * saveReport asks for a path, picks the format by its ending and passes the content to writeFile,
 * directly or through writeTextFile. The writers return the reason of a failure, or an empty
 * string on success, and saveReport turns a reason into a message box. The menu does not save or
 * copy reports itself: it triggers the functions its caller supplies.
 */
#include "ui/report_actions.h"

#include "selection/target_directory.h"
#include "ui/look.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>

namespace twinlook {

namespace {

#ifdef _WIN32
// The line ends must be right in the text already: writeFile opens the file without
// QIODevice::Text, so nothing translates them later.
constexpr const char* kPlatformLineEnd = "\r\n";
#else
constexpr const char* kPlatformLineEnd = "\n";
#endif

QAction* addAction(QMenu* menu, const QString& text, const char* name,
                   const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys); // shown beside the item; the window's own keys trigger it
    return action;
}

} // namespace

QString windowReportText(const Report& report) {
    // Copied and saved as Unicode text: bytes that are not UTF-8 are escaped.
    Report shown = report;
    // Set on a copy, so that the caller's report keeps its own setting, which saveReport hands
    // unchanged to reportCsv.
    shown.nonUtf8 = NonUtf8::Escape;
    return QString::fromStdString(reportText(shown, kPlatformLineEnd).whole());
}

SaveDialogSettings reportSaveSettings(const std::string& workDir) {
    SaveDialogSettings settings;
    settings.title = QObject::tr("Save Report");
    settings.filters = QStringList{QObject::tr("Text File (*.txt)"),
                                   QObject::tr("CSV File (*.csv)"), QObject::tr("All File (*)")};
    settings.path = QDir(fromNativeBytes(plainDirectory(workDir))).filePath(kReportFileName);
    return settings;
}

// The file gets plain UTF-8, without a byte order mark.
QString writeTextFile(const QString& path, const QString& text) {
    return writeFile(path, text.toUtf8());
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile replaces the target only in commit, so each return before that leaves an existing
    // file untouched.
    QSaveFile file(path);
    // Unbuffered: a buffered file that the system takes only part of at the
    // commit (a full disk, a file size limit) was committed cut short, as if
    // saved whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    // A short write says nothing; the write of the rest fails with the
    // system's reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            // The reason is read before cancelWriting, which sets an error of its own.
            QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        done += written;
    }
    // The commit can fail even after every byte was written, so success is known only here.
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

// False means either that the user cancelled, which shows nothing, or that the write failed, which
// has been told by then. The ending is compared without regard to case, so "run.CSV" is written as
// CSV too.
bool saveReport(Dialogs& dialogs, QWidget* parent, const Report& report) {
    const std::optional<QString> path =
        dialogs.saveFile(parent, reportSaveSettings(report.workDir));
    if (!path) {
        return false;
    }
    // A name ending in .csv takes the CSV view, the same bytes as
    // twinlook-cli --format=csv; any other the text the window copies.
    const QString reason = path->endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                               ? writeFile(*path, QByteArray::fromStdString(reportCsv(report)))
                               : writeTextFile(*path, windowReportText(report));
    if (!reason.isEmpty()) {
        dialogs.message(parent,
                        QObject::tr("The report could not be saved as %1: %2.")
                            .arg(QDir::toNativeSeparators(*path), reason),
                        MessageIcon::Critical);
        return false;
    }
    return true;
}

QMenu* createPaneMenu(QPlainTextEdit* pane, const PaneMenuActions& actions) {
    auto* menu = new QMenu(pane);
    menu->setObjectName(pane->objectName() + QStringLiteral("Menu"));
    // The menu deletes itself when it closes, so each opening needs a new one and no pointer to it
    // may be kept. What is enabled is decided once, from the pane's state at this moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (actions.showDifference) {
        QAction* show = addAction(menu, QObject::tr("Show Difference"), "showDifference");
        show->setEnabled(actions.differenceEnabled);
        if (!actions.differenceWhy.isEmpty()) {
            show->setToolTip(actions.differenceWhy);
            show->setStatusTip(actions.differenceWhy);
            // QMenu does not show its actions' tooltips unless told to, and the reason would stay
            // hidden in the menu.
            menu->setToolTipsVisible(true);
        }
        // With the pane as context, the connection ends when the pane is destroyed.
        QObject::connect(show, &QAction::triggered, pane, actions.showDifference);
        menu->setDefaultAction(show);
        menu->addSeparator();
    }
    QAction* copy = addAction(menu, QObject::tr("&Copy"), "copy", QKeySequence::Copy);
    copy->setEnabled(pane->textCursor().hasSelection());
    QObject::connect(copy, &QAction::triggered, pane, &QPlainTextEdit::copy);
    QAction* all =
        addAction(menu, QObject::tr("Select &All"), "selectAll", QKeySequence::SelectAll);
    all->setEnabled(!pane->document()->isEmpty());
    QObject::connect(all, &QAction::triggered, pane, &QPlainTextEdit::selectAll);
    menu->addSeparator();
    QAction* copyReport = addAction(menu, QObject::tr("Copy &Report"), "copyReport",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QAction* saveReport = addAction(menu, QObject::tr("&Save Report..."), "saveReport",
                                    QKeySequence(Qt::CTRL | Qt::Key_S));
    // Without a function these two items stay visible but disabled, unlike Show Difference, which
    // is left out.
    copyReport->setEnabled(static_cast<bool>(actions.copyReport));
    saveReport->setEnabled(static_cast<bool>(actions.saveReport));
    // An empty std::function throws when called, so only a set one is connected.
    if (actions.copyReport) {
        QObject::connect(copyReport, &QAction::triggered, pane, actions.copyReport);
    }
    if (actions.saveReport) {
        QObject::connect(saveReport, &QAction::triggered, pane, actions.saveReport);
    }
    return menu;
}

} // namespace twinlook
