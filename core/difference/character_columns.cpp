/*
 * Turns byte offsets into positions that a reader can follow: character columns and code points.
 * Nearly all of it goes through decodeAt, which takes one valid UTF-8 sequence or one stray byte
 * at a time, so counts, columns and code point texts agree on what one character is.
 * characterColumn answers from the excerpt when that holds the line's start; otherwise it reads
 * the source again to count the characters before the excerpt. differingCodePoints works on the
 * two excerpts alone, widening the differing bytes to whole letters before it spells them out.
 * Nothing is kept between calls.
 */
#include "core/difference/character_columns.h"

#include "core/files/file_services.h"
#include "core/files/shown_name.h"
#include "core/scan/line_reader.h"

#include <algorithm>
#include <array>
#include <vector>

namespace twinlook {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point at bytes[i] and its length; a length of 1 and no code point
// for a byte that starts no valid sequence.
std::pair<std::optional<char32_t>, std::size_t> decodeAt(std::string_view bytes, std::size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
        return {byte, 1};
    }
    char32_t cp = 0;
    const std::size_t length = utf8Sequence(bytes.substr(i), cp);
    // The length of 1 given for a byte that cannot be decoded lets loops that step by it move on
    // and end.
    if (length == 0) {
        return {std::nullopt, 1};
    }
    return {cp, length};
}

// The start of the character that holds bytes[i].
std::size_t characterStart(std::string_view bytes, std::size_t i) {
    // A UTF-8 sequence has at most four bytes, so a lead byte lies at most three back. bytes[i]
    // must exist. In C3 A9 with i at A9, the step back finds C3 with length 2 > 1 and gives i - 1;
    // in 61 A9 the length 1 does not reach i, so A9 stands alone.
    for (std::size_t back = 0; back <= 3 && back <= i; ++back) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i - back]))) {
            const auto [cp, length] = decodeAt(bytes, i - back);
            return cp && length > back ? i - back : i;
        }
    }
    return i;
}

bool combiningAt(std::string_view bytes, std::size_t i) {
    // A stray byte has no code point and so does not count as a mark.
    const auto [cp, length] = decodeAt(bytes, i);
    return cp && isCombiningMark(*cp);
}

// Bytes [begin, end) of one line, widened to whole characters and to the
// letter that carries a mark at begin and the marks that follow end.
std::pair<std::size_t, std::size_t> widened(std::string_view bytes, std::size_t begin,
                                            std::size_t end) {
    // begin may equal the size when one line ends where the other goes on; then there is no
    // character to look at and begin stays.
    if (begin < bytes.size()) {
        begin = characterStart(bytes, begin);
    }
    // Steps back over a run of marks to the letter below them: for "e" followed by CC 81 and begin
    // at 1, the mark's start is 1 and the letter's is 0.
    while (begin > 0 && begin < bytes.size() && combiningAt(bytes, begin)) {
        begin = characterStart(bytes, begin - 1);
    }
    end = std::max(end, begin);
    // Finishes a character that end cuts in two. A stray continuation byte is its own start, so
    // the loop stops there and does not swallow it.
    while (end < bytes.size() && isContinuation(static_cast<unsigned char>(bytes[end])) &&
           characterStart(bytes, end) < end) {
        ++end;
    }
    while (end < bytes.size() && combiningAt(bytes, end)) {
        end += decodeAt(bytes, end).second;
    }
    return {begin, end};
}

// Limit for the text of one side; what lies beyond it becomes "...".
constexpr std::size_t kMaxCodePoints = 8;

