// The window's command line: --help and --version; Qt's options are Qt's,
// and other options are ignored. Folders and files: ui/start_request.h.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

} // namespace twinlook
