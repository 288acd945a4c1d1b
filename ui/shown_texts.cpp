#include "ui/shown_texts.h"

#include "core/files/shown_name.h"
#include "core/report/report.h"
#include "core/run_comparison.h"
#include "ui/look.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QSyntaxHighlighter>

#include <string>
#include <vector>

namespace twinlook {

namespace {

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

// A name with right-to-left letters, set apart from the entry around it: in
// a left-to-right line the digits of ": 3" after a Hebrew name would
// otherwise join the name's run and be drawn before it. The marks are for
// the drawing only: EntryPane leaves them out of what is copied.
std::string isolatedName(const std::string& shown) {
    const QString name = fromNativeBytes(shown);
    const QString drawn = isolated(name);
    return drawn.size() == name.size() ? shown : toNativeBytes(drawn);
}

// The escapes of shown names, drawn in a colour that reads on every pane's
// background.
class EscapeMarks : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

private:
    // The note of an entry the same only under the rules, after its line
    // count, in a colour of its own: it must not read as an identical copy.
    void markSameUnderRules(const QString& text) {
        static const QString note = QStringLiteral(" (") + QLatin1String(kSameUnderRules);
        const qsizetype at = text.lastIndexOf(note);
        if (at < 0 || !text.endsWith(QLatin1Char(')')) ||
            text.indexOf(QStringLiteral(": "), at) >= 0) {
            return;
        }
        QTextCharFormat mark;
        mark.setForeground(QColor(160, 0, 0));
        mark.setFontItalic(true);
        setFormat(static_cast<int>(at + 1), static_cast<int>(text.size() - at - 1), mark);
    }

protected:
    void highlightBlock(const QString& text) override {
        markSameUnderRules(text);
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

} // namespace twinlook
