#include "ui/look.h"

#include "core/compare_state.h"
#include "core/files/file_services.h"
#include "core/files/shown_name.h"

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

// The core's names are UTF-8 on Windows (its file services convert at the
// system calls), where QFile's codec would be the ANSI code page; elsewhere
// they are the locale's bytes, as QFile decodes them.
QString fromNativeBytes(const std::string& bytes) {
#ifdef _WIN32
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
#else
    return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}

std::string toNativeBytes(const QString& text) {
#ifdef _WIN32
    return text.toUtf8().toStdString();
#else
    return QFile::encodeName(text).toStdString();
#endif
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

QString isolated(const QString& name) {
    for (const char32_t c : name.toUcs4()) {
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirR || direction == QChar::DirAL) {
            return kIsolateStart + name + kIsolateEnd;
        }
    }
    return name;
}

QString isolatedPath(const QString& path) {
    QString drawn;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i == path.size() ||
            (path[i].unicode() < 0x80 && isSeparator(static_cast<char>(path[i].unicode())))) {
            drawn += isolated(path.mid(begin, i - begin));
            if (i < path.size()) {
                drawn += path[i];
            }
            begin = i + 1;
        }
    }
    return drawn;
}

} // namespace twinlook
