#include "ui/notices.h"

#include "core/file_services.h"
#include "core/run_comparison.h"
#include "core/shown_name.h"
#include "selection/open_selection.h"
#include "ui/look.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolTip>

#include <cerrno>
#include <vector>

namespace twinlook {

namespace {

// The system's words for an error code.
QString reasonOf(int error) {
    return QString::fromStdString(reasonText(error));
}

// A text whose names are escaped already, each CR LF a line break.
QString shownLines(const std::string& text) {
    QString shown = fromNativeBytes(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The shown text of one pane: the report built from the shown names when the
// pane holds the core's report, else the pane's text, shown line by line.
QString shownPane(const std::string& text, const std::string& report, const std::string& shown) {
    return text == report ? shownLines(shown) : shownText(text);
}

// The reasons of the Cannot Read entries, by their lines in diffText (the
// Different report of the shown names): the file and the system's words.
QHash<QString, QString> unreadableReasons(const CompareState& state, const std::string& diffText) {
    QHash<QString, QString> reasons;
    const QStringList lines = shownLines(diffText).split(QLatin1Char('\n'));
    qsizetype line = 0;
    for (std::size_t i = 0; i < state.findings.size() && i < state.fileNames.size(); ++i) {
        const Finding& finding = state.findings[i];
        if (finding.missing || finding.pair.verdict == PairVerdict::Same) {
            continue;
        }
        const bool source = finding.pair.verdict == PairVerdict::CannotReadSource;
        if ((source || finding.pair.verdict == PairVerdict::CannotReadTarget) &&
            !finding.reason.empty() && line < lines.size()) {
            const std::string path = source ? state.workDir + state.fileNames[i]
                                     : i < state.targetPaths.size()
                                         ? state.targetPaths[i]
                                         : state.targetDir + state.fileNames[i];
            reasons.insert(lines[line], shownName(path) + QStringLiteral(": ") +
                                            QString::fromStdString(finding.reason));
        }
        ++line;
    }
    return reasons;
}

// The escapes of shown names, drawn in a colour that reads on every pane's
// background.
class EscapeMarks : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override {
        static const QRegularExpression escape(QStringLiteral(R"(\\(?:[nrt\\]|x[0-9a-f]{2}))"));
        if (!text.contains(QLatin1Char('\\'))) {
            return;
        }
        QTextCharFormat mark;
        mark.setForeground(QColor(128, 0, 128));
        for (QRegularExpressionMatchIterator it = escape.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(static_cast<int>(match.capturedStart()),
                      static_cast<int>(match.capturedLength()), mark);
        }
    }
};

} // namespace

void markEscapes(QPlainTextEdit* box) {
    new EscapeMarks(box->document());
}

QString listingNotice(const CompareState& state) {
    QStringList parts;
    if (state.listingError != 0) {
        const QString dir = shownName(state.workDir);
        parts << (state.fileNames.empty()
                      ? QObject::tr("The working directory %1 cannot be read: %2.")
                            .arg(dir, reasonOf(state.listingError))
                      : QObject::tr("The working directory %1 could not be read to its end: %2. "
                                    "Only the files listed before that are selected.")
                            .arg(dir, reasonOf(state.listingError)));
    }
    if (state.listingLeftOut > 0) {
        const std::string first = shownName(state.listingFirstLeftOut).toStdString();
        parts << QObject::tr("%1: at start, Twinlook selects the first %2 files of the working "
                             "directory by name. They will not be compared.")
                     .arg(QString::fromStdString(
                         leftOutText(state.listingLeftOut, kMaxSelected, first)))
                     .arg(kMaxSelected);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString pickedNotice(std::size_t leftOut, const std::string& firstLeftOut) {
    if (leftOut == 0) {
        return {};
    }
    const std::string first =
        firstLeftOut.empty() ? std::string() : shownName(firstLeftOut).toStdString();
    return QObject::tr("%1: OPEN FILES keeps the first %2 of the files picked by name. They will "
                       "not be compared.")
        .arg(QString::fromStdString(leftOutText(leftOut, kMaxPicked, first)))
        .arg(kMaxPicked);
}

QString asToolTip(const QString& notice) {
    if (notice.isEmpty()) {
        return {};
    }
    // One sentence a line, as a plain tooltip would show all on one line
    // and a rich one wraps to a narrow column.
    QString html = notice.toHtmlEscaped();
    html.replace(QStringLiteral("\n\n"), QStringLiteral("</p><p style=\"white-space:pre\">"));
    html.replace(QStringLiteral(": "), QStringLiteral(":<br>"));
    html.replace(QStringLiteral(". "), QStringLiteral(".<br>"));
    return QStringLiteral("<p style=\"white-space:pre\">") + html + QStringLiteral("</p>");
}

QString targetHint(const std::string& targetDir, const std::string& workDir) {
    const Directory dir(targetDir);
    switch (dir.error()) {
    case 0:
        break;
    case ENOENT:
        return QObject::tr("This directory does not exist: every file will be reported as not "
                           "in the target.");
    case ENOTDIR:
        return QObject::tr("This is not a directory: every file will be reported as not in the "
                           "target.");
    default:
        return QObject::tr("This directory cannot be opened: %1: every file will be reported "
                           "as Cannot Read Target.")
            .arg(reasonOf(dir.error()));
    }
    // A directory that opens may still refuse to be looked into (no search
    // permission): its own "." is probed as every name in it would be.
    int error = 0;
    if (dir.probe(".", error) == Probe::Unreadable) {
        return QObject::tr("This directory cannot be read: %1: every file will be reported as "
                           "Cannot Read Target.")
            .arg(reasonOf(error));
    }
    if (!workDir.empty()) {
        const FoundPath target = resolveDirectory(targetDir);
        const FoundPath work = resolveDirectory(workDir);
        if (target.error == 0 && work.error == 0 && sameNames(target.path, work.path)) {
            return QObject::tr("This is the working directory itself: every file will be "
                               "compared with itself.");
        }
    }
    return {};
}

namespace {

// A name with right-to-left letters, set apart from the entry around it: in
// a left-to-right line the digits of ": 3" after a Hebrew name would
// otherwise join the name's run and be drawn before it. The marks are for
// the drawing only: NamePane leaves them out of what is copied.
std::string isolatedName(const std::string& shown) {
    const QString name = fromNativeBytes(shown);
    const QString drawn = isolated(name);
    return drawn.size() == name.size() ? shown : toNativeBytes(drawn);
}

} // namespace

QMimeData* NamePane::createMimeDataFromSelection() const {
    QMimeData* copied = QPlainTextEdit::createMimeDataFromSelection();
    QString text = copied->text();
    if (text.contains(kIsolateStart)) {
        copied->setText(text.remove(kIsolateStart).remove(kIsolateEnd));
    }
    return copied;
}

ShownTexts shownTexts(const CompareState& state, const DisplayTexts& display) {
    std::vector<std::string> names;
    names.reserve(state.fileNames.size());
    std::string fileList;
    for (const std::string& name : state.fileNames) {
        names.push_back(isolatedName(escapeName(name, NonUtf8::Escape)));
        fileList += names.back() + kLineEnd;
    }
    const RunResult report = reportsOf(state.fileNames, state.findings);
    const RunResult shown = reportsOf(names, state.findings);
    ShownTexts texts;
    texts.files = shownPane(display.txtFiles1, state.fileListText(), fileList);
    texts.different = shownPane(display.txtText1, report.diffText, shown.diffText);
    texts.same = shownPane(display.txtText2, report.sameText, shown.sameText);
    texts.missing = shownPane(display.txtText3, report.missingText, shown.missingText);
    if (display.txtText1 == report.diffText) {
        texts.reasons = unreadableReasons(state, shown.diffText);
    }
    return texts;
}

LineTips::LineTips(QPlainTextEdit* box) : QObject(box), box_(box), viewport_(box->viewport()) {
    viewport_->installEventFilter(this);
}

QString LineTips::tipAt(const QPoint& pos) const {
    const QTextCursor cursor = box_->cursorForPosition(pos);
    // Below the last line the cursor lands on it all the same.
    const QRect line = box_->cursorRect(cursor);
    if (pos.y() < line.top() || pos.y() > line.bottom()) {
        return {};
    }
    return tips_.value(cursor.block().text());
}

bool LineTips::eventFilter(QObject* watched, QEvent* event) {
    // The viewport also has events while the box is being destroyed: the box
    // is asked nothing before it is known to be a tooltip's.
    if (event->type() == QEvent::ToolTip && watched == viewport_) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport_);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace twinlook
