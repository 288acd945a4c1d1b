/*
 * Writes the different pairs of a finished run as a unified diff, reading the files again.
 * writePatch walks the entries of the different report, checks both files of a pair with
 * unpatchableLines before any of its bytes go out, and then has writeHunks send the hunks through
 * two sinks: one that puts the file headers before the first hunk, and RawOut, which writes the
 * bytes. Patch text goes to out and messages to err. A pair that is left out or cannot be read
 * does not stop the loop; it makes the result true.
 */
#include "cli/patch.h"

#include "cli/messages.h"
#include "cli/unified.h"
#include "core/difference/difference.h"
#include "core/files/file_services.h"
#include "core/files/shown_name.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <vector>

namespace twinlook {

namespace {

// The lines as they are, one after the other, unindented.
class RawOut : public HunkLineOut {
public:
    explicit RawOut(std::ostream& out) : out_(out) {}

    // Hunk headers end in LF while the files' own lines end in CR LF, so out must pass bytes
    // unchanged, without translating line ends.
    void header(std::int64_t s, std::int64_t sc, std::int64_t t, std::int64_t tc) override {
        out_ << hunkHeader(s, sc, t, tc) << '\n';
    }
    void begin(char mark) override { out_ << mark; }
    void piece(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void end(LineEnd end) override {
        // Every line end is a CR LF: pairs with others were left out
        // before (unpatchableLines).
        if (end == LineEnd::None) {
            // The first newline closes the line that has no end of its own, so that the marker
            // starts on a line by itself.
            out_ << "\n\\ No newline at end of file\n";
        } else {
            out_ << "\r\n";
        }
    }

private:
    std::ostream& out_;
};

// A file's modification time as diff -u writes it, in local time:
// "2027-01-03 07:02:10.123456789 +0100"; empty when it cannot be had.
std::string fileTime(const std::string& path) {
    // With the error_code form a file that is gone gives an empty time instead of an exception;
    // headerLine then leaves out the tab as well.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(std::filesystem::path(path), error);
    if (error) {
        return {};
    }
    const auto system = std::chrono::file_clock::to_sys(written);
    // Rounds down, not towards zero, so that the fraction is never negative: 0.25 s before 1970
    // becomes second -1 and a fraction of .750000000.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(system);
    const auto nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(system - seconds).count();
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char date[64];
    char zone[16];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
#ifdef _WIN32
    // Windows' %z is the zone's name: the offset is worked out instead, from
    // the same moment read as local time.
    std::tm utc{};
    gmtime_s(&utc, &t);
    // mktime reads the UTC fields as if they were local time, and the distance to t is the offset.
    // The daylight saving flag must match local's, or mktime could shift the result by the saving.
    // One hour east of UTC, the difference is 3600 s, offset is 60 minutes and zone becomes
    // "+0100".
    utc.tm_isdst = local.tm_isdst;
    const long offset = static_cast<long>(std::difftime(t, std::mktime(&utc))) / 60;
    std::snprintf(zone, sizeof zone, "%c%02ld%02ld", offset < 0 ? '-' : '+',
                  (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
#else
    std::strftime(zone, sizeof zone, "%z", &local);
#endif
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09lld", static_cast<long long>(nanos));
    return std::string(date) + fraction + " " + zone;
}

// A header line: "--- name\ttime".
std::string headerLine(const char* mark, const std::string& name, const std::string& path) {
    const std::string time = fileTime(path);
    return std::string(mark) + " " + name + (time.empty() ? "" : "\t" + time) + "\n";
}

// The target's name as the patch gives it: relative to the working
// directory when it lies under it, with '/' between its parts on every
// platform (the separator patch tools and git read everywhere).
std::string targetName(const CompareState& state, const std::string& name) {
    // A plain prefix test: with workDir "/w/" and targetDir "/w/t/", the name "a.txt" gives
    // "t/a.txt". A target elsewhere keeps its whole path. Both directories must end in a
    // separator, as nothing is put between them and the name.
    std::string path = state.targetDir.rfind(state.workDir, 0) == 0
                           ? state.targetDir.substr(state.workDir.size()) + name
                           : state.targetDir + name;
#ifdef _WIN32
    // Done on Windows alone: elsewhere a backslash may be part of a file's name.
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

} // namespace

// Goes through the file byte by byte, with before carrying the last byte from one block to the
// next, so that a CR LF split between two blocks still counts as one line end. "a\r\n" passes,
// "a\nb" stops at the LF and "a\rb" stops at the b. An empty file passes. A read error is returned
// as a reason too, so the pair is left out.
std::optional<std::string> unpatchableLines(const InputFile& file) {
    constexpr std::size_t kBlock = std::size_t{256} * 1024;
    std::vector<char> block(kBlock);
    char before = 0; // the byte before the block
    for (std::uint64_t at = 0;; at += kBlock) {
        const std::ptrdiff_t n = file.readFullAt(at, block.data(), kBlock);
        if (n < 0) {
            return reasonText(file.error());
        }
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            const char c = block[static_cast<std::size_t>(i)];
            if (c == '\n' && before != '\r') {
                return std::string(
                    "a line holds an LF alone, which patch tools take for a line end");
            }
            if (before == '\r' && c != '\n') {
                return std::string("a line ends in CR alone, which patch tools do not split");
            }
            before = c;
        }
        // A short block is the end of the file. When the size is an exact multiple of kBlock, one
        // more read returns 0 and ends the loop here.
        if (n < static_cast<std::ptrdiff_t>(kBlock)) {
            break;
        }
    }
    // A CR as the file's last byte has no following byte to expose it in the loop, so it is tested
    // once the reading is over.
    if (before == '\r') {
        return std::string("a line ends in CR alone, which patch tools do not split");
    }
    return std::nullopt;
}

bool writePatch(std::ostream& out, std::ostream& err, const CompareState& state,
                std::size_t context) {
    bool trouble = false;
    for (std::size_t entry = 0;; ++entry) {
        const std::optional<ComparedPair> pair = differentEntry(state, entry);
        if (!pair) {
            break;
        }
        // The different report has entries without a target file as well; they are passed over
        // without counting as trouble.
        if (pair->finding.missing) {
            continue;
        }
        const std::string sourcePath = pair->workDir + pair->name;
        const std::string targetPath = pair->targetDir + pair->name;
        std::optional<std::string> why;
        {
            // Both files are opened and checked before the pair writes anything, so that a pair
            // left out leaves no half-written headers in the patch. The enclosing block closes
            // them again before writeHunks reads the pair.
            const InputFile source(Directory(pair->workDir), pair->name);
            const InputFile target(Directory(pair->targetDir), pair->name);
            if (!source.isOpen()) {
                err << kProgram << escapeName(sourcePath) << ": " << reasonText(source.error())
                    << '\n';
                trouble = true;
                continue;
            }
            if (!target.isOpen()) {
                err << kProgram << escapeName(targetPath) << ": " << reasonText(target.error())
                    << '\n';
                trouble = true;
                continue;
            }
            why = unpatchableLines(source);
            if (!why) {
                why = unpatchableLines(target);
            }
        }
        if (why) {
            err << kProgram << escapeName(sourcePath) << ": left out of the patch: " << *why
                << '\n';
            trouble = true;
            continue;
        }
        RawOut lines(out);
        // Lives outside the sink, which holds a reference to it; each pair starts with a fresh one
        // and so gets its own headers.
        bool headed = false;
        // The headers go out with the first hunk: a pair that has become the
        // same has none.
        struct Headed : HunkLineOut {
            HunkLineOut& inner;
            std::ostream& out;
            std::string head;
            bool& done;
            Headed(HunkLineOut& i, std::ostream& o, std::string h, bool& d)
                : inner(i), out(o), head(std::move(h)), done(d) {}
            void header(std::int64_t s, std::int64_t sc, std::int64_t t, std::int64_t tc) override {
                // Only the first hunk of a pair finds done false; later hunks go straight to
                // inner.
                if (!done) {
                    out << head;
                    done = true;
                }
                inner.header(s, sc, t, tc);
            }
            void begin(char mark) override { inner.begin(mark); }
            void piece(std::string_view bytes) override { inner.piece(bytes); }
            void end(LineEnd end) override { inner.end(end); }
        } headed_out(lines, out,
                     headerLine("---", pair->name, sourcePath) +
                         headerLine("+++", targetName(state, pair->name), targetPath),
                     headed);
        const HunksWritten written = writeHunks(*pair, context, headed_out, {}, true);
        if (written.scan.verdict == PairVerdict::CannotReadSource ||
            written.scan.verdict == PairVerdict::CannotReadTarget) {
            err << kProgram
                << escapeName(written.scan.verdict == PairVerdict::CannotReadSource ? sourcePath
                                                                                    : targetPath)
                << ": " << written.scan.reason << '\n';
            trouble = true;
        } else if (!written.changedSinceRun.empty()) {
            // A pair that changed since the run is mentioned but is not trouble, so it leaves the
            // returned value as it was.
            err << kProgram << escapeName(sourcePath) << ": " << written.changedSinceRun << '\n';
        }
    }
    return trouble;
}

} // namespace twinlook
