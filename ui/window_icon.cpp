#include "ui/window_icon.h"

#include <QDir>

namespace twinlook {

QIcon twinlookIcon() {
    QIcon icon;
    const QDir rendered(QStringLiteral(":/icons"));
    for (const QString& name : rendered.entryList(QDir::Files)) {
        icon.addFile(rendered.filePath(name));
    }
    return icon;
}

} // namespace twinlook
