/*
 * Writes the differences of one file pair as unified hunks, either as indented text or as a JSON
 * array. writeHunks opens both files, scans them for changes and hands each change to a Writer,
 * which gathers neighbouring changes into groups and sends finished lines to a HunkLineOut. With
 * context, a group is kept only as its first and last change, so its lines are read from the files
 * a second time when it is flushed. Both outputs pass line bytes through a VisibleStream, and the
 * JSON one adds string escaping behind it. The two print functions wrap this and turn a failed
 * reading, or files that no longer give the run's finding, into a note.
 */
#include "cli/unified.h"

#include "core/files/file_services.h"
#include "core/files/shown_name.h"
#include "core/scan/line_reader.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace twinlook {

namespace {

constexpr const char* kIndent = "    ";
constexpr std::size_t kLineBlock = std::size_t{64} * 1024;

// The first line of a range as GNU diff numbers it: an empty range is named
// by the line before it.
std::int64_t rangeStart(std::int64_t before, std::int64_t count) {
    return count == 0 ? before : before + 1;
}

// A line's bytes made visible as --show-lines shows them, given in pieces:
// a character split between pieces is put together first, and spaces at the
// end of the line are counted until it is known whether they end it.
class VisibleStream {
public:
    explicit VisibleStream(std::ostream& out) : out_(out) {}

    // Between calls at most one of spaces_ and carry_ is in use: carry_ is filled only when the
    // text does not end in a space. Given "ab  " and then "c", the first call writes "ab" and
    // counts two spaces, the second writes those two and "c".
    void add(std::string_view piece) {
        if (piece.empty()) {
            return;
        }
        if (spaces_ > 0) {
            // More spaces still leave open whether the line ends here, so they only add to the
            // count.
            if (piece.find_first_not_of(' ') == std::string_view::npos) {
                spaces_ += piece.size();
                return;
            }
            out_ << std::string(spaces_, ' ');
            spaces_ = 0;
        }
        std::string_view text = piece;
        if (!carry_.empty()) {
            // The joined text lives in a member of its own because text views it until the end of
            // the call, while carry_ is cleared here and may be filled again below from that view.
            joined_ = carry_;
            joined_.append(piece);
            carry_.clear();
            text = joined_;
        }
        const std::size_t lastNonSpace = text.find_last_not_of(' ');
        const std::size_t keep = lastNonSpace == std::string_view::npos ? 0 : lastNonSpace + 1;
        spaces_ = text.size() - keep;
        text = text.substr(0, keep);
        // With a space after it, an open UTF-8 sequence can no longer be completed, so bytes are
        // held back only when the text runs up to the end of the piece.
        if (spaces_ == 0) {
            const std::size_t whole = wholeCharacters(text);
            carry_.assign(text.substr(whole));
            text = text.substr(0, whole);
        }
        if (plain(text)) {
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        } else {
            out_ << visibleText(text, false);
        }
    }

    // Must be called once at the end of each line: it writes what was held back, now known to end
    // the line, and resets the state so that nothing leaks into the next line.
    void finish() {
        out_ << visibleText(carry_ + std::string(spaces_, ' '), true);
        carry_.clear();
        spaces_ = 0;
    }

private:
    // Printable ASCII without a backslash shows as it is.
    static bool plain(std::string_view text) {
        for (const char c : text) {
            // Bytes from 0x80 up fail this test whether char is signed (they are negative, below
            // 0x20) or unsigned (above 0x7E).
            if (c < 0x20 || c > 0x7E || c == '\\') {
                return false;
            }
        }
        return true;
    }

    // The length of text without a UTF-8 sequence that its end leaves open.
    static std::size_t wholeCharacters(std::string_view text) {
        // Three bytes back are enough, since a sequence of at most four bytes that is still open
        // shows at most three. Text ending in E2 82 finds the lead E2 at back 2 with length 3, so
        // both bytes are left off; ending in E2 82 AC it finds E2 at back 3 and the text counts as
        // whole.
        for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
            const auto byte = static_cast<unsigned char>(text[text.size() - back]);
            if ((byte & 0xC0) == 0x80) {
                continue; // a continuation byte: look further back for its lead
            }
            std::size_t length = 1;
            // Bytes that cannot lead a valid sequence, such as C0, C1 or F5, keep length 1 and are
            // never held back to wait for more.
            if (byte >= 0xC2 && byte <= 0xDF) {
                length = 2;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                length = 3;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                length = 4;
            }
            return length > back ? text.size() - back : text.size();
        }
        return text.size();
    }

