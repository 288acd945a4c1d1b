// Where the window starts when nothing says where: on Windows, a program
// started by a double-click in its unpacked folder, or by a shortcut without
// a start folder, has that folder as its current directory, whose files are
// the program's own. There it starts in the user's Documents instead.
#pragma once

#include <string>

namespace twinlook {

// Whether currentDir is the folder programDir of the running program (on
// Windows, as it names folders: case ignored, resolved by the file system);
// never elsewhere.
bool isProgramFolder(const std::string& currentDir, const std::string& programDir);

// Makes the user's Documents folder the current directory when the current
// directory is the program's own folder (Windows only; call after the
// application object exists). Any other current directory is kept.
void leaveTheProgramFolder();

} // namespace twinlook
