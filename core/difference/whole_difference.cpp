#include "core/difference/whole_difference.h"

#include "core/files/file_services.h"
#include "core/scan/line_reader.h"
#include "core/scan/line_scan.h"
#include "core/scan/run_control.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace twinlook {

namespace {

// The first look-ahead at a difference, in lines of each side; it doubles
// until the sides meet with room to spare or the window is spent. Most
// changes are a few lines, so most differences cost a diff of 64 lines.
constexpr std::size_t kFirstWindow = 64;

// Lines are hashed in pieces of this size, so that a line hashes alike
// whichever blocks its bytes came in.
constexpr std::size_t kHashPiece = std::size_t{64} * 1024;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

// A line's bytes reduced to 64 bits.
class LineHash {
public:
    void add(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(kHashPiece - piece_.size(), bytes.size());
            piece_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (piece_.size() == kHashPiece) {
                flush();
            }
        }
    }
    std::uint64_t value() {
        flush();
        return value_;
    }

private:
    void flush() {
        value_ = mix(value_, std::hash<std::string_view>{}(piece_));
        piece_.clear();
    }

    std::string piece_;
    std::uint64_t value_ = 0;
};

struct WindowLine {
    LineSpan span;
    std::uint64_t hash = 0;
    std::size_t at = 0; // where its bytes lie in the window's bytes
    bool kept = false;  // its bytes are there (a line past the byte budget has only its hash)
};

// The next lines of one side, read from where the reader stands.
class Window {
public:
    Window(LineReader& reader, std::uint64_t budget)
        : reader_(reader), start_(reader.offset()), budget_(budget) {}

    // Reads on until it holds n lines, the file ends or the bytes are spent.
    void fill(std::size_t n) {
        while (lines_.size() < n && !ended_ && !full_) {
            if (reader_.atEnd()) {
                ended_ = true;
                return;
            }
            WindowLine line;
            line.at = bytes_.size();
            line.kept = true;
            LineHash hash;
            line.span = reader_.readLine([&](std::string_view piece) {
                hash.add(piece);
                if (line.kept && bytes_.size() + piece.size() > budget_) {
                    line.kept = false;
                    bytes_.resize(line.at);
                } else if (line.kept) {
                    bytes_.append(piece);
                }
            });
            line.hash = mix(hash.value(), line.span.length);
            full_ = !line.kept || bytes_.size() >= budget_;
            lines_.push_back(line);
        }
    }

    const std::vector<WindowLine>& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    bool ended() const { return ended_; }
    // No line can be added: the file ended or the bytes are spent.
    bool spent() const { return ended_ || full_; }
    std::string_view text(std::size_t i) const {
        return std::string_view(bytes_).substr(lines_[i].at,
                                               static_cast<std::size_t>(lines_[i].span.length));
    }
    // The offset after the first n lines.
    std::uint64_t offsetAfter(std::size_t n) const {
        return n == 0 ? start_ : lines_[n - 1].span.next();
    }

private:
    LineReader& reader_;
    std::uint64_t start_;
    std::uint64_t budget_;
    std::vector<WindowLine> lines_;
    std::string bytes_;
    bool ended_ = false;
    bool full_ = false;
};

// Numbers for the lines of two windows: equal lines get equal numbers, and
// the diff compares numbers. Lines whose bytes were not kept are told apart by
// their hash and length alone.
class LineIds {
public:
    void extend(const Window& w, std::vector<std::uint32_t>& ids) {
        for (std::size_t i = ids.size(); i < w.size(); ++i) {
            ids.push_back(idOf(w, i));
        }
    }

private:
    struct Entry {
        std::uint32_t id;
        const Window* window;
        std::size_t index;
    };

    std::uint32_t idOf(const Window& w, std::size_t i) {
        const WindowLine& line = w.lines()[i];
        std::vector<Entry>& bucket = map_[line.hash];
        for (const Entry& e : bucket) {
            const WindowLine& other = e.window->lines()[e.index];
            if (other.span.length != line.span.length) {
                continue;
            }
            if (!other.kept || !line.kept || e.window->text(e.index) == w.text(i)) {
                return e.id;
            }
        }
        bucket.push_back({next_, &w, i});
        return next_++;
    }