// Pass more as true when the bytes run on past what the excerpt holds. It is also set here when a
// ninth character exists; exactly eight are listed without dots.
std::string codePointsOf(std::string_view bytes, bool more) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++count) {
        if (count == kMaxCodePoints) {
            more = true;
            break;
        }
        if (!text.empty()) {
            text += ' ';
        }
        const auto [cp, length] = decodeAt(bytes, i);
        if (cp) {
            text += "U+";
            // Four digits up to U+FFFF, six above: E9 gives "U+00E9", 1F600 gives "U+01F600". The
            // shift starts at the highest digit, 12 or 20 bits up.
            const int digits = *cp > 0xFFFF ? 6 : 4;
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
                text += kHex[(*cp >> shift) & 0xF];
            }
        } else {
            text += byteEscape(static_cast<unsigned char>(bytes[i]));
        }
        i += length;
    }
    if (more) {
        text += text.empty() ? "..." : " ...";
    }
    // Empty text here means no bytes and nothing cut off, since a set more has already put "..."
    // into it.
    return text.empty() ? "nothing" : text;
}

// True for no bytes at all, so an ASCII letter facing nothing counts as ASCII on both sides.
bool allAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::uint64_t characterCount(std::string_view bytes) {
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++count) {
        i += decodeAt(bytes, i).second;
    }
    return count;
}

std::optional<std::uint64_t> characterCount(const InputFile& file, std::uint64_t offset,
                                            std::uint64_t length) {
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    // Room for a full block behind up to three bytes carried over from the block before.
    std::vector<char> block(kBlock + 3);
    std::uint64_t count = 0;
    std::size_t carried = 0; // the start of a sequence cut by the block's end
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kBlock));
        const std::ptrdiff_t n = file.readFullAt(offset, block.data() + carried, want);
        if (n != static_cast<std::ptrdiff_t>(want)) {
            return std::nullopt;
        }
        offset += want;
        length -= want;
        const std::string_view bytes(block.data(), carried + want);
        std::size_t i = 0;
        while (i < bytes.size()) {
            // A lead byte near the end may be finished by the next block.
            if (length > 0 && bytes.size() - i < 4 && !decodeAt(bytes, i).first &&
                static_cast<unsigned char>(bytes[i]) >= 0xC2) {
                // The unfinished sequence goes to the front of the buffer and the next read lands
                // right behind it. With one byte E2 left over, the next view has 65,537 bytes and
                // starts with E2. In the last block length is 0, so this break is not taken and
                // the bytes of a sequence cut there count one each.
                break;
            }
            i += decodeAt(bytes, i).second;
            ++count;
        }
        carried = bytes.size() - i;
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(), block.begin());
    }
    return count + carried; // bytes left at the end each count as one
}

std::uint64_t columnOfByte(std::string_view bytes, std::size_t offset) {
    // Past the end each byte counts as a column: for the two bytes of "é", offset 2 gives 1 + 1 +
    // 0 = 2, the place just behind the character.
    if (offset >= bytes.size()) {
        return characterCount(bytes) + 1 + (offset - bytes.size());
    }
    return characterCount(bytes.substr(0, characterStart(bytes, offset))) + 1;
}

std::optional<std::uint64_t> characterColumn(const ComparedPair& pair, const Difference& d,
                                             RunControl* control) {
    if (!d.offset || !d.source) {
        return std::nullopt;
    }
    const ShownLine& line = *d.source;
    // Where the source line is the beginning of the target line, the offset is the source's
    // length; the minimum also holds it inside the line should it be larger.
    const std::uint64_t offset = std::min(*d.offset, line.length);
    if (offset < line.excerptStart) {
        return std::nullopt;
    }
    // The excerpt starts at a character's start: its characters before the
    // one that holds offset are all the line's characters after the cut.
    const std::uint64_t inExcerpt =
        columnOfByte(line.excerpt, static_cast<std::size_t>(offset - line.excerptStart)) - 1;
    if (!line.cutBefore()) {
        return inExcerpt + 1;
    }
    // The run's starting point serves only while its finding still stands, no line is open there
    // and it lies before the finding's line. Otherwise the lines are counted from the file's
    // start.
    const bool fromRun = !d.changed() && !pair.start.lineOpen && pair.start.lines < d.found.lineNo;
    InputFile source(pair.workDir + pair.name);
    LineReader reader(source, kDefaultBlockSize, control, fromRun ? pair.start.sourceOffset : 0);
    for (std::int64_t n = fromRun ? pair.start.lines + 1 : 1; n < d.found.lineNo; ++n) {
        if (reader.atEnd()) {
            return std::nullopt;
        }
        reader.readLine();
    }
    if (reader.failed() || reader.stopped()) {
        return std::nullopt;
    }
    // Counts from the line's start, where the reader now stands, to the cut. With 200 characters
    // before the cut and 40 more in the excerpt before the difference, the column is 241.
    const std::optional<std::uint64_t> before =
        characterCount(source, reader.offset(), line.excerptStart);
    return before ? std::optional<std::uint64_t>(*before + inExcerpt + 1) : std::nullopt;
}

