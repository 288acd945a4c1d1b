// Where the window starts when the command line says so: `twinlook DIR
// [TARGET]` starts in DIR against TARGET (DIR's temp folder when none is
// given), and `twinlook FILE... [TARGET]` selects files of one folder as OPEN
// FILES would. This is what a file manager's "Open with", a folder dropped
// on the program and `git difftool --dir-diff` hand over.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace twinlook {

struct StartRequest {
    std::string workDir;            // DIR, absolute, or empty: where the process is
    std::string targetDir;          // TARGET, absolute, or empty: the default
    std::vector<std::string> files; // the FILEs as absolute paths, all of one folder
    QString error;                  // not empty: the arguments are bad, and why

    bool empty() const { return workDir.empty() && targetDir.empty() && files.empty(); }
};

// The arguments that are neither options nor the values of Qt's own options
// ("-platform offscreen", "-style windows"); after "--", every argument.
QStringList positionalArguments(const QStringList& arguments);

// What the positional arguments ask for, each relative path taken from the
// current directory. Bad: a name that does not exist or is neither a folder
// nor a file, a TARGET that is not a folder, files of several folders, more
// than one TARGET.
StartRequest startRequest(const QStringList& positional);

// The line twinlook writes to standard error, and its message box shows, for
// bad arguments (status 2).
QString badArgumentsText(const QString& error);

// On Windows, "/?" asks for the help as "--help" does.
bool asksForWindowsHelp(const QStringList& arguments);

} // namespace twinlook