    std::unordered_map<std::uint64_t, std::vector<Entry>> map_;
    std::uint32_t next_ = 0;
};

// A pair of lines, one of each side, by their places in the windows.
struct Meeting {
    bool found = false;
    std::size_t source = 0;
    std::size_t target = 0;
};

// The first pair of lines (one of each side) that a longest common
// subsequence of a and b holds, or none. Lines found on one side only cannot
// be common, so the diff is spared them.
Meeting firstMeeting(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    std::unordered_map<std::uint32_t, unsigned> sides;
    for (const std::uint32_t id : a) {
        sides[id] |= 1U;
    }
    for (const std::uint32_t id : b) {
        sides[id] |= 2U;
    }
    std::vector<std::uint32_t> ra;
    std::vector<std::uint32_t> rb;
    std::vector<std::size_t> ia;
    std::vector<std::size_t> ib;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (sides[a[i]] == 3U) {
            ra.push_back(a[i]);
            ia.push_back(i);
        }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (sides[b[j]] == 3U) {
            rb.push_back(b[j]);
            ib.push_back(j);
        }
    }
    if (ra.empty() || rb.empty()) {
        return {};
    }
    dtl::Diff<std::uint32_t> diff(ra, rb);
    diff.compose();
    for (const auto& [element, info] : diff.getSes().getSequence()) {
        if (info.type == dtl::SES_COMMON) {
            return {true, ia[static_cast<std::size_t>(info.beforeIdx - 1)],
                    ib[static_cast<std::size_t>(info.afterIdx - 1)]};
        }
    }
    return {};
}

// The bytes of two different lines between their common start and their
// common end, read in pieces from the files.
std::pair<ByteRange, ByteRange> changedRanges(const InputFile& fa, const LineSpan& a,
                                              const InputFile& fb, const LineSpan& b) {
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    std::vector<char> pa(kPiece);
    std::vector<char> pb(kPiece);
    const std::uint64_t shorter = std::min(a.length, b.length);
    std::uint64_t prefix = 0;
    while (prefix < shorter) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, shorter - prefix));
        const std::ptrdiff_t ra = fa.readFullAt(a.start + prefix, pa.data(), n);
        const std::ptrdiff_t rb = fb.readFullAt(b.start + prefix, pb.data(), n);
        if (ra != static_cast<std::ptrdiff_t>(n) || rb != static_cast<std::ptrdiff_t>(n)) {
            break;
        }
        const auto at = std::mismatch(pa.begin(), pa.begin() + ra, pb.begin());
        prefix += static_cast<std::uint64_t>(at.first - pa.begin());
        if (at.first != pa.begin() + ra) {
            break;
        }
    }
    std::uint64_t suffix = 0;
    const std::uint64_t room = shorter - prefix;
    while (suffix < room) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, room - suffix));
        const std::ptrdiff_t ra = fa.readFullAt(a.start + a.length - suffix - n, pa.data(), n);
        const std::ptrdiff_t rb = fb.readFullAt(b.start + b.length - suffix - n, pb.data(), n);
        if (ra != static_cast<std::ptrdiff_t>(n) || rb != static_cast<std::ptrdiff_t>(n)) {
            break;
        }
        std::size_t k = 0;
        while (k < n && pa[n - 1 - k] == pb[n - 1 - k]) {
            ++k;
        }
        suffix += k;
        if (k < n) {
            break;
        }
    }
    return {ByteRange{prefix, a.length - suffix}, ByteRange{prefix, b.length - suffix}};
}

// A line as a hunk keeps it: whole when it is short, else cut around at.
ShownLine hunkExcerpt(const InputFile& file, const LineSpan& span, std::int64_t number,
                      std::uint64_t at) {
    if (span.length <= kHunkLineBytes) {
        return excerptOf(file, span, number, 0, 0, span.length);
    }
    return excerptOf(file, span, number, at, kExcerptBefore, kHunkLineBytes - kExcerptBefore);
}

// The reading of a pair, from a point where both sides start a line.
class Pass {
public:
    Pass(InputFile& source, InputFile& target, const ResumePoint& from, const WholeOptions& options,
         RunControl* control, const HunkSink& sink, WholeDifference& out)
        : s_(source, options.blockSize, control, from.sourceOffset),
          t_(target, options.blockSize, control, from.targetOffset), sLine_(from.lines),
          tLine_(from.lines), options_(options), sink_(sink), out_(out) {}

