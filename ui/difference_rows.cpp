#include "ui/difference_rows.h"

#include "core/difference/character_columns.h"
#include "core/difference/difference.h"

#include <QList>
#include <QObject>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace twinlook {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString lineEndMark(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return QStringLiteral("\\r\\n");
    case LineEnd::Cr:
        return QStringLiteral("\\r");
    case LineEnd::None:
        return QStringLiteral("[no line end]");
    case LineEnd::Lf:
        return QStringLiteral("\\n");
    }
    return {};
}

bool isMark(char32_t cp) {
    const QChar::Category c = QChar::category(cp);
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining ||
           c == QChar::Mark_Enclosing;
}

// A combining mark with no letter to sit on, as an escape.
QString markEscape(char32_t cp) {
    return QStringLiteral("\\u") +
           QString::number(static_cast<uint>(cp), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Character cells a text takes in a fixed font: wide East Asian characters two.
int cells(const QString& text) {
    int n = 0;
    for (const char32_t cp : text.toUcs4()) {
        n += cp >= 0x1100 && (cp <= 0x115F || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                              (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                              (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                              (cp >= 0x20000 && cp <= 0x3FFFD))
                 ? 2
                 : (isMark(cp) ? 0 : 1);
    }
    return n;
}

// Widens the marks to whole graphemes (a letter and its marks), so that a
// format never parts a letter from its accent, and joins those that touch.
void wholeGraphemes(DifferenceRow& row) {
    if (row.marks.empty()) {
        return;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, row.text);
    std::vector<RowSpan> joined;
    for (RowSpan m : row.marks) {
        if (m.length > 0) {
            graphemes.setPosition(m.start);
            if (!graphemes.isAtBoundary()) {
                m.length += m.start - static_cast<int>(graphemes.toPreviousBoundary());
                m.start = static_cast<int>(graphemes.position());
            }
            graphemes.setPosition(m.start + m.length);
            if (!graphemes.isAtBoundary()) {
                m.length = static_cast<int>(graphemes.toNextBoundary()) - m.start;
            }
        }
        if (!joined.empty() && m.length > 0 && joined.back().length > 0 &&
            m.start <= joined.back().start + joined.back().length) {
            RowSpan& last = joined.back();
            last.length = std::max(last.start + last.length, m.start + m.length) - last.start;
        } else {
            joined.push_back(m);
        }
    }
    row.marks = std::move(joined);
}

// A line of a file as a row: its visible pieces, the differing bytes marked.
DifferenceRow lineRow(DifferenceRow::Kind kind, const ShownLine& line,
                      const std::optional<ByteRange>& changed,
                      std::optional<LineEnd> otherEnd = std::nullopt) {
    DifferenceRow row;
    row.kind = kind;
    const auto add = [&row](const QString& text, std::vector<RowSpan>* spans) {
        if (spans != nullptr) {
            spans->push_back({static_cast<int>(row.text.size()), static_cast<int>(text.size())});
        }
        row.text += text;
    };
    if (line.cutBefore()) {
        add(QStringLiteral("\u2026"), &row.escapes);
    }
    bool afterLetter = false;
    for (const VisiblePiece& piece : visiblePieces(line.excerpt, !line.cutAfter())) {
        const std::uint64_t at = line.excerptStart + piece.offset;
        const int start = static_cast<int>(row.text.size());
        QString text = fromUtf8(piece.text);
        bool escape = piece.escape;
        if (!escape) {
            const char32_t cp = text.toUcs4().value(0);
            if (isMark(cp) && !afterLetter) {
                text = markEscape(cp);
                escape = true;
            }
        }
        add(text, escape ? &row.escapes : nullptr);
        afterLetter = !escape;
        if (changed) {
            if (changed->start == changed->end && changed->start == at) {
                row.marks.push_back({start, 0});
            } else if (at < changed->end && changed->start < at + piece.length) {
                row.marks.push_back({start, static_cast<int>(text.size())});
            }
        }
    }
    if (line.cutAfter()) {
        add(QStringLiteral("\u2026"), &row.escapes);
    }
    if (line.cutBefore() || line.cutAfter()) {
        // Set apart as an escape, so that it cannot be taken for the line's
        // text: how long the line is that the row shows a part of.
        add(QObject::tr(" [cut: a %1-byte line] ").arg(fromUtf8(groupedNumber(line.length))),
            &row.escapes);
    }
    if (!line.cutAfter()) {
        // Where the other line goes on after this one ends, its end is marked.
        if (changed && changed->start >= line.length) {
            row.marks.push_back({static_cast<int>(row.text.size()),
                                 static_cast<int>(lineEndMark(line.end).size())});
        }
        add(lineEndMark(line.end), &row.lineEnds);
        if (otherEnd && *otherEnd != line.end) {
            add(QStringLiteral(" (target: %1)").arg(lineEndMark(*otherEnd)), &row.lineEnds);
        }
    }
    wholeGraphemes(row);
    return row;
}

DifferenceRow noteRow(DifferenceRow::Kind kind, const QString& text, int difference) {
    DifferenceRow row;
    row.kind = kind;
    row.text = text;
    row.difference = difference;
    return row;
}

class RowBuilder {
public:
    RowBuilder(DifferenceRows& out, std::int64_t shownBefore)
        : out_(out), shownUpTo_(shownBefore) {}

    void hunk(const Hunk& h, int index) {
        std::int64_t source = h.sourceBefore - static_cast<std::int64_t>(h.before.size());
        std::int64_t target = h.targetBefore - static_cast<std::int64_t>(h.before.size());
        gapTo(source, index);
        for (const ContextLine& c : h.before) {
            ++source;
            ++target;
            if (source > shownUpTo_) { // not already shown after the hunk before
                same(c, source, target, index);
            }
        }
        out_.firstRows.push_back(static_cast<int>(out_.rows.size()));
        std::vector<QString> codePoints;
        for (std::size_t i = 0; i < h.source.size(); ++i) {
            const HunkLine& l = h.source[i];
            push(lineRow(DifferenceRow::Kind::Removed, l.line, l.changed), ++source, 0, index);
            if (l.changed && i < h.target.size()) {
                if (const auto points =
                        differingCodePoints(l.line, h.target[i].line, l.changed->start)) {
                    codePoints.push_back(
                        QObject::tr("line %1: %2 against %3")
                            .arg(fromUtf8(groupedNumber(static_cast<std::uint64_t>(source))))
                            .arg(fromUtf8(points->source))
                            .arg(fromUtf8(points->target)));
                }
            }
        }
        for (const HunkLine& l : h.target) {
            push(lineRow(DifferenceRow::Kind::Added, l.line, l.changed), 0, ++target, index);
        }
        source = h.sourceBefore + h.sourceCount;
        target = h.targetBefore + h.targetCount;
        if (h.linesLeftOut) {
            push(noteRow(DifferenceRow::Kind::Note,
                         QObject::tr("(%1 removed and %2 added lines in all; the rest are not "
                                     "kept)")
                             .arg(h.sourceCount)
                             .arg(h.targetCount),
                         index),
                 0, 0, index);
        }
        for (const QString& points : codePoints) {
            push(noteRow(DifferenceRow::Kind::Note, points, index), 0, 0, index);
        }
        if (h.unmet) {
            push(noteRow(DifferenceRow::Kind::Note,
                         QObject::tr("(the files do not meet again within the lines read "
                                     "ahead; the reading goes on from here)"),
                         index),
                 0, 0, index);
        }
        for (const ContextLine& c : h.after) {
            same(c, ++source, ++target, index);
        }
        shownUpTo_ = source;
    }

    // The lines the same after the last difference, up to the files' end.
    void end(std::int64_t sourceLines) { gapTo(sourceLines, -1); }

private:
    void same(const ContextLine& c, std::int64_t source, std::int64_t target, int index) {
        push(lineRow(DifferenceRow::Kind::Same, c.line, std::nullopt, c.targetEnd), source, target,
             index);
    }

    // A gap row for the lines the same between the last row shown and line
    // next of the source.
    void gapTo(std::int64_t lastUnshown, int index) {
        const std::int64_t count = lastUnshown - shownUpTo_;
        if (count > 0) {
            const QString n = fromUtf8(groupedNumber(static_cast<std::uint64_t>(count)));
            push(noteRow(DifferenceRow::Kind::Gap,
                         count == 1 ? QObject::tr("\u22ef 1 line the same \u22ef")
                                    : QObject::tr("\u22ef %1 lines the same \u22ef").arg(n),
                         index),
                 0, 0, index);
        }
    }

    void push(DifferenceRow row, std::int64_t source, std::int64_t target, int index) {
        row.sourceNumber = source;
        row.targetNumber = target;
        row.difference = index;
        out_.numberWidth = std::max<int>(
            out_.numberWidth, static_cast<int>(QString::number(std::max(source, target)).size()));
        out_.longest = std::max(out_.longest, cells(row.text));
        out_.rows.push_back(std::move(row));
    }

    DifferenceRows& out_;
    std::int64_t shownUpTo_;
};

} // namespace

DifferenceRows differenceRows(const WholeDifference& whole, std::int64_t shownBefore) {
    DifferenceRows out;
    RowBuilder build(out, shownBefore);
    for (std::size_t i = 0; i < whole.hunks.size(); ++i) {
        build.hunk(whole.hunks[i], static_cast<int>(i));
    }
    if (!whole.hunks.empty() && whole.verdict == PairVerdict::Different && !whole.moreHunks) {
        build.end(whole.sourceLines);
    }
    return out;
}

QString rowGutter(const DifferenceRow& row, int numberWidth) {
    const auto number = [numberWidth](std::int64_t n) {
        return QStringLiteral("%1").arg(n > 0 ? QString::number(n) : QString(), numberWidth);
    };
    QChar mark = QLatin1Char(' ');
    if (row.kind == DifferenceRow::Kind::Removed) {
        mark = QLatin1Char('-');
    } else if (row.kind == DifferenceRow::Kind::Added) {
        mark = QLatin1Char('+');
    }
    return QStringLiteral("%1 %2 \u2502 %3 ")
        .arg(number(row.sourceNumber), number(row.targetNumber), mark);
}

} // namespace twinlook
