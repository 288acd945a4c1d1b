/*
 * Finds again the place where two files part, and puts it into words. findDifference opens both
 * files, steps back from the given starting point for lines of context, and reads forward to the
 * first finding, either byte for byte or under compiled rules. The scans keep only the places of
 * lines; the excerpts are read from the still open files once the verdict is known. The result
 * holds the run's verdict beside the new one, so that a change since the run can be told. The text
 * functions at the end work on that result or on excerpt bytes and read no file.
 */
#include "core/difference/difference.h"

#include "core/files/file_services.h"
#include "core/files/shown_name.h"
#include "core/scan/rules_compare.h"
#include "core/scan/run_control.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace twinlook {

namespace {

// The length of the UTF-8 sequence that lead starts; 1 for a byte that starts
// none.
std::size_t sequenceLength(unsigned char lead) {
    // Judged by the lead alone; the bytes after it are not looked at. C0 and C1 could start only
    // overlong forms, and F5 and up would lie past U+10FFFF, so they count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The start of the character that the byte at i belongs to: i, or the lead
// byte up to three bytes before it whose sequence reaches i.
std::size_t characterStart(std::string_view bytes, std::size_t i) {
    if (!isContinuation(static_cast<unsigned char>(bytes[i]))) {
        return i;
    }
    for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
        const auto lead = static_cast<unsigned char>(bytes[i - back]);
        if (!isContinuation(lead)) {
            // The lead must reach i: in E2 82 AC with i at AC, E2 is two back and has length 3, so
            // its place is the answer. After an ASCII letter the continuation byte stands alone.
            return sequenceLength(lead) > back ? i - back : i;
        }
    }
    return i;
}

} // namespace

ShownLine excerptOf(const InputFile& file, const LineSpan& span, std::int64_t number,
                    std::uint64_t at, std::uint64_t before, std::uint64_t after) {
    ShownLine shown{number, span.length, 0, {}, span.end, span.start};
    // The window reaches from before bytes ahead of at to after bytes behind it, clipped to the
    // line. With at 200, 60 on each side and a line of 300 bytes, it is 140 to 260, and 137 to 263
    // are read.
    at = std::min(at, span.length);
    std::uint64_t from = at > before ? at - before : 0;
    std::uint64_t to = std::min(span.length, at + after);
    // Three bytes more on each side, to finish the characters cut at the edges.
    const std::uint64_t readFrom = from > 3 ? from - 3 : 0;
    const std::uint64_t readTo = std::min(span.length, to + 3);
    std::string bytes(static_cast<std::size_t>(readTo - readFrom), '\0');
    const std::ptrdiff_t n = file.readFullAt(span.start + readFrom, bytes.data(), bytes.size());
    // A failed or short read is not reported: the excerpt holds what was read, possibly nothing.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    // Turns a place in the line into an index in the bytes read, no further than their end, so a
    // short read cannot lead outside the buffer.
    const auto local = [&](std::uint64_t x) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(x - readFrom, bytes.size()));
    };
    std::size_t begin = local(from);
    std::size_t end = local(to);
    // Moving begin back keeps it at or before end, which the length taken below relies on.
    if (begin < bytes.size()) {
        begin = characterStart(bytes, begin);
    }
    // Extends end when it cuts a character: with E2 82 inside and AC outside, the character starts
    // at E2 and its three bytes end one past end. It is left cut if the missing byte was not read.
    if (end > begin && end < bytes.size()) {
        const std::size_t last = characterStart(bytes, end - 1);
        const std::size_t whole = last + sequenceLength(static_cast<unsigned char>(bytes[last]));
        if (whole > end && whole <= bytes.size()) {
            end = whole;
        }
    }
    shown.excerptStart = readFrom + begin;
    shown.excerpt = bytes.substr(begin, end - begin);
    return shown;
}