    std::ostream& out_;
    std::string carry_;
    std::string joined_;
    std::size_t spaces_ = 0;
};

// -u's lines: indented, escaped, without their line ends.
class IndentedOut : public HunkLineOut {
public:
    explicit IndentedOut(std::ostream& out) : out_(out), visible_(out) {}

    void header(std::int64_t s, std::int64_t sc, std::int64_t t, std::int64_t tc) override {
        out_ << kIndent << hunkHeader(s, sc, t, tc) << '\n';
    }
    // The mark goes straight to out_, not through visible_: the blank of a context line would
    // otherwise be counted as a space that may end the line.
    void begin(char mark) override { out_ << kIndent << mark; }
    void piece(std::string_view bytes) override { visible_.add(bytes); }
    void end(LineEnd) override {
        visible_.finish();
        out_ << '\n';
    }

private:
    std::ostream& out_;
    VisibleStream visible_;
};

// Bytes already made visible (printable, escapes as backslash sequences),
// passed on as the inside of a JSON string.
class JsonStringBuf : public std::streambuf {
public:
    explicit JsonStringBuf(std::ostream& out) : out_(out) {}

protected:
    // No buffer is ever set, so single characters arrive here at once and runs of them come
    // through xsputn. A backslash is doubled so that a JSON reader gets back the visible form,
    // escapes included; a"b becomes a\"b.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            const char ch = traits_type::to_char_type(c);
            if (ch == '"' || ch == '\\') {
                out_.put('\\');
            }
            out_.put(ch);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) {
            overflow(traits_type::to_int_type(s[i]));
        }
        return n;
    }

private:
    std::ostream& out_;
};

// --format=json's hunks: an array of hunk objects, each line one string.
class JsonOut : public HunkLineOut {
public:
    explicit JsonOut(std::ostream& out) : out_(out), buf_(out), inner_(&buf_), visible_(inner_) {}

    void header(std::int64_t s, std::int64_t sc, std::int64_t t, std::int64_t tc) override {
        // Each header but the first closes the hunk before it, as a hunk's end is not announced.
        // The last one is left open for finish().
        out_ << (hunks_++ == 0 ? "" : "]}, ") << "{\"source\": {\"start\": " << s
             << ", \"count\": " << sc << "}, \"target\": {\"start\": " << t << ", \"count\": " << tc
             << "}, \"lines\": [";
        lines_ = 0;
    }
    void begin(char mark) override { out_ << (lines_++ == 0 ? "\"" : ", \"") << mark; }
    void piece(std::string_view bytes) override { visible_.add(bytes); }
    void end(LineEnd) override {
        visible_.finish();
        // The line's text runs through inner_ while the quotes go to out_ directly, so inner_ is
        // flushed before the closing quote is written.
        inner_.flush();
        out_ << '"';
    }
    // To be called once after the last line. Without any hunk it writes nothing, which leaves the
    // caller's brackets as an empty array.
    void finish() {
        if (hunks_ > 0) {
            out_ << "]}";
        }
    }

private:
    std::ostream& out_;
    // buf_, inner_ and visible_ must stay declared in this order: each is built on the one before
    // it.
    JsonStringBuf buf_;
    std::ostream inner_;
    VisibleStream visible_;
    std::size_t hunks_ = 0;
    std::size_t lines_ = 0;
};

// A place of both files where the reading of context can start again: the
// source's offset and the lines before it.
struct SourcePlace {
    std::uint64_t offset = 0;
    std::int64_t line = 0;
};

