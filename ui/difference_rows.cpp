/*
 * Turns the hunks of a compared pair into display rows, and rows into gutters, tooltips, speech
 * and copied text. differenceRows walks the hunks in order through a RowBuilder, which numbers the
 * lines, skips context already shown and puts gap rows where lines are passed over. Each line goes
 * through linePieces and lineRow, which build one string and record where its escapes, line ends
 * and changed characters lie. The text functions further down read those spans back through
 * withSpansReplaced, so whatever changes a row's text must move its spans with it.
 */
#include "ui/difference_rows.h"

#include "core/difference/character_columns.h"
#include "core/difference/difference.h"
#include "core/difference/encoding.h"
#include "core/files/shown_name.h"

#include <QList>
#include <QObject>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>

namespace twinlook {

namespace {

// The size is passed along, so a NUL byte inside the text does not end it early.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// These are visible backslash texts, not control characters. lineRow puts them into the row, and
// rowSpokenText compares against the one for None, so both must get them from here.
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
    // Counts code points rather than UTF-16 units, so a character beyond U+FFFF is not counted
    // twice for its surrogates. Combining marks take no cell of their own: "e" followed by U+0301
    // is 1 cell, a Hangul syllable is 2.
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
    // Relies on the marks standing in text order, as lineRow appends them, since each is joined
    // only with the one before it.
    if (row.marks.empty()) {
        return;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, row.text);
    std::vector<RowSpan> joined;
    for (RowSpan m : row.marks) {
        if (m.length > 0) {
            graphemes.setPosition(m.start);
            if (!graphemes.isAtBoundary()) {
                // The length grows before the start moves, because it needs the old start. With
                // "e" and U+0301 as the text, a mark {1, 1} on the accent becomes {0, 2}.
                m.length += m.start - static_cast<int>(graphemes.toPreviousBoundary());
                m.start = static_cast<int>(graphemes.position());
            }
            graphemes.setPosition(m.start + m.length);
            if (!graphemes.isAtBoundary()) {
                m.length = static_cast<int>(graphemes.toNextBoundary()) - m.start;
            }
        }
        // Marks of length 0 show a place between characters and are neither widened nor joined, so
        // they survive as they are. Others are joined when they overlap or just touch: {2, 3} and
        // {5, 1} become {2, 4}.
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
// A shown line's pieces in encoding: as visiblePieces makes them of UTF-8,
// else character by character as decoded, a byte that does not decode
// escaped, and trailing spaces made visible.
std::vector<VisiblePiece> linePieces(const ShownLine& line, const std::string& encoding) {
    if (isUtf8(encoding)) {
        return visiblePieces(line.excerpt, !line.cutAfter());
    }
    const std::vector<DecodedCharacter> characters =
        decodeCharacters(line.excerpt, encoding, line.start + line.excerptStart);
    // Trailing spaces by the characters decoded: a byte 20 may be half of a
    // UTF-16 unit.
    std::size_t trailing = characters.size();
    // Where the excerpt is cut short its last space is not known to end the line, so trailing
    // stays at the size and no space is escaped.
    if (!line.cutAfter()) {
        // Walks back over spaces and hidden characters until another character stops it. For "a",
        // space, space it ends at 1, so both spaces are escaped; a hidden character among them
        // does not end the run.
        for (std::size_t k = characters.size(); k > 0; --k) {
            const DecodedCharacter& c = characters[k - 1];
            if (c.utf8 == " ") {
                trailing = k - 1;
            } else if (!c.hidden) {
                break;
            }
        }
    }
    const bool utf16 = isUtf16(encoding);
    std::vector<VisiblePiece> pieces;
    for (std::size_t k = 0; k < characters.size(); ++k) {
        const DecodedCharacter& c = characters[k];
        if (c.hidden) {
            continue;
        }
        if (k >= trailing) {
            pieces.push_back({"\\x20", true, c.offset, c.length});
        } else if (c.utf8.empty()) {
            // Half a UTF-16 unit where the excerpt is cut: the cut's mark
            // stands for it.
            if (utf16 && ((line.cutBefore() && c.offset == 0) ||
                          (line.cutAfter() && c.offset + 1 == line.excerpt.size()))) {
                continue;
            }
            pieces.push_back({byteEscape(static_cast<unsigned char>(line.excerpt[c.offset])), true,
                              c.offset, 1});
        } else {
            // The pieces' offsets count within this one character's UTF-8. They are replaced by
            // the character's place and length in the excerpt, which lineRow needs to compare with
            // the changed range in the file's own bytes.
            for (VisiblePiece p : visiblePieces(c.utf8, false)) {
                p.offset = c.offset;
                p.length = c.length;
                pieces.push_back(std::move(p));
            }
        }
    }
    return pieces;
}

// Builds the text from left to right: the cut's mark, the pieces, the cut's notice, the line end.
// otherEnd is the target's line end for a line shown once for both files; without it no difference
// in line ends is told.
DifferenceRow lineRow(DifferenceRow::Kind kind, const ShownLine& line,
                      const std::optional<ByteRange>& changed, const std::string& encoding,
                      std::optional<LineEnd> otherEnd = std::nullopt) {
    DifferenceRow row;
    row.kind = kind;
    // length is that of the whole line, shownBytes that of the excerpt alone; they part when the
    // line is cut.
    row.length = line.length;
    row.shownFrom = line.excerptStart;
    row.shownBytes = line.excerpt.size();
    row.start = line.start;
    // Takes the span's start from the text's size before appending, so all text must be added
    // through here or recorded by hand in the same order. A null spans means plain text.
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
    for (const VisiblePiece& piece : linePieces(line, encoding)) {
        // Changed ranges count bytes from the line's start, pieces from the excerpt's. In an
        // excerpt starting at byte 100, the piece at offset 4 is byte 104.
        const std::uint64_t at = line.excerptStart + piece.offset;
        const int start = static_cast<int>(row.text.size());
        QString text = fromUtf8(piece.text);
        bool escape = piece.escape;
        if (escape && piece.text == "\\\\") {
            // Escapes are drawn apart from the text (their colour and a box),
            // so a real backslash needs none: it is drawn once, as it is.
            text = QStringLiteral("\\");
            escape = false;
        }
        if (!escape) {
            // An empty text gives 0 here, which is no mark. At the start of the row or after an
            // escape a combining mark would be drawn onto something that is not its letter, so it
            // is escaped instead.
            const char32_t cp = text.toUcs4().value(0);
            if (isMark(cp) && !afterLetter) {
                text = markEscape(cp);
                escape = true;
            }
        }
        add(text, escape ? &row.escapes : nullptr);
        afterLetter = !escape;
        if (changed) {
            // An empty range is a place where the other line has more: at the start of a piece it
            // gives a mark of length 0. Otherwise a piece is marked whole as soon as one of its
            // bytes is in the half-open range: with 4 to 6 changed, a piece of two bytes at 3 is
            // marked, one at 6 is not.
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
    // A line cut after its excerpt shows no line end, as the end does not follow the text shown.
    if (!line.cutAfter()) {
        // Where the other line goes on after this one ends, its end is marked.
        if (changed && changed->start >= line.length) {
            // Pushed before the line end is added, while the text's size is still the place where
            // it will begin. In a line of 5 bytes with a change starting at 5, no piece reaches
            // the change, and this mark is the one that shows it.
            row.marks.push_back({static_cast<int>(row.text.size()),
                                 static_cast<int>(lineEndMark(line.end).size())});
        }
        add(lineEndMark(line.end), &row.lineEnds);
        if (otherEnd && *otherEnd != line.end) {
            add(QStringLiteral(" (target: %1)").arg(lineEndMark(*otherEnd)), &row.lineEnds);
        }
    }
    // Comes last, because grapheme boundaries can be found only once the text around each mark is
    // complete.
    wholeGraphemes(row);
    return row;
}

// What an escape's text stands for: the character, or U+FFFD for a byte that
// is no text; none for the marks of a cut.
QString escapedCharacter(const QString& escape) {
    if (escape == QStringLiteral("\\t")) {
        return QStringLiteral("\t");
    }
    if (escape == QStringLiteral("\\n")) {
        return QStringLiteral("\n");
    }
    if (escape == QStringLiteral("\\r")) {
        return QStringLiteral("\r");
    }
    bool ok = false;
    if (escape.startsWith(QStringLiteral("\\x"))) {
        const uint byte = escape.mid(2).toUInt(&ok, 16);
        if (ok) {
            // Only a byte below 0x80 is a character by itself: \x20 gives a space, \xE9 gives
            // U+FFFD.
            return byte < 0x80 ? QString(QChar(static_cast<char16_t>(byte)))
                               : QString(QChar(0xFFFD));
        }
    }
    if (escape.startsWith(QStringLiteral("\\u"))) {
        const uint cp = escape.mid(2).toUInt(&ok, 16);
        if (ok) {
            const char32_t one[] = {static_cast<char32_t>(cp)};
            return QString::fromUcs4(one, 1);
        }
    }
    return {};
}

// An escape in words, for a screen reader.
QString escapeInWords(const QString& escape) {
    if (escape == QStringLiteral("\u2026")) {
        return QObject::tr("[cut]");
    }
    if (escape == QStringLiteral("\\t")) {
        return QObject::tr("[tab]");
    }
    if (escape == QStringLiteral("\\n")) {
        return QObject::tr("[line feed]");
    }
    if (escape == QStringLiteral("\\r")) {
        return QObject::tr("[carriage return]");
    }
    // Tested before the general \x case, which would otherwise read a trailing space out as a
    // byte.
    if (escape == QStringLiteral("\\x20")) {
        return QObject::tr("[space]");
    }
    if (escape.startsWith(QStringLiteral("\\x"))) {
        return QObject::tr("[byte %1]").arg(escape.mid(2));
    }
    if (escape.startsWith(QStringLiteral("\\u"))) {
        return QObject::tr("[U+%1]").arg(escape.mid(2));
    }
    // Whatever is not known here, such as the notice of a cut line, is words already and stays as
    // it is.
    return escape;
}

// The text of row with each span of spans replaced by what replace makes of
// it, and the characters of the spans in skip left out.
QString withSpansReplaced(const DifferenceRow& row,
                          const std::function<QString(const QString&)>& replace, bool lineEnds) {
    // Escapes and line ends are kept in separate lists but alternate in the text, so they are
    // merged and sorted by start before the text is copied from left to right. The spans must not
    // overlap, or characters would be copied twice. replace sees escapes only; lineEnds says
    // whether line ends are kept unchanged or dropped.
    std::vector<std::pair<RowSpan, bool>> spans; // and whether it is a line end
    for (const RowSpan& e : row.escapes) {
        spans.emplace_back(e, false);
    }
    for (const RowSpan& e : row.lineEnds) {
        spans.emplace_back(e, true);
    }
    std::sort(spans.begin(), spans.end(),
              [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    QString out;
    int at = 0;
    for (const auto& [span, lineEnd] : spans) {
        out += row.text.mid(at, span.start - at);
        const QString piece = row.text.mid(span.start, span.length);
        if (!lineEnd) {
            out += replace(piece);
        } else if (lineEnds) {
            out += piece;
        }
        at = span.start + span.length;
    }
    out += row.text.mid(at);
    return out;
}

// The bytes of a changed range of a line, as far as its excerpt holds them,
// in words: the characters in encoding that hold them.
QString changedInWords(const ShownLine& line, const ByteRange& changed,
                       const std::string& encoding) {
    // Limits the range to the bytes at hand. With an excerpt of bytes 100 to 150 and a change from
    // 90 to 120, the words cover 100 to 120; a change wholly outside gives an empty range and no
    // words.
    const std::uint64_t from =
        std::clamp(changed.start, line.excerptStart, line.excerptStart + line.excerpt.size());
    const std::uint64_t to = std::clamp(changed.end, from, line.excerptStart + line.excerpt.size());
    // A row used only for its text and escapes, so that withSpansReplaced can put the escapes into
    // words.
    DifferenceRow piece;
    const auto add = [&piece](const VisiblePiece& p) {
        const QString text = fromUtf8(p.text);
        if (p.escape && p.text != "\\\\") {
            piece.escapes.push_back(
                {static_cast<int>(piece.text.size()), static_cast<int>(text.size())});
            piece.text += text;
        } else {
            piece.text += p.escape ? QStringLiteral("\\") : text;
        }
    };
    if (isUtf8(encoding)) {
        const std::string_view bytes =
            std::string_view(line.excerpt)
                .substr(static_cast<std::size_t>(from - line.excerptStart),
                        static_cast<std::size_t>(to - from));
        for (const VisiblePiece& p : visiblePieces(bytes, false)) {
            add(p);
        }
    } else {
        for (const DecodedCharacter& c :
             decodeCharacters(line.excerpt, encoding, line.start + line.excerptStart)) {
            const std::uint64_t at = line.excerptStart + c.offset;
            // A character is taken whole if any byte of it lies in the range. The whole excerpt is
            // decoded first, since decoding from the middle could start inside a character.
            if (c.hidden || at + c.length <= from || at >= to) {
                continue;
            }
            if (c.utf8.empty()) {
                add({byteEscape(static_cast<unsigned char>(line.excerpt[c.offset])), true, c.offset,
                     1});
            } else {
                for (const VisiblePiece& p : visiblePieces(c.utf8, false)) {
                    add(p);
                }
            }
        }
    }
    return withSpansReplaced(piece, escapeInWords, false).trimmed();
}

// A changed pair in words: "line 120 changed: OK becomes FAIL".
QString changeInWords(std::int64_t number, const HunkLine& from, const HunkLine& to,
                      const RowEncodings& encodings) {
    // Reads both changed ranges without a check, so the caller must make sure that both are set,
    // as RowBuilder::hunk does.
    const QString was = changedInWords(from.line, *from.changed, encodings.source);
    const QString now = changedInWords(to.line, *to.changed, encodings.target);
    const QString line = fromUtf8(groupedNumber(static_cast<std::uint64_t>(number)));
    if (was.isEmpty() && now.isEmpty()) {
        return QObject::tr("line %1 changed in its line end").arg(line);
    }
    if (was.isEmpty()) {
        return QObject::tr("line %1 changed: %2 added").arg(line, now);
    }
    if (now.isEmpty()) {
        return QObject::tr("line %1 changed: %2 removed").arg(line, was);
    }
    return QObject::tr("line %1 changed: %2 becomes %3").arg(line, was, now);
}

DifferenceRow noteRow(DifferenceRow::Kind kind, const QString& text, int difference) {
    DifferenceRow row;
    row.kind = kind;
    row.text = text;
    row.difference = difference;
    return row;
}

// Appends the rows of one hunk after another to out_. hunk must be called in the order of the
// files and end after the last one, because shownUpTo_ moves forward only. It keeps references to
// the rows and the encodings, which must outlive it.
class RowBuilder {
public:
    // shownBefore is the last source line that counts as shown already: lines up to it get no
    // context row and are not counted in a gap.
    RowBuilder(DifferenceRows& out, const RowEncodings& encodings, std::int64_t shownBefore)
        : out_(out), encodings_(encodings), shownUpTo_(shownBefore) {}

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
        // Points past the gap and the context to the first row of the change itself, one entry for
        // each hunk.
        out_.firstRows.push_back(static_cast<int>(out_.rows.size()));
        std::vector<QString> codePoints;
        for (std::size_t i = 0; i < h.source.size(); ++i) {
            const HunkLine& l = h.source[i];
            // A removed line has no target number, so 0 is given, which the gutters draw as blank.
            push(lineRow(DifferenceRow::Kind::Removed, l.line, l.changed, encodings_.source),
                 ++source, 0, index);
            // Code points tell look-alikes apart in the bytes of UTF-8.
            if (l.changed && i < h.target.size() && isUtf8(encodings_.source) &&
                isUtf8(encodings_.target)) {
                if (const auto points =
                        differingCodePoints(l.line, h.target[i].line, l.changed->start)) {
                    // Held back until the added lines are in: a note pushed here would part the
                    // removed rows, and firstRemoved below is counted back from firstAdded.
                    codePoints.push_back(
                        QObject::tr("line %1: %2 against %3")
                            .arg(fromUtf8(groupedNumber(static_cast<std::uint64_t>(source))))
                            .arg(fromUtf8(points->source))
                            .arg(fromUtf8(points->target)));
                }
            }
        }
        const std::size_t firstAdded = out_.rows.size();
        for (const HunkLine& l : h.target) {
            push(lineRow(DifferenceRow::Kind::Added, l.line, l.changed, encodings_.target), 0,
                 ++target, index);
        }
        // Facing changed lines say their change, each by its own number.
        const std::size_t firstRemoved = firstAdded - h.source.size();
        // The first removed line faces the first added one, and so on; lines beyond the shorter
        // side face none and get no change text.
        for (std::size_t i = 0; i < h.source.size() && i < h.target.size(); ++i) {
            const HunkLine& removed = h.source[i];
            const HunkLine& added = h.target[i];
            if (removed.changed && added.changed) {
                // These references hold only while nothing is pushed to out_.rows, as a growing
                // vector moves its rows.
                DifferenceRow& was = out_.rows[firstRemoved + i];
                DifferenceRow& now = out_.rows[firstAdded + i];
                was.change = changeInWords(was.sourceNumber, removed, added, encodings_);
                now.change = changeInWords(now.targetNumber, removed, added, encodings_);
            }
        }
        // The hunk may keep fewer lines than it counts. With 5000 lines removed and 200 kept, the
        // loop stops 200 lines in; taking the numbers from the counts puts the context after it at
        // its true lines.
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
        // Set after the context, so that the next hunk neither repeats these lines nor counts them
        // in its gap.
        shownUpTo_ = source;
    }

    // The lines the same after the last difference, up to the files' end.
    void end(std::int64_t sourceLines) { gapTo(sourceLines, -1); }

private:
    // The text comes from the source's line in the source's encoding; of the target only its
    // number and line end are told.
    void same(const ContextLine& c, std::int64_t source, std::int64_t target, int index) {
        push(lineRow(DifferenceRow::Kind::Same, c.line, std::nullopt, encodings_.source,
                     c.targetEnd),
             source, target, index);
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

    // The one way into out_.rows. It sets the numbers and the difference over whatever the row
    // held, and keeps numberWidth and longest up to date; a row added past it could be wider than
    // the list expects.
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
    const RowEncodings& encodings_;
    std::int64_t shownUpTo_;
};

} // namespace

DifferenceRows differenceRows(const WholeDifference& whole, std::int64_t shownBefore,
                              const RowEncodings& encodings) {
    DifferenceRows out;
    RowBuilder build(out, encodings, shownBefore);
    // The hunk's index ties the lists together: places and firstRows have their entry for it at i,
    // and its rows carry i as their difference.
    for (std::size_t i = 0; i < whole.hunks.size(); ++i) {
        const Hunk& h = whole.hunks[i];
        build.hunk(h, static_cast<int>(i));
        out.places.push_back({h.sourceBefore, h.sourceCount, h.targetBefore, h.targetCount});
        out.sourceLines = std::max(out.sourceLines, h.sourceBefore + h.sourceCount);
        out.targetLines = std::max(out.targetLines, h.targetBefore + h.targetCount);
    }
    // Takes the larger figure, so the line counts never end before the last hunk does, even if the
    // totals of whole are lower.
    out.sourceLines = std::max(out.sourceLines, whole.sourceLines);
    out.targetLines = std::max(out.targetLines, whole.targetLines);
    // Lines after the last hunk can be called the same only when no more hunks are to come;
    // otherwise the list ends with what is known.
    if (!whole.hunks.empty() && whole.verdict == PairVerdict::Different && !whole.moreHunks) {
        build.end(whole.sourceLines);
    }
    return out;
}

QString sideGutter(const DifferenceRow& row, int numberWidth, bool source) {
    const std::int64_t n = source ? row.sourceNumber : row.targetNumber;
    QChar mark = QLatin1Char(' ');
    if (source && row.kind == DifferenceRow::Kind::Removed) {
        mark = QLatin1Char('-');
    } else if (!source && row.kind == DifferenceRow::Kind::Added) {
        mark = QLatin1Char('+');
    }
    // The number is right-aligned in numberWidth: 12 in a width of 4 with a removed line gives "
    // 12 - ". A number of 0 leaves the column blank but just as wide, so the halves stay aligned.
    return QStringLiteral("%1 %2 ")
        .arg(n > 0 ? QString::number(n) : QString(), numberWidth)
        .arg(mark);
}

QString rowToolTip(const DifferenceRow& row) {
    if (!row.isLine()) {
        return {};
    }
    const auto n = [](std::uint64_t v) { return fromUtf8(groupedNumber(v)); };
    QString side;
    switch (row.kind) {
    case DifferenceRow::Kind::Removed:
        side = QObject::tr("Source line %1").arg(n(static_cast<std::uint64_t>(row.sourceNumber)));
        break;
    case DifferenceRow::Kind::Added:
        side = QObject::tr("Target line %1").arg(n(static_cast<std::uint64_t>(row.targetNumber)));
        break;
    default:
        side = QObject::tr("Line %1").arg(n(static_cast<std::uint64_t>(row.sourceNumber)));
        break;
    }
    // Counted in code points of the real text, where a tab is one character although the row shows
    // it as two.
    const QString own = rowOwnText(row);
    QString words =
        QObject::tr("%1: %2 characters, %3 bytes")
            .arg(side, n(static_cast<std::uint64_t>(own.toUcs4().size())), n(row.length));
    QString more;
    if (row.isCut()) {
        // Bytes are told from 1: a part starting at offset 1000 with 500 bytes reads as bytes 1001
        // to 1500.
        words =
            QObject::tr("%1: %2 bytes; bytes %3 to %4 of it read and shown")
                .arg(side, n(row.length), n(row.shownFrom + 1), n(row.shownFrom + row.shownBytes));
        more = QStringLiteral("<p>") +
               QObject::tr("Show Whole Line, in the list's menu, reads all of it").toHtmlEscaped() +
               QStringLiteral("</p>");
    }
    // The line in lines of a readable width, as the list shows it.
    constexpr int kTipColumns = 100;
    QString text = rowShownText(row);
    QStringList lines;
    // Cut into columns before escaping, so that an HTML entity is never split by a line break.
    for (qsizetype at = 0; at < text.size(); at += kTipColumns) {
        lines << text.mid(at, kTipColumns).toHtmlEscaped();
    }
    return QStringLiteral("<p>") + words.toHtmlEscaped() +
           QStringLiteral("</p><pre style='white-space:pre'>") +
           lines.join(QStringLiteral("<br>")) + QStringLiteral("</pre>") + more;
}

DifferenceRow lineAsRow(const ShownLine& line, const std::string& encoding) {
    return lineRow(DifferenceRow::Kind::Same, line, std::nullopt, encoding);
}

// Escapes stay as they are drawn, and only the line ends are left out.
QString rowShownText(const DifferenceRow& row) {
    return withSpansReplaced(
        row, [](const QString& e) { return e; }, false);
}

QString rowOwnText(const DifferenceRow& row) {
    // Turns escapes back into their characters and drops the marks of a cut, so copied text holds
    // a real tab rather than \t. A byte that is no text comes out as U+FFFD, so this is not the
    // line byte for byte.
    return withSpansReplaced(row, escapedCharacter, false);
}

QString rowSpokenText(const DifferenceRow& row) {
    // Line ends are left out first, then only those worth hearing are added back: a missing one,
    // and one that differs in the target.
    QString text = withSpansReplaced(row, escapeInWords, false);
    for (const RowSpan& e : row.lineEnds) {
        const QString end = row.text.mid(e.start, e.length);
        if (end == lineEndMark(LineEnd::None)) {
            // The mark for a missing line end is words already, so it is spoken as it stands.
            text += QLatin1Char(' ') + end;
        } else if (end.startsWith(QStringLiteral(" ("))) {
            // Recognised by the " (" with which lineRow begins the note on the target's line end;
            // the two must change together.
            text += QObject::tr(" [the target's line end differs]");
        }
    }
    const auto n = [](std::int64_t v) {
        return fromUtf8(groupedNumber(static_cast<std::uint64_t>(v)));
    };
    switch (row.kind) {
    case DifferenceRow::Kind::Same:
        return (row.sourceNumber == row.targetNumber
                    ? QObject::tr("line %1").arg(n(row.sourceNumber))
                    : QObject::tr("line %1, target line %2")
                          .arg(n(row.sourceNumber), n(row.targetNumber))) +
               QStringLiteral(": ") + text;
    case DifferenceRow::Kind::Removed:
        return QObject::tr("source line %1").arg(n(row.sourceNumber)) + QStringLiteral(": ") + text;
    case DifferenceRow::Kind::Added:
        return QObject::tr("target line %1").arg(n(row.targetNumber)) + QStringLiteral(": ") + text;
    default:
        // Gaps and notes have no line number to speak, and the dots around a gap's text are for
        // the eye only.
        return QString(text).remove(QChar(0x22EF)).trimmed();
    }
}

QString copiedLines(const DifferenceRows& all, const std::vector<int>& rows, bool withNumbers,
                    const QString& lineEnd) {
    QString out;
    for (const int r : rows) {
        const DifferenceRow& row = all.rows[static_cast<std::size_t>(r)];
        // Gaps and notes in the selection are not text of either file, so they are passed over.
        // The others come out in the order of rows, whose entries must be valid indexes into
        // all.rows.
        if (!row.isLine()) {
            continue;
        }
        if (withNumbers) {
            // The drawn divider between the numbers and the sign is replaced by one space, leaving
            // plain columns in the copied text.
            out += rowGutter(row, all.numberWidth)
                       .replace(QStringLiteral(" \u2502 "), QStringLiteral(" "));
        }
        // The row's own line end is not used: every copied line, the last one too, gets lineEnd.
        out += rowOwnText(row) + lineEnd;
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
