// The window's command line. It takes no arguments of its own beyond --help
// and --version; Qt's options are Qt's, and anything else is ignored.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace twinlook {

// What to print and exit with when the arguments (program name first) ask for
// help or the version, whichever comes first; nothing when the window is to open.
std::optional<QString> commandLineAnswer(const QStringList& arguments);

} // namespace twinlook