bool isCombiningMark(char32_t cp) {
    struct Range {
        char32_t first, last;
    };
    // Combining diacritics, and the marks of Hebrew, Arabic, the Indic scripts,
    // Thai, Japanese kana and the combining half marks.
    static constexpr std::array<Range, 24> kMarks = {{
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
        {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
        {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903},
        {0x093A, 0x094F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},
        {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE20, 0xFE2F},
    }};
    // Both ends of a range belong to it.
    return std::any_of(kMarks.begin(), kMarks.end(),
                       [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

std::string columnInWords(std::optional<std::uint64_t> column, std::uint64_t byte) {
    if (!column) {
        return "byte " + groupedNumber(byte);
    }
    std::string words = "column " + groupedNumber(*column);
    // The two numbers are equal when the characters before are one byte each and the byte is its
    // character's first.
    if (*column != byte) {
        words += ", byte " + groupedNumber(byte);
    }
    return words;
}

std::string findingInWords(const Difference& d, std::optional<std::uint64_t> column) {
    // A longer side can carry an offset too, when the last common lines differ; its words still
    // come from the other overload.
    if (d.found.verdict != PairVerdict::Different || !d.offset) {
        return findingInWords(d);
    }
    return "Line " + groupedNumber(static_cast<std::uint64_t>(d.found.lineNo)) + " differs at " +
           columnInWords(column, *d.offset + 1);
}

std::optional<DifferingCodePoints>
differingCodePoints(const ShownLine& source, const ShownLine& target, std::uint64_t offset) {
    const std::string_view s = source.excerpt;
    const std::string_view t = target.excerpt;
    // Turns an offset in the line into an index in its excerpt, held within the excerpt: with
    // excerptStart 100, offset 130 gives 30, and offset 90 gives 0.
    const auto local = [offset](const ShownLine& line) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(
            offset - std::min(offset, line.excerptStart), line.excerpt.size()));
    };
    const std::size_t sb = local(source);
    const std::size_t tb = local(target);
    // Where the two agree again up to their ends; only known when both
    // excerpts reach their ends.
    std::size_t common = 0;
    if (!source.cutAfter() && !target.cutAfter()) {
        // The common end may not reach back past the offset, or repeated letters would be counted
        // twice: for "aa" against "aaa" with offset 2, it stays 0 and the extra "a" remains the
        // difference.
        while (common < s.size() - sb && common < t.size() - tb &&
               s[s.size() - 1 - common] == t[t.size() - 1 - common]) {
            ++common;
        }
    }
    auto [sFrom, sTo] = widened(s, sb, s.size() - common);
    auto [tFrom, tTo] = widened(t, tb, t.size() - common);
    // The bytes before offset are the same on both sides: a letter that one
    // side's mark sits on is the other side's too.
    const std::size_t back = std::min(std::max(sb - sFrom, tb - tFrom), std::min(sb, tb));
    sFrom = sb - back;
    tFrom = tb - back;
    const std::string_view sBytes = s.substr(sFrom, sTo - sFrom);
    const std::string_view tBytes = t.substr(tFrom, tTo - tFrom);
    if (allAscii(sBytes) && allAscii(tBytes)) {
        return std::nullopt;
    }
    // The dots are asked for only when the range reaches the end of an excerpt whose line goes on.
    return DifferingCodePoints{codePointsOf(sBytes, sTo == s.size() && source.cutAfter()),
                               codePointsOf(tBytes, tTo == t.size() && target.cutAfter())};
}

} // namespace twinlook