// The writing of one pair's hunks.
class Writer {
public:
    Writer(InputFile& source, InputFile& target, std::size_t context, HunkLineOut& out,
           SourcePlace start, const WholeOptions& options)
        : options_(options), source_(source), target_(target),
          context_(static_cast<std::int64_t>(context)), out_(out),
          lines_(source, kLineBlock, nullptr), targetLines_(target, kLineBlock, nullptr),
          restart_(start) {
        // The readers must split lines as the comparison does; otherwise the line counts of the
        // changes would not fit the lines read back here.
        if (options.rules) {
            lines_.setLineEnds(options.rules->rules().lineEnds);
            targetLines_.setLineEnds(options.rules->rules().lineEnds);
        }
    }

    // A change of the first reading.
    void add(const Change& c, const HeldLines& held) {
        if (context_ == 0) {
            // Alone in its hunk: written at once, from the bytes read if held.
            header(c, c, 0, 0);
            writeChange(c, held);
            return;
        }
        if (group_ && c.sourceBefore - end(last_) <= 2 * context_) {
            last_ = c;
            alone_ = false;
            return;
        }
        // The old group has to be written before first_, last_ and firstFoundFrom_ are
        // overwritten. Its full trailing context is there, as the gap is more than twice that. For
        // the very first change this does nothing.
        flush(context_);
        group_ = true;
        first_ = last_ = c;
        firstFoundFrom_ = held.foundFrom;
        alone_ = true;
    }

    // The files were read to their ends: the last hunk's context after it is
    // what is left of the source.
    void finish(std::int64_t sourceLines) {
        if (group_) {
            flush(std::min(context_, sourceLines - end(last_)));
        }
    }

    bool failed() const { return lines_.failed() || targetLines_.failed() || rereadFailed_; }
    int error() const { return lines_.failed() ? lines_.error() : targetLines_.error(); }

private:
    static std::int64_t end(const Change& c) { return c.sourceBefore + c.sourceCount; }

    void header(const Change& first, const Change& last, std::int64_t lead, std::int64_t trail) {
        const std::int64_t s0 = first.sourceBefore - lead;
        const std::int64_t t0 = first.targetBefore - lead;
        const std::int64_t sc = end(last) + trail - s0;
        const std::int64_t tc = last.targetBefore + last.targetCount + trail - t0;
        out_.header(rangeStart(s0, sc), sc, rangeStart(t0, tc), tc);
    }

    // n lines of reader from where it stands, with mark.
    void writeLines(LineReader& reader, std::int64_t n, char mark) {
        // The end of the file stops the loop even when n lines were announced, for instance when
        // the file has become shorter since the scan.
        for (std::int64_t k = 0; k < n && !reader.atEnd(); ++k) {
            out_.begin(mark);
            const LineSpan span = reader.readLine([&](std::string_view p) { out_.piece(p); });
            out_.end(span.end);
        }
    }

    void writeChange(const Change& c, const HeldLines& held) {
        if (held.held) {
            for (const HeldLine& l : held.source) {
                out_.begin('-');
                out_.piece(l.bytes);
                out_.end(l.end);
            }
            for (const HeldLine& l : held.target) {
                out_.begin('+');
                out_.piece(l.bytes);
                out_.end(l.end);
            }
            return;
        }
        lines_.seek(c.sourceStart);
        writeLines(lines_, c.sourceCount, '-');
        targetLines_.seek(c.targetStart);
        writeLines(targetLines_, c.targetCount, '+');
    }

