// A label that shows a directory path: a path too long for it is cut at the
// left, keeping the root and the last folders ("/…/data/temp/"), since the
// last folder is the one a user looks for. Its text stays the whole path;
// only the drawing is cut. It can carry a warning (a directory that is not
// there): a mark on the label, a marked background and a line in the tooltip
// and in the accessible description.
#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

namespace twinlook {

// path as it fits width: whole when it does, else the root, "…" and as many
// of the last folders as fit; when not even the last folder fits, its end.
QString cutPath(const QString& path, const QFontMetrics& metrics, int width);

class PathLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // What the label draws: the path cut to the room it has.
    QString shownPath() const;

    // The path's tooltip and accessible description, what the directory is
    // (the description reads "what: path"); set again after the text changes.
    void describeAs(const QString& what);

    // A warning, or none (empty); the tooltip and the accessible description
    // give it under the path.
    void setWarning(const QString& warning);
    const QString& warning() const { return warning_; }
    // What the tooltip shows: the path, and the warning when there is one.
    QString toolTipText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The room the text is drawn in: the contents less the mark, if any.
    QRect textRect() const;
    void updateDescription();

    QString what_;
    QString warning_;
    QPalette plainPalette_;
};

} // namespace twinlook
