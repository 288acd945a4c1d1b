#include "core/scan/rules_compare.h"

#include "core/files/file_services.h"
#include "core/scan/line_scan.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace twinlook {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// The last line end among the n bytes at p (a CR, or with LF line ends a
// CR or an LF), or nullptr.
const char* lastLineEnd(const char* p, std::size_t n, bool lfEnds) {
    for (std::size_t i = n; i > 0; --i) {
        if (p[i - 1] == CR || (lfEnds && p[i - 1] == LF)) {
            return p + i - 1;
        }
    }
    return nullptr;
}

// The start of the line that holds the byte before offset: the byte after
// the last line end before it, or 0.
std::uint64_t lineStartBefore(const InputFile& file, std::uint64_t offset, bool lfEnds) {
    constexpr std::size_t kBack = std::size_t{64} * 1024;
    std::vector<char> block(kBack);
    std::uint64_t at = offset;
    while (at > 0) {
        const std::uint64_t from = at > kBack ? at - kBack : 0;
        const auto n = static_cast<std::size_t>(at - from);
        if (file.readFullAt(from, block.data(), n) != static_cast<std::ptrdiff_t>(n)) {
            return 0;
        }
        if (const char* end = lastLineEnd(block.data(), n, lfEnds)) {
            return from + static_cast<std::uint64_t>(end - block.data()) + 1;
        }
        at = from;
    }
    return 0;
}

class RulesComparison {
public:
    RulesComparison(InputFile& source, InputFile& target, const LineRules& rules, char* buffers,
                    std::size_t blockSize, RunControl* control, const ResumePoint& from,
                    const RulesSoFar& soFar)
        : rules_(rules), lfEnds_(rules.rules().lineEnds == LineEnds::All),
          s_(source, buffers, blockSize, control, from.sourceOffset),
          t_(target, buffers + ReadBuffers::stride(blockSize), blockSize, control,
             from.targetOffset),
          lines_(from.lines), afterCR_(from.sourceAfterCR), underRules_(soFar.sameUnderRules),
          tolerated_(soFar.tolerated) {
        s_.setLineEnds(rules.rules().lineEnds);
        t_.setLineEnds(rules.rules().lineEnds);
        if (from.lineOpen) {
            // The line in progress is the same on both sides: start at its start.
            const std::uint64_t start = lineStartBefore(source, from.sourceOffset, lfEnds_);
            const std::uint64_t back = from.sourceOffset - start;
            s_.seek(start);
            t_.seek(from.targetOffset - back);
            afterCR_ = false;
            if (start > 0) {
                char before = 0;
                afterCR_ = source.readFullAt(start - 1, &before, 1) == 1 && before == CR;
            }
        }
    }

    void setStretch(const LineStretch& stretch) {
        until_ = stretch.until;
        s_.setEnd(stretch.sourceEnd);
        t_.setEnd(stretch.targetEnd);
    }

    // The verdict, or nothing when the comparison reached until_ (see
    // compareLinesUnderRules); then pausedAt() and soFar() tell where.
    std::optional<PairResult> run() {
        if (s_.offset() == 0 && s_.atEnd() && !s_.failed() && !s_.stopped()) {
            return PairResult{PairVerdict::Same, 0}; // an empty source, whatever the target holds
        }
        std::int64_t targetLines = lines_;
        for (;;) {
            const std::optional<PairResult> bytes = byteStretch(targetLines);
            if (bytes) {
                return finish(*bytes);
            }
            const std::optional<PairResult> lines = lineStep(targetLines);
            if (lines) {
                return finish(*lines);
            }
            // A pair the same under the rules was just read: both sides
            // stand at a line start, after as many lines.
            if (s_.offset() >= until_ && targetLines == lines_) {
                return std::nullopt;
            }
        }
    }

    ResumePoint pausedAt() const {
        ResumePoint at;
        at.sourceOffset = s_.offset();
        at.targetOffset = t_.offset();
        at.lines = lines_;
        return at;
    }
    RulesSoFar soFar() const { return {underRules_, tolerated_}; }

private:
    PairResult finish(PairResult r) const {
        r.tolerated = tolerated_;
        r.sameUnderRules = r.verdict == PairVerdict::Same && underRules_;
        return r;
    }

    std::optional<PairResult> interruption() const {
        if (s_.stopped() || t_.stopped()) {
            return PairResult{PairVerdict::Stopped, lines_};
        }
        if (s_.failed()) {
            return PairResult{PairVerdict::CannotReadSource, lines_};
        }
        if (t_.failed()) {
            return PairResult{PairVerdict::CannotReadTarget, lines_};
        }
        return std::nullopt;
    }