    // The group of changes from first_ to last_, with trail lines after it.
    void flush(std::int64_t trail) {
        if (!group_) {
            return;
        }
        group_ = false;
        // The lead cannot reach back past restart_: with 2 lines between it and the change and
        // context 3, the lead is 2. This also keeps a hunk from repeating the trailing context of
        // the one before.
        const std::int64_t lead = std::min(context_, first_.sourceBefore - restart_.line);
        header(first_, last_, lead, trail);
        lines_.seek(restart_.offset);
        // Only line ends are known to the reader, so the lines between the restart place and the
        // lead are read and dropped to get there.
        for (std::int64_t k = restart_.line; k < first_.sourceBefore - lead && !lines_.atEnd();
             ++k) {
            lines_.readLine();
        }
        writeLines(lines_, lead, ' ');
        // Only the position of a lone change was kept, not its bytes, so it is read from its own
        // offsets; there is no need to scan for changes again.
        if (alone_) {
            writeChange(first_, {});
        } else {
            rewrite();
        }
        // Writing the change may have left lines_ elsewhere or not moved it at all, hence the seek
        // to where the last change ends in the source.
        lines_.seek(last_.sourceEnd);
        writeLines(lines_, trail, ' ');
        // Offset and line number must name the same place, as the next lead is counted from one
        // and read from the other.
        restart_ = {lines_.offset(), end(last_) + trail};
    }

    // A group of several changes: read again from its first change, the
    // changes found again as the first reading found them (from where the
    // alignment that found the first began: the reading depends on the bytes
    // from there on only), the lines between them written as context.
    void rewrite() {
        const Change first = first_;
        const Change last = last_;
        std::optional<Change> before;
        const ChangeScan scan = scanChanges(
            source_, target_, firstFoundFrom_,
            [&](const Change& c, const HeldLines& held) {
                if (c.sourceBefore < first.sourceBefore) {
                    return true; // found with it, before the group
                }
                if (before) {
                    lines_.seek(before->sourceEnd);
                    writeLines(lines_, c.sourceBefore - end(*before), ' ');
                }
                writeChange(c, held);
                before = c;
                // False at the group's last change, so that the reading does not go on into later
                // changes.
                return c.sourceBefore < last.sourceBefore;
            },
            options_);
        // Kept once set: a later group that reads well must not hide an earlier failure.
        rereadFailed_ = rereadFailed_ || scan.verdict == PairVerdict::CannotReadSource ||
                        scan.verdict == PairVerdict::CannotReadTarget;
    }

    const WholeOptions& options_;
    InputFile& source_;
    InputFile& target_;
    std::int64_t context_;
    HunkLineOut& out_;
    LineReader lines_;
    LineReader targetLines_;
    SourcePlace restart_;
    bool group_ = false;
    bool alone_ = true;
    bool rereadFailed_ = false;
    Change first_;
    Change last_;
    ChangeStart firstFoundFrom_;
};

} // namespace

std::string hunkHeader(std::int64_t sourceStart, std::int64_t sourceCount, std::int64_t targetStart,
                       std::int64_t targetCount) {
    const auto range = [](std::int64_t start, std::int64_t count) {
        // Only a count of 1 is dropped; 0 is written out, as in "4,0".
        return count == 1 ? std::to_string(start)
                          : std::to_string(start) + "," + std::to_string(count);
    };
    return "@@ -" + range(sourceStart, sourceCount) + " +" + range(targetStart, targetCount) +
           " @@";
}

std::optional<std::size_t> parseContextLines(std::string_view text) {
    // Nine digits at most keep the value at 999999999, which fits a 32-bit unsigned long, so stoul
    // cannot throw for range. Signs and blanks are refused; leading zeros count as digits, so
    // "007" is 7 but ten digits are refused whatever their value.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(std::string(text)));
}