    void run() {
        for (;;) {
            const bool sourceEnded = s_.atEnd();
            const bool targetEnded = t_.atEnd();
            if (trouble()) {
                return;
            }
            if (sourceEnded && targetEnded) {
                break;
            }
            if (!sourceEnded && !targetEnded) {
                if (passEqualBytes()) {
                    continue;
                }
                const std::uint64_t sAt = s_.offset();
                const std::uint64_t tAt = t_.offset();
                const LinePair pair = readLinePair(s_, t_);
                if (trouble()) {
                    return;
                }
                if (!pair.offset) {
                    equalLines(pair);
                    continue;
                }
                s_.seek(sAt);
                t_.seek(tAt);
            }
            if (out_.hunkCount == options_.maxHunks) {
                out_.moreHunks = true;
                break;
            }
            if (!difference(sourceEnded || targetEnded)) {
                return;
            }
        }
        deliverPending();
        out_.sourceLines = sLine_;
        out_.targetLines = tLine_;
        out_.verdict = out_.hunkCount > 0 ? PairVerdict::Different : PairVerdict::Same;
    }

private:
    // A stop or a read error: the verdict says so, the hunks so far stay.
    bool trouble() {
        if (s_.stopped() || t_.stopped()) {
            out_.verdict = PairVerdict::Stopped;
        } else if (s_.failed()) {
            out_.verdict = PairVerdict::CannotReadSource;
            out_.error = s_.error();
        } else if (t_.failed()) {
            out_.verdict = PairVerdict::CannotReadTarget;
            out_.error = t_.error();
        } else {
            return false;
        }
        if (out_.error != 0) {
            out_.reason = reasonText(out_.error);
        }
        deliverPending();
        return true;
    }

    ContextLine contextLine(const LinePair& pair, std::int64_t number) const {
        return {hunkExcerpt(s_.file(), pair.source, number, 0), pair.target.end};
    }

    void equalLines(const LinePair& pair) {
        ++sLine_;
        ++tLine_;
        if (options_.contextLines == 0) {
            return;
        }
        if (pending_) {
            pending_->after.push_back(contextLine(pair, sLine_));
            if (pending_->after.size() == options_.contextLines) {
                deliverPending();
            }
        }
        ring_.push_back(pair);
        if (ring_.size() > options_.contextLines) {
            ring_.pop_front();
        }
    }

    // Bytes that are the same on both sides pass in bulk, up to a line end
    // among them that leaves the last contextLines lines to be read line by
    // line (a hunk after them takes them as its context). Both readers stand
    // at a line start. False when there was nothing to pass.
    bool passEqualBytes() {
        if (pending_) {
            return false; // its context after it is still being taken
        }
        const std::string_view a = s_.bytes();
        const std::string_view b = t_.bytes();
        const std::size_t n = std::min(a.size(), b.size());
        constexpr std::size_t kFewest = 4096; // fewer are read line by line
        if (n < kFewest) {
            return false;
        }
        std::int64_t crs = 0; // in the equal bytes
        const std::size_t equal = equalPrefix(a.data(), b.data(), n, crs);
        // A CR whose next byte is equal too: the line end is the same on both
        // sides (CR, or CR LF).
        std::size_t searchEnd = equal > 0 ? equal - 1 : 0;
        std::size_t keep = options_.contextLines;
        std::size_t cut = std::string_view::npos;
        while (searchEnd > 0) {
            const std::size_t cr = a.substr(0, searchEnd).rfind('\r');
            if (cr == std::string_view::npos) {
                return false;
            }
            if (keep == 0) {
                cut = cr;
                break;
            }
            --keep;
            searchEnd = cr;
        }
        if (cut == std::string_view::npos) {
            return false;
        }
        const std::size_t end = cut + 1 + (a[cut + 1] == '\n' ? 1 : 0);
        const std::int64_t lines =
            crs - static_cast<std::int64_t>(std::count(a.data() + end, a.data() + equal, '\r'));
        s_.skip(end);
        t_.skip(end);
        sLine_ += lines;
        tLine_ += lines;
        ring_.clear();
        return true;
    }