namespace {

// The lines before the finding, as the reading goes: the last two pairs.
class ContextRing {
public:
    void push(const LinePair& pair) {
        pairs_[next_ % pairs_.size()] = pair;
        ++next_;
    }
    // Oldest first.
    std::vector<LinePair> lines() const {
        std::vector<LinePair> out;
        // next_ counts all pushes, not the slots in use. After five pushes the loop runs over 3
        // and 4, which are slots 1 and 0, the older pair first.
        const std::size_t count = std::min(next_, pairs_.size());
        for (std::size_t i = next_ - count; i < next_; ++i) {
            out.push_back(pairs_[i % pairs_.size()]);
        }
        return out;
    }

private:
    // contextStart steps back the same number of lines; change the two together.
    std::array<LinePair, 2> pairs_{};
    std::size_t next_ = 0;
};

// What the reading found, before the excerpts are read.
// What ended the reading of both sides, as the finding at lineNo (the
// system's error code in error where a side failed); false when neither side
// stopped or failed.
bool readTrouble(const LineReader& s, const LineReader& t, std::int64_t lineNo, PairResult& found,
                 int& error) {
    // A stop wins over a failure, and a failing source over a failing target. On a stop, error
    // keeps its value.
    if (s.stopped() || t.stopped()) {
        found = {PairVerdict::Stopped, lineNo};
    } else if (s.failed()) {
        found = {PairVerdict::CannotReadSource, lineNo};
        error = s.error();
    } else if (t.failed()) {
        found = {PairVerdict::CannotReadTarget, lineNo};
        error = t.error();
    } else {
        return false;
    }
    return true;
}

// lines is the pair read at the finding and extra the line that only the longer side has; a target
// without any line gives extra alone. Both can be filled although found tells of a stop or a
// failed read, so look at the verdict first.
struct Scan {
    PairResult found;
    std::vector<LinePair> context;
    std::optional<LinePair> lines;
    std::optional<LineSpan> extra;
    int error = 0;
};

// The pair read as the comparison reads it, to its first finding, with the
// places of the lines at it.
Scan scanPair(LineReader& s, LineReader& t, std::int64_t linesBefore) {
    Scan scan;
    ContextRing ring;
    std::int64_t lineNo = linesBefore;
    // lineNo is captured by reference, so trouble is reported at the line reached by then. It is
    // called after atEnd and before the answer is used, since a reader that stopped or failed says
    // nothing about the file's end.
    const auto trouble = [&]() { return readTrouble(s, t, lineNo, scan.found, scan.error); };
    for (;;) {
        const bool sourceDone = s.atEnd();
        if (trouble()) {
            return scan;
        }
        // After the first pass both sides have ended or neither has, as a one-sided end leaves the
        // loop below. On the first pass an empty source is Same without a look at the target.
        if (sourceDone) {
            scan.found = {PairVerdict::Same, lineNo};
            return scan;
        }
        ++lineNo;
        const bool targetEmpty = t.atEnd();
        if (trouble()) {
            return scan;
        }
        if (targetEmpty) { // a target without any line: the source's first is extra
            // The longer-side verdicts carry the last line that both sides have, hence one less;
            // from the files' start this is 0.
            scan.found = {PairVerdict::LongSource, lineNo - 1};
            scan.extra = s.readLine();
            trouble();
            return scan;
        }
        const LinePair pair = readLinePair(s, t);
        const bool sourceEnded = s.atEnd();
        const bool targetEnded = t.atEnd();
        if (trouble()) {
            return scan;
        }
        if (sourceEnded && !targetEnded) {
            scan.found = {PairVerdict::LongTarget, lineNo};
            scan.extra = t.readLine();
        } else if (targetEnded && !sourceEnded) {
            scan.found = {PairVerdict::LongSource, lineNo};
            scan.extra = s.readLine();
        } else if (pair.offset) {
            scan.found = {PairVerdict::Different, lineNo};
        } else {
            ring.push(pair);
            continue;
        }
        scan.context = ring.lines();
        scan.lines = pair;
        // Reading the extra line may itself have failed or been stopped; that then replaces the
        // verdict just set.
        trouble();
        return scan;
    }
}

// Where to read from to show a finding whose line starts at from: the
// lines of context before it, on both sides; the start of the files when
// from is not a line start of both (they changed since).
ResumePoint contextStart(const InputFile& source, const InputFile& target, ResumePoint from) {
    from.sourceOffset = pastLineEnd(source, from.sourceOffset);
    from.targetOffset = pastLineEnd(target, from.targetOffset);
    // Both offsets must be line starts, or the two sides would be read out of step.
    if (from.lines <= 0 || !startsLine(source, from.sourceOffset) ||
        !startsLine(target, from.targetOffset)) {
        return {};
    }
    // lines falls with each step so that the numbering stays right: 10 lines before the finding
    // become 8, the scan reads 9 and 10 as context and meets the finding at 11. Near the start
    // there may be only one step.
    for (int back = 0; back < 2 && from.lines > 0; ++back) {
        from.sourceOffset = previousLineStart(source, from.sourceOffset);
        from.targetOffset = previousLineStart(target, from.targetOffset);
        --from.lines;
    }
    return from;
}

// The verdicts that come with an error code and a reason in words.
bool isCannotRead(PairVerdict v) {
    return v == PairVerdict::CannotReadSource || v == PairVerdict::CannotReadTarget;
}

// A line read under the rules, with its number.
struct NumberedSpan {
    LineSpan span;
    // Kept for each side, since lines passed over on one side alone make the two numbers part.
    std::int64_t number = 0;
};

// What the reading under the rules found, before the excerpts are read.
struct RulesScan {
    PairResult found;
    std::vector<std::pair<NumberedSpan, NumberedSpan>> context; // oldest first
    std::optional<std::pair<NumberedSpan, NumberedSpan>> lines;
    // Set together with lines; a side that ran out before a pair could be compared leaves both
    // empty.
    std::optional<std::uint64_t> offset;
    std::optional<NumberedSpan> extra;
    int error = 0;
};

// When one text is the beginning of the other, the answer is the shorter one's length: "ab"
// against "abc" gives 2. The search is held to the shorter length because mismatch does not check
// the end of b here.
std::uint64_t firstDifference(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    return static_cast<std::uint64_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first -
        a.begin());
}

