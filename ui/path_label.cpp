#include "ui/path_label.h"

#include "core/files/path_rules.h"
#include "ui/look.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <string>

namespace twinlook {

namespace {

const QString kEllipsis = QStringLiteral("…");
// The marked background of a label that warns: a pale amber, which the
// label's red text stays readable on.
const QColor kWarningBackground(255, 224, 140);

bool isSeparatorChar(QChar c) {
    return c.unicode() < 0x80 && isSeparator(static_cast<char>(c.unicode()));
}

// The root of path ("/", "C:\", "\\server\share\"), as its text shows it.
QString rootOf(const QString& path) {
    const std::string bytes = path.toStdString();
    return QString::fromStdString(bytes.substr(0, rootLength(bytes)));
}

} // namespace

QString cutPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (path.isEmpty() || metrics.horizontalAdvance(path) <= width) {
        return path;
    }
    const QString root = rootOf(path);
    const QString head = root + kEllipsis;
    // The folders after the root, from the second: the longest tail that fits.
    // A tail is cut at a separator, which it keeps, and holds at least one
    // folder (not only the separator at the end).
    const qsizetype last = path.size() - (isSeparatorChar(path.back()) ? 1 : 0);
    for (qsizetype i = root.size(); i < last; ++i) {
        if (isSeparatorChar(path[i]) && metrics.horizontalAdvance(head + path.mid(i)) <= width) {
            return head + path.mid(i);
        }
    }
    // Qt's own cut writes the ellipsis at the left of what it keeps.
    const int room = width - metrics.horizontalAdvance(root);
    return root + metrics.elidedText(path.mid(root.size()), Qt::ElideLeft, std::max(room, 0));
}

QString PathLabel::shownPath() const {
    return cutPath(text(), fontMetrics(), textRect().width());
}

void PathLabel::describeAs(const QString& what) {
    what_ = what;
    setToolTip(text());
    updateDescription();
}

void PathLabel::updateDescription() {
    if (what_.isEmpty()) {
        return;
    }
    QString description = what_ + QStringLiteral(": ") + text();
    if (!warning_.isEmpty()) {
        description += QLatin1Char('\n') + warning_;
    }
    setAccessibleDescription(description);
}

void PathLabel::setWarning(const QString& warning) {
    if (warning == warning_) {
        return;
    }
    if (warning_.isEmpty()) {
        plainPalette_ = palette();
    }
    warning_ = warning;
    if (warning_.isEmpty()) {
        setPalette(plainPalette_);
    } else {
        QPalette marked = plainPalette_;
        marked.setColor(QPalette::Window, kWarningBackground);
        setPalette(marked);
    }
    updateDescription();
    update();
}

QString PathLabel::toolTipText() const {
    return warning_.isEmpty() ? toolTip() : toolTip() + QLatin1Char('\n') + warning_;
}

QRect PathLabel::textRect() const {
    QRect room = contentsRect();
    if (!warning_.isEmpty()) {
        room.setLeft(room.left() + room.height() + 2);
    }
    return room;
}

void PathLabel::paintEvent(QPaintEvent* event) {
    static_cast<void>(event);
    QPainter painter(this);
    if (!warning_.isEmpty()) {
        const int side = contentsRect().height();
        const QIcon mark = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
        mark.paint(&painter, QRect(contentsRect().topLeft(), QSize(side, side)));
    }
    style()->drawItemText(&painter, textRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), isolatedPath(shownPath()), foregroundRole());
}

bool PathLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !warning_.isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipText(), this);
        return true;
    }
    return QLabel::event(event);
}

} // namespace twinlook