HunksWritten writeHunks(const ComparedPair& pair, std::size_t context, HunkLineOut& out,
                        const std::function<void(const std::string& changed)>& onFirst,
                        bool exactEnds) {
    HunksWritten written;
    InputFile source(Directory(pair.workDir), pair.name);
    InputFile target(Directory(pair.targetDir), pair.name);
    // The source is checked first, so it is the one named when neither file opens. The return
    // comes before onFirst and before any output line.
    for (const auto& [file, verdict] :
         {std::pair<const InputFile*, PairVerdict>{&source, PairVerdict::CannotReadSource},
          {&target, PairVerdict::CannotReadTarget}}) {
        if (!file->isOpen()) {
            written.scan.verdict = verdict;
            written.scan.error = file->error();
            written.scan.reason = reasonText(file->error());
            return written;
        }
    }
    const ResumePoint from = wholeStart(pair, source, target, context);
    WholeOptions options = wholeOptions(pair);
    options.exactLineEnds = exactEnds;
    // The writer starts at the same place as the scan, so that its line numbers and those of the
    // changes count from one origin.
    Writer writer(source, target, context, out, SourcePlace{from.sourceOffset, from.lines},
                  options);
    bool first = true;
    written.scan = scanChanges(
        source, target, from,
        [&](const Change& c, const HeldLines& held) {
            if (first) {
                first = false;
                // The scan is still running and has no verdict to hand over yet, but a change in
                // hand already means Different. This has to come before writer.add, which may
                // write a hunk at once.
                ChangeScan found;
                found.verdict = PairVerdict::Different;
                written.changedSinceRun = changeSinceRun(pair, found, c);
                if (onFirst) {
                    onFirst(written.changedSinceRun);
                }
            }
            writer.add(c, held);
            return true;
        },
        options);
    if (written.scan.verdict == PairVerdict::Same) {
        written.changedSinceRun = changeSinceRun(pair, written.scan, std::nullopt);
        if (onFirst) {
            onFirst(written.changedSinceRun);
        }
    }
    // After a failed scan the number of source lines is not known to be complete, so a group still
    // waiting is left unwritten.
    if (written.scan.verdict == PairVerdict::Different ||
        written.scan.verdict == PairVerdict::Same) {
        writer.finish(written.scan.sourceLines);
    }
    // An error of the scan itself takes precedence over one met while reading lines back.
    if (writer.failed() && written.scan.error == 0) {
        written.scan.verdict = PairVerdict::CannotReadSource;
        written.scan.error = writer.error();
        written.scan.reason = reasonText(written.scan.error);
    }
    return written;
}

namespace {

// What standard error is to say of written hunks, if anything.
std::optional<UnifiedNote> noteOf(const ComparedPair& pair, const HunksWritten& written) {
    // A failed reading is reported ahead of a changed finding, so a pair gives one note at most.
    if (written.scan.verdict == PairVerdict::CannotReadSource ||
        written.scan.verdict == PairVerdict::CannotReadTarget) {
        const std::string& dir =
            written.scan.verdict == PairVerdict::CannotReadTarget ? pair.targetDir : pair.workDir;
        return UnifiedNote{escapeName(dir + pair.name) + ": " + written.scan.reason, true};
    }
    if (!written.changedSinceRun.empty()) {
        return UnifiedNote{escapeName(pair.workDir + pair.name) + ": " + written.changedSinceRun,
                           false};
    }
    return std::nullopt;
}

} // namespace

std::optional<UnifiedNote> printUnified(std::ostream& out, const ComparedPair& pair,
                                        std::size_t context) {
    IndentedOut lines(out);
    // The note on changed files is printed from the callback to stand above the first hunk; a
    // reading failure is known only after the hunks and follows them.
    const HunksWritten written = writeHunks(pair, context, lines, [&](const std::string& changed) {
        if (!changed.empty()) {
            out << kIndent << "! " << changed << '\n';
        }
    });
    std::optional<UnifiedNote> note = noteOf(pair, written);
    if (note && note->trouble) {
        out << kIndent << "! the difference could not be read: " << written.scan.reason << '\n';
    }
    return note;
}

std::optional<UnifiedNote> printJsonHunks(std::ostream& out, const ComparedPair& pair,
                                          std::size_t context) {
    JsonOut lines(out);
    out << '[';
    const HunksWritten written = writeHunks(pair, context, lines);
    lines.finish();
    out << ']';
    std::optional<UnifiedNote> note = noteOf(pair, written);
    if (note) {
        // The output is a fragment: the caller must be inside a JSON object with the array's name
        // already written, as the note follows as a second member of that object. Without a note
        // the member is left out.
        out << ", \"hunksNote\": \"";
        JsonStringBuf buf(out);
        std::ostream inner(&buf);
        inner << (note->trouble ? "the difference could not be read: " + written.scan.reason
                                : written.changedSinceRun);
        inner.flush();
        out << '"';
    }
    return note;
}

} // namespace twinlook