    // Equal bytes from line starts of both sides, their line ends counted:
    // Same when both end together; else nothing, the readers moved back to
    // the start of the line where the bytes part.
    std::optional<PairResult> byteStretch(std::int64_t& targetLines) {
        std::uint64_t startS = s_.offset();
        std::uint64_t startT = t_.offset();
        bool startAfterCR = afterCR_;
        bool open = false; // bytes of a line after its start, for a last line
        for (;;) {
            if (afterCR_) {
                s_.takeLfAfterCr();
                t_.takeLfAfterCr();
                afterCR_ = false;
            }
            const std::string_view a = s_.bytes();
            const std::string_view b = t_.bytes();
            if (const std::optional<PairResult> cut = interruption()) {
                return cut;
            }
            if (a.empty() && b.empty()) {
                return PairResult{PairVerdict::Same, lines_ + (open ? 1 : 0)};
            }
            const std::size_t n = std::min(a.size(), b.size());
            std::int64_t ends = 0;
            const std::size_t k = n == 0    ? 0
                                  : lfEnds_ ? equalPrefixAllEnds(a.data(), b.data(), n, ends)
                                            : equalPrefix(a.data(), b.data(), n, ends);
            if (ends > 0) {
                const char* end = lastLineEnd(a.data(), k, lfEnds_);
                const auto at = static_cast<std::uint64_t>(end - a.data()) + 1;
                startS = s_.offset() + at;
                startT = t_.offset() + at;
                startAfterCR = *end == CR;
                const std::size_t rest = k - static_cast<std::size_t>(at);
                open = rest > (startAfterCR && rest > 0 && a[at] == LF ? 1u : 0u);
            } else {
                open = open || k > 0;
            }
            lines_ += ends;
            targetLines += ends;
            s_.skip(k);
            t_.skip(k);
            afterCR_ = k > 0 && a[k - 1] == CR;
            if (k == n && n > 0) {
                continue;
            }
            if (afterCR_ && k > 0) {
                continue; // a CR LF against a lone CR: the LF is taken next
            }
            // The bytes part, or a side ended: lines from the line start.
            s_.seek(startS);
            t_.seek(startT);
            afterCR_ = startAfterCR;
            return std::nullopt;
        }
    }

    // From line starts of both sides where the bytes part: line pairs under
    // the rules, until a pair is the same (nothing: the byte comparison goes
    // on after it) or the verdict falls.
    std::optional<PairResult> lineStep(std::int64_t& targetLines) {
        RuleLines sourceLines(s_, rules_, lines_, afterCR_);
        RuleLines targetLinesOf(t_, rules_, targetLines, afterCR_);
        afterCR_ = false;
        RuleLine a;
        RuleLine b;
        bool hasA = sourceLines.rawLine(a);
        bool hasB = targetLinesOf.rawLine(b);
        // Lines the same by the default rules go by as they are.
        while (hasA && hasB && rawSame(a, b)) {
            lines_ = sourceLines.lines();
            targetLines = targetLinesOf.lines();
            if (!rules_.passedOver(a.text)) {
                return std::nullopt;
            }
            hasA = sourceLines.rawLine(a);
            hasB = targetLinesOf.rawLine(b);
        }
        if (const std::optional<PairResult> cut = interruption()) {
            return cut;
        }
        if (!hasA && !hasB) {
            return PairResult{PairVerdict::Same, lines_}; // both ended together
        }
        std::int64_t passed = 0;
        if (hasA && rules_.passedOver(a.text)) {
            hasA = sourceLines.countedLine(a, passed);
        }
        if (hasB && rules_.passedOver(b.text)) {
            hasB = targetLinesOf.countedLine(b, passed);
        }
        lines_ = sourceLines.lines();
        targetLines = targetLinesOf.lines();
        if (const std::optional<PairResult> cut = interruption()) {
            return cut;
        }
        // From here the bytes alone would not give Same.
        if (!hasA && !hasB) {
            underRules_ = true;
            return PairResult{PairVerdict::Same, lines_};
        }
        if (!hasA) {
            return PairResult{PairVerdict::LongTarget, lines_};
        }
        if (!hasB) {
            return PairResult{PairVerdict::LongSource, a.number - 1};
        }
        if (rules_.same(a.text, b.text, &tolerated_, a.number)) {
            underRules_ = true;
            return std::nullopt;
        }
        PairResult r{PairVerdict::Different, a.number};
        if (a.number == b.number) {
            r.sourceStart = a.span.start;
            r.targetStart = b.span.start;
            r.startLines = a.number - 1;
        }
        const bool sourceGoesOn = sourceLines.moreCounted();
        const bool targetGoesOn = targetLinesOf.moreCounted();
        lines_ = sourceLines.lines();
        if (const std::optional<PairResult> cut = interruption()) {
            return cut;
        }
        if (!sourceGoesOn && targetGoesOn) {
            r.verdict = PairVerdict::LongTarget;
        } else if (!targetGoesOn && sourceGoesOn) {
            r.verdict = PairVerdict::LongSource;
        }
        return r;
    }

