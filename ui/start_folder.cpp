/*
 * Moves the process from its install folder to the user's Documents, and otherwise leaves the
 * current directory as it was. leaveTheProgramFolder first compares the current directory with the
 * executable's folder, then looks for that folder among the recorded ones, which by default are
 * read from the registry before its body runs. The current directory belongs to the whole process,
 * so a relative path means something else after a move. Outside Windows the comparison is false
 * and nothing moves.
 */
#include "ui/start_folder.h"

#include "core/files/file_services.h"
#include "core/files/path_rules.h"
#include "ui/look.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace twinlook {

namespace {

#ifdef _WIN32
// A text value of the registry, or nothing when it is not there (RRF_RT_REG_SZ
// takes REG_EXPAND_SZ too, expanded).
std::string registryText(HKEY root, const std::wstring& key, const wchar_t* value) {
    // The first call has no buffer and only asks for the size, which is in bytes and counts the
    // terminator: "C:\T" gives 10, so 5 wide characters.
    DWORD size = 0;
    if (::RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t)) {
        return {};
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    // The second call sets size to the bytes it wrote, which can be fewer than first reported.
    // Terminators are cut, as they would otherwise become part of the path.
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return utf8FromUtf16(text);
}
#endif

} // namespace

bool isProgramFolder(const std::string& currentDir, const std::string& programDir) {
#ifdef _WIN32
    const FoundPath current = resolveDirectory(currentDir);
    const FoundPath program = resolveDirectory(programDir);
    // A folder that cannot be resolved matches nothing.
    return current.error == 0 && program.error == 0 && sameNames(current.path, program.path);
#else
    static_cast<void>(currentDir);
    static_cast<void>(programDir);
    return false;
#endif
}

std::vector<std::string> recordedInstallFolders(const std::string& key) {
    std::vector<std::string> folders;
#ifdef _WIN32
    const std::wstring ownKey = QString::fromUtf8(key.c_str()).toStdWString();
    // The last part of key names the entry: "Software\Twinlook" gives "Twinlook". Without a
    // backslash, npos + 1 is 0 and the whole key is taken.
    const std::wstring appsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                 ownKey.substr(ownKey.find_last_of(L'\\') + 1);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (const auto& [where, value] :
             {std::pair{ownKey, L"InstallDir"}, std::pair{appsKey, L"InstallLocation"}}) {
            std::string folder = registryText(root, where, value);
            if (!folder.empty()) {
                folders.push_back(std::move(folder));
            }
        }
    }
#else
    static_cast<void>(key);
#endif
    return folders;
}

void leaveTheProgramFolder(const std::vector<std::string>& installFolders) {
    const std::string programDir =
        toNativeBytes(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    if (!isProgramFolder(currentDirectory(), programDir)) {
        return;
    }
    // Only the installed copy: a copy elsewhere sits among the user's files.
    bool installed = false;
    for (const std::string& folder : installFolders) {
        installed = installed || isProgramFolder(folder, programDir);
    }
    if (!installed) {
        return;
    }
    // Qt asks the shell for the Documents known folder, wherever the user has
    // moved it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        QDir::setCurrent(documents);
    }
}

} // namespace twinlook
