// The report of the window's latest run, kept: Copy Report and Save Report...
// give it whole, as twinlook-cli prints it; and the context menu of a pane,
// with only what applies to a report that is read, not edited.
#pragma once

#include "core/report/report.h"
#include "ui/dialogs.h"

#include <QString>

#include <functional>
#include <string>

class QMenu;
class QPlainTextEdit;
class QWidget;

namespace twinlook {

inline const QString kReportFileName = QStringLiteral("twinlook-report.txt");

// The whole report as twinlook-cli prints it, with the platform's line ends.
QString windowReportText(const Report& report);

// The save dialog's settings: a text file named kReportFileName in workDir.
SaveDialogSettings reportSaveSettings(const std::string& workDir);

// Writes text in UTF-8 to path through a temporary file in its folder that
// takes the name only when complete, so that a failure leaves no partial
// file (and an older file of that name as it was). The reason of a failure,
// else empty.
QString writeTextFile(const QString& path, const QString& text);
// The same for bytes as they are.
QString writeFile(const QString& path, const QByteArray& bytes);

// Asks for the file through the save dialog, writes report there and tells a
// failure in the message box. Whether a file was written.
bool saveReport(Dialogs& dialogs, QWidget* parent, const Report& report);

// The menu of a result pane: Show Difference when showDifference is given
// (enabled when it is not null), Copy, Select All, Copy Report and Save
// Report... (enabled when there is a report). The actions carry the
// objectNames showDifference, copy, selectAll, copyReport and saveReport.
struct PaneMenuActions {
    std::function<void()> showDifference; // absent: no such item
    bool differenceEnabled = false;
    QString differenceWhy;            // why it is not enabled, as its tooltip
    std::function<void()> copyReport; // null: no report yet
    std::function<void()> saveReport;
};
QMenu* createPaneMenu(QPlainTextEdit* pane, const PaneMenuActions& actions);

} // namespace twinlook