// The pair read line by line under the rules, to the verdict the run gives
// (core/scan/rules_compare.h), with the places of the lines at it.
RulesScan scanPairUnderRules(LineReader& s, LineReader& t, const LineRules& rules,
                             std::int64_t linesBefore) {
    RulesScan scan;
    RuleLines source(s, rules, linesBefore);
    RuleLines target(t, rules, linesBefore);
    const auto trouble = [&]() {
        return readTrouble(s, t, source.lines(), scan.found, scan.error);
    };
    // Keeps the plain scan's rule that an empty source is Same whatever the target holds. It
    // applies only to a reading from the very start; further on, an end of the source is judged
    // against the target.
    if (linesBefore == 0 && s.offset() == 0 && s.atEnd()) {
        if (!trouble()) {
            scan.found = {PairVerdict::Same, 0}; // an empty source
        }
        return scan;
    }
    const auto numbered = [](const RuleLine& line) { return NumberedSpan{line.span, line.number}; };
    ToleratedDifference tolerated;
    for (;;) {
        RuleLine a;
        RuleLine b;
        std::int64_t passed = 0;
        // Each side moves to its next line that counts under the rules, so the lines compared may
        // have different numbers.
        const bool hasA = source.countedLine(a, passed);
        const bool hasB = target.countedLine(b, passed);
        if (trouble()) {
            return scan;
        }
        if (!hasA && !hasB) {
            scan.found = {PairVerdict::Same, source.lines()};
            return scan;
        }
        if (!hasA || !hasB) {
            scan.found = hasA ? PairResult{PairVerdict::LongSource, a.number - 1}
                              : PairResult{PairVerdict::LongTarget, source.lines()};
            scan.extra = numbered(hasA ? a : b);
            return scan;
        }
        if (rules.same(a.text, b.text, &tolerated, a.number)) {
            // Holds the last two pairs that passed as the same; the oldest goes when a third
            // comes.
            scan.context.emplace_back(numbered(a), numbered(b));
            if (scan.context.size() > 2) {
                scan.context.erase(scan.context.begin());
            }
            continue;
        }
        scan.found = {PairVerdict::Different, a.number};
        scan.lines = std::make_pair(numbered(a), numbered(b));
        scan.offset = firstDifference(a.text, b.text);
        // Looks one counted line further on each side, so that a difference in the last line of
        // the shorter side is told as the other side being longer, as in the plain scan. If both
        // go on or both end, it stays Different. The line number, the pair and the offset are kept
        // in each case.
        RuleLine nextA;
        RuleLine nextB;
        const bool sourceGoesOn = source.countedLine(nextA, passed);
        const bool targetGoesOn = target.countedLine(nextB, passed);
        if (trouble()) {
            return scan;
        }
        if (!sourceGoesOn && targetGoesOn) {
            scan.found.verdict = PairVerdict::LongTarget;
            scan.extra = numbered(nextB);
        } else if (!targetGoesOn && sourceGoesOn) {
            scan.found.verdict = PairVerdict::LongSource;
            scan.extra = numbered(nextA);
        }
        return scan;
    }
}

