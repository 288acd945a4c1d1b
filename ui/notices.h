// What the window tells beyond its reports: files a selection left out, a
// working directory that could not be read, a target directory that is not
// there, and why an entry could not be read; and the selection and the panes
// with their names shown safely.
#pragma once

#include "core/compare_state.h"
#include "ui/look.h"

#include <QHash>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>

#include <cstddef>
#include <string>

class QMimeData;
class QWidget;

namespace twinlook {

// After the startup listing: the files it left out and the working directory's
// read error, with the rule or the system's reason; empty when all went well.
QString listingNotice(const CompareState& state);

// After OPEN FILES: the names picked beyond those the selection keeps, from
// firstLeftOut on (when known).
QString pickedNotice(std::size_t leftOut, const std::string& firstLeftOut = {});

// notice as a tooltip that wraps its lines, as a message box does.
QString asToolTip(const QString& notice);

// The target directory's hint: empty when it is a directory that can be read
// and is not workDir (when given), else that it does not exist, is not a
// directory, why it cannot be opened or read, or that it is the working
// directory itself (whatever path leads there: a link, "..", the chooser).
QString targetHint(const std::string& targetDir, const std::string& workDir = {});

// A pane that shows entries: what it copies or drags holds no isolate marks.
class NamePane : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

// The selection and the three panes as the window shows them. A name that
// holds a line end or a control byte is escaped within its entry, and the
// entries stay one a line: the texts are the core's own, built again from
// the shown names whenever they are the core's reports of the latest run. A
// name with right-to-left letters is set between isolate marks.
struct ShownTexts {
    QString files;
    QString different;
    QString same;
    QString missing;
    // The reason an entry of the Different pane could not be read, by the
    // entry's line as shown.
    QHash<QString, QString> reasons;
};
ShownTexts shownTexts(const CompareState& state, const DisplayTexts& display);

// Draws the escapes that shownName writes (\n, \t, \\, \xHH...) in a colour of
// their own in box, so that they stand out from the name's own characters.
void markEscapes(QPlainTextEdit* box);

// Shows, as the tooltip of a text box, the reason kept for the line under the
// mouse; no tooltip over other lines.
class LineTips : public QObject {
    Q_OBJECT

public:
    explicit LineTips(QPlainTextEdit* box);

    void setTips(QHash<QString, QString> tips) { tips_ = std::move(tips); }
    // The tip for the line at pos of the box's viewport; empty when none.
    QString tipAt(const QPoint& pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* box_;
    QWidget* viewport_;
    QHash<QString, QString> tips_;
};

} // namespace twinlook
