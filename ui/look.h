// The fonts and colours the windows ask for, with the nearest equivalents that
// a Linux desktop has.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <string>

class QWidget;

namespace twinlook {

// "Times New Roman": fontconfig gives its metric twin, Liberation Serif.
QFont timesFont(double points, bool bold = false);
// The Japanese proportional gothic, by name first, then its nearest free
// equivalent; fontconfig alone would fall to a Latin sans.
QFont gothicFont(double points);

// Colours the widget's role (text, face, background...) with colour.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
// Fills the widget's background with colour.
void setBackground(QWidget* widget, const QColor& colour);

// The nearest Qt equivalents of the system colours the windows name.
QColor menuBarColour();
QColor activeBorderColour();

// File names and paths between the core's native bytes and Qt's texts, for
// Qt to use as paths: the one place where names cross.
QString fromNativeBytes(const std::string& bytes);
std::string toNativeBytes(const QString& text);

// A name or path to show, never to use: control bytes, bytes that are not
// UTF-8 and characters that break a line as escapes (\n, \t, \xHH...), so
// that it is one line and no two names look the same.
QString shownName(const std::string& bytes);

// A core text shown: each CR LF a line break, the text between them shown
// as shownName shows a name.
QString shownText(const std::string& text);

// The marks that set a right-to-left name apart from the left-to-right text
// around it (left-to-right isolate, pop directional isolate), for drawing
// only: a text that is copied leaves them out.
inline constexpr QChar kIsolateStart(0x2066);
inline constexpr QChar kIsolateEnd(0x2069);

// name between those marks when it holds a right-to-left letter, else as it
// is: its letters in their own order, the text around it left to right.
QString isolated(const QString& name);

// path with each of its folders that holds a right-to-left letter isolated,
// so that the folders stay in their order from the left.
QString isolatedPath(const QString& path);

} // namespace twinlook
