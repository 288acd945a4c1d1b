/*
 * Turns a row into a paragraph ready to draw: it joins gutter and text, adds invisible direction
 * marks, sets the colours and breaks the result into lines. The added characters shift the text,
 * so positions records where each character of the row went; the colour ranges here and the boxes
 * drawn by the delegate both go through it. The caller owns the layout through the returned
 * RowLayout.
 */
#include "ui/difference_line_layout.h"

namespace twinlook {

namespace {

QTextCharFormat foreground(const QColor& colour) {
    QTextCharFormat f;
    f.setForeground(colour);
    return f;
}

// DirR covers Hebrew and similar scripts, DirAL the Arabic ones. Digits have classes of their own
// and do not count.
bool isRightToLeft(QChar c) {
    const QChar::Direction d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL;
}

// Does a run of right-to-left letters go on after text[i] (over spaces and
// marks to the next letter)?
bool rightToLeftGoesOn(const QString& text, qsizetype i) {
    // Two Hebrew words with a space between them are one run; a comma or digit between them ends
    // the first. Spaces up to the end of the text do not prolong a run.
    for (qsizetype j = i + 1; j < text.size(); ++j) {
        if (isRightToLeft(text[j])) {
            return true;
        }
        if (text[j] != QLatin1Char(' ') && text[j].direction() != QChar::DirNSM) {
            return false;
        }
    }
    return false;
}

} // namespace

RowLayout rowLayout(const DifferenceRow& row, int numberWidth, const QFont& font, RowSpan found,
                    const QString* ownGutter, qreal wrapWidth) {
    const QString gutter = ownGutter != nullptr ? *ownGutter : rowGutter(row, numberWidth);
    // The gutter and the line are kept apart by an isolate, so that neither
    // reorders the other: a Hebrew line stays after its mark. A left-to-right
    // mark ends each run of right-to-left letters, so that the digits and
    // separators after it are not drawn before it.
    RowLayout out;
    // U+2066 opens the left-to-right isolate, and U+2069 after the text closes it.
    QString text = gutter + QChar(0x2066);
    out.positions.reserve(static_cast<std::size_t>(row.text.size()) + 1);
    for (qsizetype i = 0; i < row.text.size(); ++i) {
        // Noted before the character is appended, so it points at the character itself. After a
        // gutter of 7, the isolate sits at 7 and the first character at 8.
        out.positions.push_back(static_cast<int>(text.size()));
        text += row.text[i];
        if (isRightToLeft(row.text[i]) && !rightToLeftGoesOn(row.text, i)) {
            // after the marks that sit on the letter
            while (i + 1 < row.text.size() && row.text[i + 1].direction() == QChar::DirNSM) {
                // This loop advances i itself, so it must record positions as well; a skipped one
                // would shift the entries of the characters that follow.
                out.positions.push_back(static_cast<int>(text.size()));
                text += row.text[++i];
            }
            text += QChar(0x200E);
        }
    }
    // The end entry makes start + length a valid index for a span that reaches the end of the
    // text.
    out.positions.push_back(static_cast<int>(text.size()));
    text += QChar(0x2069);
    out.layout = std::make_unique<QTextLayout>(text, font);
    QTextLayout* layout = out.layout.get();
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    // Breaks between words where it can, but also inside a word too long for the width.
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::NoWrap);
    layout->setTextOption(option);
    const auto range = [&out](const RowSpan& s) {
        const int from = out.positions[static_cast<std::size_t>(s.start)];
        // The length is taken from two positions and not from the span, since direction marks may
        // lie in between.
        return std::pair<int, int>(
            from,
            out.positions[static_cast<std::size_t>(s.start) + static_cast<std::size_t>(s.length)] -
                from);
    };
    QList<QTextLayout::FormatRange> formats;
    formats.append({0, static_cast<int>(gutter.size()), foreground(kDimColour)});
    const bool note = row.kind == DifferenceRow::Kind::Gap || row.kind == DifferenceRow::Kind::Note;
    const auto add = [&](const RowSpan& s, const QTextCharFormat& f) {
        const auto [from, length] = range(s);
        formats.append({from, length, f});
    };
    if (note) {
        QTextCharFormat f = foreground(kDimColour);
        f.setFontItalic(true);
        add({0, static_cast<int>(row.text.size())}, f);
    }
    // Escapes and line ends set the foreground, marks and the found span the background, so a
    // differing escape shows both colours.
    for (const RowSpan& s : row.escapes) {
        add(s, foreground(kEscapeColour));
    }
    for (const RowSpan& s : row.lineEnds) {
        add(s, foreground(kLineEndColour));
    }
    const QColor mark = row.kind == DifferenceRow::Kind::Added ? kAddedMark : kRemovedMark;
    for (const RowSpan& s : row.marks) {
        if (s.length > 0) {
            QTextCharFormat f;
            f.setBackground(mark);
            add(s, f);
        }
    }
    // A span that goes past the end of this row's text is left out, as positions has no entry for
    // it.
    if (found.length > 0 && found.start + found.length <= static_cast<int>(row.text.size())) {
        QTextCharFormat f;
        f.setBackground(kFoundBackground);
        add(found, f);
    }
    // Set before the lines are made, because the italics of a note affect the width of its text.
    layout->setFormats(formats);
    layout->beginLayout();
    if (wrapWidth > 0) {
        qreal y = 0;
        // createLine returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(wrapWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
    } else {
        QTextLine line = layout->createLine();
        // A width far beyond that of ordinary lines, so that the text stays on one line.
        line.setLineWidth(1e6);
    }
    layout->endLayout();
    return out;
}

} // namespace twinlook
