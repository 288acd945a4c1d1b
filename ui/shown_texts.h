// The selection and the three result panes as the window shows them: names
// escaped and isolated within their entries, and the escapes drawn apart.
#pragma once

#include "core/compare_state.h"

#include <QHash>
#include <QString>

class QPlainTextEdit;

namespace twinlook {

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

} // namespace twinlook