// findDifference's reading under rules other than the default.
void readUnderRules(Difference& d, InputFile& source, InputFile& namesake, const LineRules& rules,
                    RunControl* control, std::size_t blockSize, ResumePoint start) {
    LineReader s(source, blockSize, control, start.sourceOffset);
    LineReader t(namesake, blockSize, control, start.targetOffset);
    // Both readers must cut lines as the rules say before the first line is read, or the places
    // found would not fit the rules.
    s.setLineEnds(rules.rules().lineEnds);
    t.setLineEnds(rules.rules().lineEnds);
    const RulesScan scan = scanPairUnderRules(s, t, rules, start.lines);
    d.found = scan.found;
    // After a failure only the reason is filled in, after a stop only the verdict; no excerpt is
    // read for either.
    if (isCannotRead(scan.found.verdict)) {
        d.error = scan.error;
        d.reason = reasonText(d.error);
        return;
    }
    if (scan.found.verdict == PairVerdict::Stopped) {
        return;
    }
    const std::uint64_t at = scan.offset.value_or(0);
    if (scan.lines) {
        d.offset = scan.offset;
        d.source = excerptOf(source, scan.lines->first.span, scan.lines->first.number, at);
        d.target = excerptOf(namesake, scan.lines->second.span, scan.lines->second.number, at);
    }
    // Files found the same have neither, and so show no context.
    if (scan.lines || scan.extra) {
        // Context is shown from the source alone, with the target's line end beside it. It is cut
        // around the same offset as the differing lines, so long lines show the same stretch.
        for (const auto& [before, other] : scan.context) {
            d.context.push_back(
                {excerptOf(source, before.span, before.number, at), other.span.end});
        }
    }
    // Shown from its start, as there is no facing line to differ from.
    if (scan.extra) {
        InputFile& longer = scan.found.verdict == PairVerdict::LongTarget ? namesake : source;
        d.extra = excerptOf(longer, scan.extra->span, scan.extra->number, 0);
    }
}

} // namespace

bool Difference::changed() const {
    if (found.verdict == PairVerdict::Stopped) {
        return false; // not known
    }
    // The same side failing again counts as unchanged even at another line; for other verdicts the
    // two results are compared as a whole.
    if (isCannotRead(run.verdict)) {
        return run.verdict != found.verdict; // where a read failed may move
    }
    return run != found;
}

Difference findDifference(const Directory& work, const Directory& target, const std::string& name,
                          const PairResult& run, RunControl* control, std::size_t blockSize,
                          const ResumePoint& from, const CompareRules& rules) {
    Difference d;
    d.run = run;
    InputFile source(work, name);
    // The source is opened first, so when neither file can be opened it is the source that is
    // named.
    if (!source.isOpen()) {
        d.found = {PairVerdict::CannotReadSource, 0};
        d.error = source.error();
        d.reason = reasonText(d.error);
        return d;
    }
    InputFile namesake(target, name);
    if (!namesake.isOpen()) {
        d.found = {PairVerdict::CannotReadTarget, 0};
        d.error = namesake.error();
        d.reason = reasonText(d.error);
        return d;
    }
    if (rules.any()) {
        const std::shared_ptr<const LineRules> compiled = LineRules::compile(rules);
        // Without compiled rules the reading goes on with the plain comparison below.
        if (compiled != nullptr) {
            // Lines passed over or cut at LFs may leave the sides out of step
            // a few lines back: then the reading starts at the start.
            const bool inStep = rules.lineEnds == LineEnds::Cr && !compiled->passesOver();
            // Stepping back counts lines on both sides alike, which fits only while each source
            // line faces the target line of the same number.
            const ResumePoint start = inStep ? contextStart(source, namesake, from) : ResumePoint{};
            readUnderRules(d, source, namesake, *compiled, control, blockSize, start);
            return d;
        }
    }
    const ResumePoint start = contextStart(source, namesake, from);
    LineReader s(source, blockSize, control, start.sourceOffset);
    LineReader t(namesake, blockSize, control, start.targetOffset);
    const Scan scan = scanPair(s, t, start.lines);
    d.found = scan.found;
    if (isCannotRead(scan.found.verdict)) {
        d.error = scan.error;
        d.reason = reasonText(d.error);
        return d;
    }
    // Stopped, or the files are the same: found is all there is to tell.
    if (scan.found.verdict == PairVerdict::Stopped || (!scan.lines && !scan.extra)) {
        return d;
    }
    const std::int64_t n = scan.found.lineNo;
    if (scan.lines) {
        d.offset = scan.lines->offset;
        // Where the lines are shown: around the difference, or from their start.
        const std::uint64_t at = d.offset.value_or(0);
        d.source = excerptOf(source, scan.lines->source, n, at);
        d.target = excerptOf(namesake, scan.lines->target, n, at);
        // The plain scan reads both sides in step, so the context is the lines directly before n:
        // with n = 11 and two of them, the numbers are 9 and 10.
        std::int64_t number = n - static_cast<std::int64_t>(scan.context.size());
        for (const LinePair& before : scan.context) {
            d.context.push_back(
                {excerptOf(source, before.source, number++, at), before.target.end});
        }
    }
    if (scan.extra) {
        InputFile& longer = scan.found.verdict == PairVerdict::LongTarget ? namesake : source;
        d.extra = excerptOf(longer, *scan.extra, n + 1, 0);
    }
    return d;
}

