#include "ui/window_icon.h"

#include <QDir>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace twinlook {

QIcon twinlookIcon() {
    const QDir rendered(QStringLiteral(":/icons"));
    std::vector<QPixmap> sizes;
    for (const QString& name : rendered.entryList(QDir::Files)) {
        sizes.emplace_back(rendered.filePath(name));
    }
    // Smallest first: the X11 window icon takes sizes in this order until its
    // property is full, and the small ones are those a frame shows.
    std::sort(sizes.begin(), sizes.end(),
              [](const QPixmap& a, const QPixmap& b) { return a.width() < b.width(); });
    QIcon icon;
    for (const QPixmap& pixmap : sizes) {
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace twinlook