    bool keepLine(Hunk& hunk) {
        if (kept_ >= options_.maxKeptLines) {
            hunk.linesLeftOut = true;
            return false;
        }
        ++kept_;
        return true;
    }

    // The hunk that starts where both readers stand. False on trouble.
    bool difference(bool aSideEnded) {
        deliverPending();
        Hunk hunk;
        hunk.sourceBefore = sLine_;
        hunk.targetBefore = tLine_;
        std::int64_t number = sLine_ - static_cast<std::int64_t>(ring_.size());
        for (const LinePair& pair : ring_) {
            hunk.before.push_back(contextLine(pair, ++number));
        }
        ring_.clear();
        if (sink_) {
            kept_ = 0; // a hunk handed on keeps its lines only until it is printed
        }
        const bool ok = aSideEnded ? restOfOneSide(hunk) : alignedHunk(hunk);
        if (!ok) {
            return false;
        }
        sLine_ += hunk.sourceCount;
        tLine_ += hunk.targetCount;
        out_.unmet = out_.unmet || hunk.unmet;
        ++out_.hunkCount;
        pending_ = std::move(hunk);
        if (options_.contextLines == 0) {
            deliverPending();
        }
        return true;
    }

    // One side has ended: the other's remaining lines are the hunk.
    bool restOfOneSide(Hunk& hunk) {
        LineReader& longer = s_.atEnd() ? t_ : s_;
        std::int64_t& count = &longer == &s_ ? hunk.sourceCount : hunk.targetCount;
        std::vector<HunkLine>& lines = &longer == &s_ ? hunk.source : hunk.target;
        const std::int64_t before = &longer == &s_ ? sLine_ : tLine_;
        while (!longer.atEnd()) {
            const LineSpan span = longer.readLine();
            if (trouble()) {
                return false;
            }
            ++count;
            if (keepLine(hunk)) {
                lines.push_back({hunkExcerpt(longer.file(), span, before + count, 0), {}});
            }
        }
        return !trouble();
    }

    bool alignedHunk(Hunk& hunk) {
        Window a(s_, options_.windowBytes);
        Window b(t_, options_.windowBytes);
        LineIds ids;
        std::vector<std::uint32_t> aIds;
        std::vector<std::uint32_t> bIds;
        const std::size_t most = std::max<std::size_t>(options_.windowLines, 1);
        std::size_t w = std::min(kFirstWindow, most);
        Meeting meet;
        for (;;) {
            a.fill(w);
            b.fill(w);
            if (trouble()) {
                return false;
            }
            ids.extend(a, aIds);
            ids.extend(b, bIds);
            meet = firstMeeting(aIds, bIds);
            const bool bothEnded = a.ended() && b.ended();
            const bool canGrow = w < most && (!a.spent() || !b.spent());
            // Taken once the meeting lies in the first half of what was read:
            // lines beyond a window's edge could still move it.
            if (meet.found &&
                (bothEnded || !canGrow || 2 * (meet.source + meet.target) <= a.size() + b.size())) {
                break;
            }
            if (!canGrow || (!meet.found && bothEnded)) {
                break;
            }
            w = std::min(w * 2, most);
        }
        std::size_t i = a.size();
        std::size_t j = b.size();
        if (meet.found) {
            i = meet.source;
            j = meet.target;
            if (i == 0 && j == 0) { // equal hashes of lines that differ
                i = std::min<std::size_t>(1, a.size());
                j = std::min<std::size_t>(1, b.size());
            }
        } else {
            hunk.unmet = !(a.ended() && b.ended());
        }
        hunk.sourceCount = static_cast<std::int64_t>(i);
        hunk.targetCount = static_cast<std::int64_t>(j);
        keepLines(hunk, a, i, b, j);
        s_.seek(a.offsetAfter(i));
        t_.seek(b.offsetAfter(j));
        return true;
    }

