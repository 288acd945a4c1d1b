#include "ui/look.h"

#include "core/compare_state.h"
#include "core/shown_name.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <string_view>

namespace twinlook {

QFont timesFont(double points, bool bold) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont gothicFont(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPointSizeF(points);
    return font;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, const QColor& colour) {
    setColour(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}

// A menu bar is drawn in the window colour.
QColor menuBarColour() {
    return QApplication::palette().color(QPalette::Window);
}

// Window borders are drawn in the colour of a button's face.
QColor activeBorderColour() {
    return QApplication::palette().color(QPalette::Button);
}

QString fromNativeBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string toNativeBytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

QString shownName(const std::string& bytes) {
    return fromNativeBytes(escapeName(bytes, NonUtf8::Escape));
}

QString shownText(const std::string& text) {
    const std::string_view lineEnd = kLineEnd;
    QString shown;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(lineEnd, begin);
        shown += shownName(text.substr(begin, end - begin));
        if (end == std::string::npos) {
            return shown;
        }
        shown += QLatin1Char('\n');
        begin = end + lineEnd.size();
    }
}

} // namespace twinlook
