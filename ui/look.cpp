#include "ui/look.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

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

QString shownText(const std::string& text) {
    QString shown = fromNativeBytes(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

} // namespace twinlook