    void keepLines(Hunk& hunk, const Window& a, std::size_t i, const Window& b, std::size_t j) {
        const InputFile& fa = s_.file();
        const InputFile& fb = t_.file();
        for (std::size_t k = 0; k < std::max(i, j); ++k) {
            std::optional<std::pair<ByteRange, ByteRange>> ranges;
            if (k < i && k < j) {
                ranges = changedRanges(fa, a.lines()[k].span, fb, b.lines()[k].span);
            }
            // Line k of one side, cut around its change where it has one.
            const auto keep = [&](std::vector<HunkLine>& into, const InputFile& file,
                                  const LineSpan& span, std::int64_t before,
                                  std::optional<ByteRange> changed) {
                const std::uint64_t at = changed ? changed->start : 0;
                into.push_back(
                    {hunkExcerpt(file, span, before + static_cast<std::int64_t>(k) + 1, at),
                     changed});
            };
            if (k < i && keepLine(hunk)) {
                keep(hunk.source, fa, a.lines()[k].span, hunk.sourceBefore,
                     ranges ? std::optional<ByteRange>(ranges->first) : std::nullopt);
            }
            if (k < j && keepLine(hunk)) {
                keep(hunk.target, fb, b.lines()[k].span, hunk.targetBefore,
                     ranges ? std::optional<ByteRange>(ranges->second) : std::nullopt);
            }
        }
    }

    void deliverPending() {
        if (!pending_) {
            return;
        }
        if (sink_) {
            sink_(*pending_);
        } else {
            out_.hunks.push_back(std::move(*pending_));
        }
        pending_.reset();
    }

    LineReader s_;
    LineReader t_;
    std::int64_t sLine_;
    std::int64_t tLine_;
    const WholeOptions& options_;
    const HunkSink& sink_;
    WholeDifference& out_;
    std::deque<LinePair> ring_;   // equal lines since the last hunk, the last few
    std::optional<Hunk> pending_; // waiting for the equal lines after it
    std::size_t kept_ = 0;        // hunk lines kept
};

} // namespace

WholeDifference readWholeDifference(InputFile& source, InputFile& target, const ResumePoint& from,
                                    const WholeOptions& options, RunControl* control,
                                    const HunkSink& sink) {
    WholeDifference out;
    if (control != nullptr) {
        // What a reading to the end reads: the progress's whole.
        const auto rest = [](const InputFile& file, std::uint64_t at) {
            return file.size() > at ? file.size() - at : 0;
        };
        control->pairSized(0, rest(source, from.sourceOffset) + rest(target, from.targetOffset));
    }
    Pass(source, target, from, options, control, sink, out).run();
    return out;
}

WholeDifference readWholeDifference(const ComparedPair& pair, const WholeOptions& options,
                                    RunControl* control, const HunkSink& sink) {
    WholeDifference out;
    InputFile source(Directory(pair.workDir), pair.name);
    InputFile target(Directory(pair.targetDir), pair.name);
    for (const auto& [file, verdict] :
         {std::pair<const InputFile*, PairVerdict>{&source, PairVerdict::CannotReadSource},
          {&target, PairVerdict::CannotReadTarget}}) {
        if (!file->isOpen()) {
            out.verdict = verdict;
            out.error = file->error();
            out.reason = reasonText(out.error);
            return out;
        }
    }
    ResumePoint from = pair.start;
    from.sourceOffset = pastLineEnd(source, from.sourceOffset);
    from.targetOffset = pastLineEnd(target, from.targetOffset);
    // Back by the context lines, which are read one by one; much context is
    // read from the start.
    constexpr std::size_t kMostBack = 64;
    if (options.contextLines > kMostBack || !startsLine(source, from.sourceOffset) ||
        !startsLine(target, from.targetOffset)) {
        from = ResumePoint{};
    }
    for (std::size_t back = 0; back < options.contextLines && from.lines > 0; ++back) {
        from.sourceOffset = previousLineStart(source, from.sourceOffset);
        from.targetOffset = previousLineStart(target, from.targetOffset);
        --from.lines;
    }
    from.sourceAfterCR = from.targetAfterCR = from.lineOpen = false;
    return readWholeDifference(source, target, from, options, control, sink);
}

std::string differenceCountInWords(const WholeDifference& whole) {
    if (whole.moreHunks) {
        return "more than " + groupedNumber(whole.hunkCount) + " differences";
    }
    if (whole.hunkCount == 0) {
        return "no differences";
    }
    return groupedNumber(whole.hunkCount) + (whole.hunkCount == 1 ? " difference" : " differences");
}

} // namespace twinlook