std::optional<ComparedPair> differentEntry(const CompareState& state, std::size_t entry) {
    // The three lists are matched by index; the shortest sets the limit, so no index runs past one
    // of them.
    const std::size_t count =
        std::min({state.fileNames.size(), state.findings.size(), state.targetPaths.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const Finding& f = state.findings[i];
        if (f.missing || f.pair.verdict == PairVerdict::Same) {
            continue;
        }
        // entry counts from 0 over the pairs that are not missing and not the same, failed reads
        // included. With Same, Different, missing, LongTarget, entry 1 is the fourth name. The
        // decrement past 0 does no harm, as the function returns right after it.
        if (entry-- > 0) {
            continue;
        }
        const std::string& name = state.fileNames[i];
        const std::string& targetPath = state.targetPaths[i];
        // The target directory is what remains of the target path once the name is cut off its
        // end: "/a/temp/x.dat" and "x.dat" give "/a/temp/". The path must therefore end in the
        // name. The starting point is the one stored with the run's finding.
        return ComparedPair{
            state.workDir,
            targetPath.substr(0, targetPath.size() - name.size()),
            name,
            f,
            {f.pair.sourceStart, f.pair.targetStart, f.pair.startLines, false, false, false},
            state.rules};
    }
    return std::nullopt;
}

Difference findDifference(const ComparedPair& pair, RunControl* control) {
    // Both Directory objects are temporaries that live until this call returns, as long as the
    // files opened through them are in use.
    Difference d =
        findDifference(Directory(pair.workDir), Directory(pair.targetDir), pair.name,
                       pair.finding.pair, control, kDefaultBlockSize, pair.start, pair.rules);
    // While the side that failed is the same, the run's words stand: its probe
    // may have told more (a FIFO, a device) than opening the file again does.
    if (isCannotRead(d.found.verdict) && !d.changed() && !pair.finding.reason.empty()) {
        d.reason = pair.finding.reason;
    }
    return d;
}

namespace {

// The code point of the valid UTF-8 sequence at the front of bytes, and its
// length; a length of 0 when the front is not one.
std::pair<char32_t, std::size_t> decodeFront(std::string_view bytes) {
    // bytes must not be empty. Unlike a stray byte's length of 1 in the column code, the 0 here
    // leaves the stepping to the caller.
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) {
        return {b0, 1};
    }
    char32_t cp = 0;
    const std::size_t len = utf8Sequence(bytes, cp);
    return {cp, len};
}

std::string codePointEscape(char32_t cp) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "\\u";
    for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
        text += kHex[(cp >> shift) & 0xF];
    }
    return text;
}

} // namespace

