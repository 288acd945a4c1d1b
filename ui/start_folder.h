// Where the window starts when nothing says where: on Windows, the installed
// program started from a shortcut without a start folder, or by a
// double-click in its install folder, has that folder as its current
// directory, whose files are the program's own. There it starts in the
// user's Documents instead. A copy of twinlook.exe anywhere else (a data
// folder, an unpacked zip) starts where it is, with the files beside it.
#pragma once

#include <string>
#include <vector>

namespace twinlook {

// Whether currentDir is the folder programDir of the running program (on
// Windows, as it names folders: case ignored, resolved by the file system);
// never elsewhere.
bool isProgramFolder(const std::string& currentDir, const std::string& programDir);

// The registry key under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE where the
// setup program records the folder it installed to (value InstallDir).
inline constexpr const char* kInstallKey = "Software\\Twinlook";

// The folders the setup program recorded, per user and for all users: its
// own key's InstallDir under key, and the InstallLocation of Apps &
// features' entry, which earlier setups wrote. Nothing outside Windows.
std::vector<std::string> recordedInstallFolders(const std::string& key = kInstallKey);

// Makes the user's Documents folder the current directory when the current
// directory is the program's own folder and that folder is one of
// installFolders (Windows only; call after the application object exists).
// Any other current directory is kept.
void leaveTheProgramFolder(
    const std::vector<std::string>& installFolders = recordedInstallFolders());

} // namespace twinlook
