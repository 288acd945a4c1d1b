#include "ui/start_folder.h"

#include "core/files/file_services.h"
#include "ui/look.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace twinlook {

bool isProgramFolder(const std::string& currentDir, const std::string& programDir) {
#ifdef _WIN32
    const FoundPath current = resolveDirectory(currentDir);
    const FoundPath program = resolveDirectory(programDir);
    return current.error == 0 && program.error == 0 && sameNames(current.path, program.path);
#else
    static_cast<void>(currentDir);
    static_cast<void>(programDir);
    return false;
#endif
}

void leaveTheProgramFolder() {
    const std::string programDir =
        toNativeBytes(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    if (!isProgramFolder(currentDirectory(), programDir)) {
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