    const LineRules& rules_;
    const bool lfEnds_;
    LineReader s_;
    LineReader t_;
    std::int64_t lines_;
    bool afterCR_;
    bool underRules_;
    ToleratedDifference tolerated_;
    std::uint64_t until_ = UINT64_MAX;
};

} // namespace

RuleLines::RuleLines(LineReader& reader, const LineRules& rules, std::int64_t lines, bool afterCR)
    : reader_(reader), rules_(rules), lines_(lines), afterCR_(afterCR) {}

bool RuleLines::rawLine(RuleLine& line) {
    if (afterCR_) {
        reader_.takeLfAfterCr();
        afterCR_ = false;
    }
    if (reader_.atEnd()) {
        return false;
    }
    line.text.clear();
    line.span = reader_.readLine([&line](std::string_view piece) { line.text.append(piece); });
    line.number = ++lines_;
    return true;
}

bool RuleLines::countedLine(RuleLine& line, std::int64_t& passed) {
    while (rawLine(line)) {
        if (!rules_.passedOver(line.text)) {
            return true;
        }
        ++passed;
    }
    return false;
}

bool RuleLines::moreCounted() {
    RuleLine line;
    std::int64_t passed = 0;
    return countedLine(line, passed);
}

bool rawSame(const RuleLine& a, const RuleLine& b) {
    return a.text == b.text && (a.span.end == LineEnd::Lf) == (b.span.end == LineEnd::Lf);
}

std::optional<PairResult> compareLinesUnderRules(InputFile& source, InputFile& target,
                                                 const LineRules& rules, ReadBuffers& buffers,
                                                 std::size_t blockSize, RunControl* control,
                                                 ResumePoint& from, RulesSoFar& soFar,
                                                 const LineStretch& stretch) {
    blockSize = std::max<std::size_t>(blockSize, 1);
    char* const both = buffers.reserve(2, blockSize);
    RulesComparison comparison(source, target, rules, both, blockSize, control, from, soFar);
    comparison.setStretch(stretch);
    const std::optional<PairResult> r = comparison.run();
    if (!r) {
        from = comparison.pausedAt();
        soFar = comparison.soFar();
    }
    return r;
}

PairResult comparePairUnderRules(InputFile& source, InputFile& target, const LineRules& rules,
                                 ReadBuffers& buffers, std::size_t blockSize, RunControl* control,
                                 const ResumePoint& from, const RulesSoFar& soFar) {
    if (const std::optional<PairResult> unopened = unopenedPair(source, target)) {
        return *unopened;
    }
    ResumePoint at = from;
    RulesSoFar so = soFar;
    const PairResult r =
        *compareLinesUnderRules(source, target, rules, buffers, blockSize, control, at, so, {});
    return checkSameUnderRules(source, target, r, from, soFar, buffers, blockSize, control);
}

PairResult checkSameUnderRules(InputFile& source, InputFile& target, PairResult r,
                               const ResumePoint& from, const RulesSoFar& soFar,
                               ReadBuffers& buffers, std::size_t blockSize, RunControl* control) {
    // A line before from that only the rules made the same has bytes that
    // differ: the byte comparison cannot give Same.
    if (r.sameUnderRules && !soFar.sameUnderRules) {
        // Lines the rules cut otherwise (a lone LF as a line end) can still
        // be the same by the default rules: the byte comparison tells, and
        // stops at its first finding, which is mostly where the rules began
        // to matter, without reading on to the end of that line (under the
        // default rules, all of a file with lone LFs alone).
        PairResult plain;
        samePairFrom(source, target, from, buffers, blockSize, control, plain);
        if (plain.verdict == PairVerdict::Stopped ||
            plain.verdict == PairVerdict::CannotReadSource ||
            plain.verdict == PairVerdict::CannotReadTarget) {
            return {plain.verdict, r.lineNo};
        }
        r.sameUnderRules = plain.verdict != PairVerdict::Same;
    }
    return r;
}

} // namespace twinlook