std::vector<VisiblePiece> visiblePieces(std::string_view bytes, bool atLineEnd) {
    // From this index on the bytes are spaces at the line's end, which would not be seen and are
    // escaped. If the line goes on past bytes, nothing is trailing and the index stays at the
    // size.
    std::size_t trailing = bytes.size();
    if (atLineEnd) {
        while (trailing > 0 && bytes[trailing - 1] == ' ') {
            --trailing;
        }
    }
    std::vector<VisiblePiece> pieces;
    // The pieces cover the bytes in order and without gaps, each with its start and length, so a
    // place in the text can be traced back to its bytes.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i >= trailing) {
            pieces.push_back({"\\x20", true, i, 1});
            ++i;
            continue;
        }
        // Must come before decoding, since a control byte below 0x80 would decode as a valid
        // character.
        if (std::string escaped = controlEscape(byte); !escaped.empty()) {
            pieces.push_back({std::move(escaped), true, i, 1});
            ++i;
            continue;
        }
        const auto [cp, len] = decodeFront(bytes.substr(i));
        // Only the one byte is escaped; decoding starts anew at the next, so a valid character
        // behind a broken one is still shown.
        if (len == 0) {
            pieces.push_back({byteEscape(byte), true, i, 1});
            ++i;
        } else if (isUnseen(cp)) {
            pieces.push_back({codePointEscape(cp), true, i, len});
            i += len;
        } else {
            pieces.push_back({std::string(bytes.substr(i, len)), false, i, len});
            i += len;
        }
    }
    return pieces;
}

std::string visibleText(std::string_view bytes, bool atLineEnd) {
    std::string text;
    for (const VisiblePiece& piece : visiblePieces(bytes, atLineEnd)) {
        text += piece.text;
    }
    return text;
}

std::string visibleText(const ShownLine& line) {
    // Spaces before a cut are not at the line's end and stay as they are.
    return visibleText(line.excerpt, !line.cutAfter());
}

std::string groupedNumber(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so each comma lands left of the earlier ones and their places stay
    // valid: 1234567 becomes "1234,567", then "1,234,567". Three digits or fewer get none.
    for (std::size_t i = digits.size(); i > 3; i -= 3) {
        digits.insert(i - 3, 1, ',');
    }
    return digits;
}

namespace {

std::string sideName(PairVerdict v) {
    // The longer side, or the side that failed; call it for those four verdicts, as others give
    // "source".
    return v == PairVerdict::LongTarget || v == PairVerdict::CannotReadTarget ? "target" : "source";
}

// A verdict in words, without the column.
std::string verdictInWords(const PairResult& r) {
    // Starts in lower case so that the text can stand inside a sentence, as changeInWords uses it.
    const std::string line = groupedNumber(static_cast<std::uint64_t>(r.lineNo));
    const std::string next = groupedNumber(static_cast<std::uint64_t>(r.lineNo + 1));
    switch (r.verdict) {
    case PairVerdict::Same:
        return "the files are the same (" + line + (r.lineNo == 1 ? " line)" : " lines)");
    case PairVerdict::Different:
        return "line " + line + " differs";
    case PairVerdict::LongTarget:
    case PairVerdict::LongSource: {
        const std::string side = sideName(r.verdict);
        if (r.lineNo == 0) {
            return "the target has no line: line 1 is only in the source";
        }
        return "the " + side + " has more lines: line " + next + " is only in the " + side;
    }
    case PairVerdict::CannotReadSource:
    case PairVerdict::CannotReadTarget:
        return "the " + sideName(r.verdict) + " could not be read";
    case PairVerdict::Stopped:
        return "the reading was stopped";
    }
    return {};
}

std::string capitalised(std::string text) {
    // Changes ASCII letters only, without regard to the locale.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

} // namespace

std::string findingInWords(const Difference& d) {
    std::string words = capitalised(verdictInWords(d.found));
    // The column is added for Different alone; a longer side whose last common line differs as
    // well is told without one.
    if (d.found.verdict == PairVerdict::Different && d.column()) {
        words += " at column " + groupedNumber(*d.column());
    }
    if (isCannotRead(d.found.verdict) && !d.reason.empty()) {
        words += ": " + d.reason;
    }
    return words;
}

std::string changeInWords(const Difference& d) {
    // An empty text means that there is nothing to tell. Otherwise the words describe the run's
    // old verdict, not the new one.
    if (!d.changed()) {
        return {};
    }
    return "The run found: " + verdictInWords(d.run) + "; the files have changed since.";
}

std::string cutNote(const ShownLine& line, std::uint64_t offset) {
    // An offset at the line's end gives the place just behind it: offset 300 in a line of 300
    // bytes is "column 301 of a 300-byte line". A larger offset is held to the same place.
    return "column " + groupedNumber(std::min(offset, line.length) + 1) + " of a " +
           groupedNumber(line.length) + "-byte line";
}

} // namespace twinlook
