// The whole difference of real files: hunks checked against a quadratic
// longest common subsequence on small random pairs and against GNU diff on
// larger ones, line ends by the comparison's rules, windows too small for a
// change, the hunk cap, context, the differing bytes of a changed line, stop
// and progress.
#include "core/difference/whole_difference.h"
#include "core/files/file_services.h"
#include "core/run_comparison.h"
#include "core/scan/line_reader.h"
#include "core/scan/run_control.h"
#include "gnu_diff.h"
#include "test_dir.h"
#include "tests/whole_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace twinlook {
namespace {

using testing::runComparison;
using testing::RunOutcome;
using testing::TestDir;

// The lines of bytes by the rules, written independently of the product: CR
// and CR LF end a line, a lone LF is part of its line.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    // Tells a last line without a line end from nothing at all after the last line end: "a\rb" has
    // two lines, "a\r" has one.
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            lines.push_back(line);
            line.clear();
            open = false;
            // Only an LF directly after the CR belongs to the line end. In "x\r\n\ny\r" the second
            // LF stays, which gives "x" and "\ny".
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += bytes[i];
            open = true;
        }
    }
    if (open) {
        lines.push_back(line);
    }
    return lines;
}

// Quadratic table: t[i][j] is the length of the longest common subsequence of a from i on and b
// from j on. The extra row and column stay 0 and stand for an exhausted side. For {a, b, c} and
// {a, c} the result is 2. Time and memory grow with the product of the sizes, so it suits short
// inputs only.
std::size_t lcsLength(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Runs from the end because each cell needs its neighbours below and to the right. The test
    // before the decrement lets the unsigned index stop after 0 without wrapping.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
        }
    }
    return t[0][0];
}

// word, then i, then end.
std::string numbered(const char* word, int i, const char* end) {
    std::string text(word);
    text += std::to_string(i);
    text += end;
    return text;
}

// Style 0 is CR LF, 1 is CR, and a higher one picks either at each call. Only the mixed style
// draws from rng.
const char* endBytes(std::mt19937& rng, int style) {
    static const char* const kEnds[] = {"\r\n", "\r"};
    if (style < 2) {
        return kEnds[style];
    }
    return kEnds[rng() % 2]; // mixed
}

// The inverse of linesOf, provided that no line contains a CR or starts with an LF: after a bare
// CR, such an LF would be read as the rest of the line end.
std::string joined(const std::vector<std::string>& lines, std::mt19937& rng, int style,
                   bool lastEnded = true) {
    // An empty last line needs its line end to be a line at all.
    lastEnded = lastEnded || (!lines.empty() && lines.back().empty());
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        if (lastEnded || i + 1 < lines.size()) {
            bytes += endBytes(rng, style);
        }
    }
    return bytes;
}

struct Pair {
    TestDir dir;
    std::string source;
    std::string target;
};

// Writes both texts to fresh files and reads their difference from the very start. The directory
// goes away on return, so the result must not be used to read the files again. s and t are
// declared after dir and are therefore destroyed before the tree is removed.
WholeDifference wholeOf(const std::string& source, const std::string& target,
                        const WholeOptions& options = {}, RunControl* control = nullptr) {
    TestDir dir;
    dir.createFile("s", source);
    dir.createFile("t", target);
    InputFile s(dir.path("s"));
    InputFile t(dir.path("t"));
    return readWholeDifference(s, t, ResumePoint{}, options, control);
}

// A kept line is the line, or a cut of it when it is long.
void expectShows(const ShownLine& shown, const std::string& line) {
    // length is that of the full line even where the excerpt is cut.
    EXPECT_EQ(shown.length, line.size());
    if (line.size() <= kHunkLineBytes) {
        EXPECT_EQ(shown.excerpt, line);
    } else {
        // excerptStart is the excerpt's offset in the full line, so a cut is compared with the
        // same stretch of the original.
        EXPECT_EQ(shown.excerpt, line.substr(shown.excerptStart, shown.excerpt.size()));
    }
}

// Checks that the hunks are ordered, apart, carry the lines they name, and
// turn the source into the target.
void expectHunksTransform(const WholeDifference& whole, const std::vector<std::string>& a,
                          const std::vector<std::string>& b) {
    // Replays the difference: equal stretches are copied from a, changed ones from b, and the
    // result must be b. A failed ASSERT leaves this helper but not the test that called it.
    std::vector<std::string> rebuilt;
    // si and ti count the lines already consumed on each side, which makes them the zero-based
    // index of the next line.
    std::int64_t si = 0;
    std::int64_t ti = 0;
    for (const Hunk& h : whole.hunks) {
        // Equality is allowed: where a window ends before the sides meet, the next hunk may follow
        // directly.
        ASSERT_GE(h.sourceBefore, si);
        // Lines outside the hunks pair up one to one, so both sides must advance by the same
        // number between two hunks.
        ASSERT_EQ(h.sourceBefore - si, h.targetBefore - ti) << "equal stretch lengths";
        ASSERT_GT(h.sourceCount + h.targetCount, 0);
        for (; si < h.sourceBefore; ++si, ++ti) {
            ASSERT_EQ(a[static_cast<std::size_t>(si)], b[static_cast<std::size_t>(ti)]);
            rebuilt.push_back(a[static_cast<std::size_t>(si)]);
        }
        // Every changed line must have been kept, not just counted.
        ASSERT_EQ(h.source.size(), static_cast<std::size_t>(h.sourceCount));
        ASSERT_EQ(h.target.size(), static_cast<std::size_t>(h.targetCount));
        for (std::int64_t k = 0; k < h.sourceCount; ++k) {
            expectShows(h.source[static_cast<std::size_t>(k)].line,
                        a[static_cast<std::size_t>(si + k)]);
            // Line numbers start at 1 while si counts the lines before the hunk. With si = 2, the
            // first changed line is number 3.
            EXPECT_EQ(h.source[static_cast<std::size_t>(k)].line.number, si + k + 1);
        }
        for (std::int64_t k = 0; k < h.targetCount; ++k) {
            expectShows(h.target[static_cast<std::size_t>(k)].line,
                        b[static_cast<std::size_t>(ti + k)]);
            EXPECT_EQ(h.target[static_cast<std::size_t>(k)].line.number, ti + k + 1);
            rebuilt.push_back(b[static_cast<std::size_t>(ti + k)]);
        }
        si += h.sourceCount;
        ti += h.targetCount;
    }
    // What follows the last hunk is equal on both sides, so the remainders must have the same
    // length; the comparison of rebuilt with b then checks their content.
    ASSERT_EQ(a.size() - static_cast<std::size_t>(si), b.size() - static_cast<std::size_t>(ti));
    for (; static_cast<std::size_t>(si) < a.size(); ++si) {
        rebuilt.push_back(a[static_cast<std::size_t>(si)]);
    }
    EXPECT_EQ(rebuilt, b);
    EXPECT_EQ(whole.sourceLines, static_cast<std::int64_t>(a.size()));
    EXPECT_EQ(whole.targetLines, static_cast<std::int64_t>(b.size()));
    // True only where the hunk cap was not reached, so callers must leave maxHunks large enough.
    EXPECT_EQ(whole.hunkCount, whole.hunks.size());
    EXPECT_EQ(whole.verdict, whole.hunks.empty() ? PairVerdict::Same : PairVerdict::Different);
}

// Each hunk's context: the contextLines source lines on each side of it, as
// far as the hunks beside it and the file leave room.
void expectContext(const WholeDifference& whole, const std::vector<std::string>& a,
                   std::size_t contextLines) {
    for (std::size_t h = 0; h < whole.hunks.size(); ++h) {
        const Hunk& hunk = whole.hunks[h];
        // Context may not reach into the hunk before, so the room starts where that hunk's source
        // lines end, or at the top of the file for the first hunk.
        const std::int64_t previousEnd =
            h == 0 ? 0 : whole.hunks[h - 1].sourceBefore + whole.hunks[h - 1].sourceCount;
        const std::int64_t nextStart = h + 1 < whole.hunks.size()
                                           ? whole.hunks[h + 1].sourceBefore
                                           : static_cast<std::int64_t>(a.size());
        const auto want = static_cast<std::int64_t>(contextLines);
        const std::int64_t end = hunk.sourceBefore + hunk.sourceCount;
        ASSERT_EQ(static_cast<std::int64_t>(hunk.before.size()),
                  std::min(want, hunk.sourceBefore - previousEnd))
            << "hunk " << h;
        ASSERT_EQ(static_cast<std::int64_t>(hunk.after.size()), std::min(want, nextStart - end))
            << "hunk " << h;
        for (std::size_t k = 0; k < hunk.before.size(); ++k) {
            // The context before a hunk ends right above it. With sourceBefore 5 and two lines, k
            // = 0 gives 5 - 2 + 1 = 4 and k = 1 gives 5.
            const std::int64_t number =
                hunk.sourceBefore - static_cast<std::int64_t>(hunk.before.size() - k) + 1;
            EXPECT_EQ(hunk.before[k].line.number, number);
            // Compares the excerpt with the entire line, so this helper is for lines short enough
            // to be kept uncut.
            EXPECT_EQ(hunk.before[k].line.excerpt, a[static_cast<std::size_t>(number - 1)]);
        }
        for (std::size_t k = 0; k < hunk.after.size(); ++k) {
            const std::int64_t number = end + static_cast<std::int64_t>(k) + 1;
            EXPECT_EQ(hunk.after[k].line.number, number);
            EXPECT_EQ(hunk.after[k].line.excerpt, a[static_cast<std::size_t>(number - 1)]);
        }
    }
}

// Small random pairs over a few distinct lines (so that many alignments tie):
// the hunks turn one side into the other and change no more lines than a
// longest common subsequence leaves.
TEST(WholeDifference, SmallRandomPairsAreMinimal) {
    std::mt19937 rng(27);
    // Includes the empty line and a line with a lone LF inside, the two that a wrong line rule
    // would most easily split or lose.
    const std::vector<std::string> alphabet = {"a", "b", "c", "", "a\nb", "dd"};
    for (int round = 0; round < 400; ++round) {
        // 0 to 29 lines, so an empty file on either side can come up as well.
        std::vector<std::string> a(rng() % 30);
        std::vector<std::string> b(rng() % 30);
        for (auto& l : a) {
            l = alphabet[rng() % alphabet.size()];
        }
        for (auto& l : b) {
            l = alphabet[rng() % alphabet.size()];
        }
        const int style = static_cast<int>(rng() % 3);
        const std::string sa = joined(a, rng, style, rng() % 2 == 0);
        const std::string sb = joined(b, rng, static_cast<int>(rng() % 3), rng() % 2 == 0);
        // Checks the test's own helpers against each other: the bytes just joined must split back
        // into the same lines.
        ASSERT_EQ(linesOf(sa), a);
        WholeOptions options;
        // Blocks of 1 to 9 bytes make lines, and the CR and LF of one line end, fall across block
        // borders.
        options.blockSize = 1 + rng() % 9;
        const WholeDifference whole = wholeOf(sa, sb, options);
        SCOPED_TRACE("round " + std::to_string(round));
        expectHunksTransform(whole, a, b);
        std::int64_t changed = 0;
        for (const Hunk& h : whole.hunks) {
            changed += h.sourceCount + h.targetCount;
        }
        // Each line outside the common subsequence is removed or added once. With 3 and 2 lines
        // and a common length of 2, the minimum is 3 + 2 - 4 = 1. Comparing the count, not the
        // hunks, allows for alignments that tie.
        EXPECT_EQ(static_cast<std::size_t>(changed), a.size() + b.size() - 2 * lcsLength(a, b));
    }
}

// Unique lines, changed by removals, additions of new lines and
// replacements: the minimal difference is then unique.
struct Edited {
    std::vector<std::string> source;
    std::vector<std::string> target;
};

// Builds a source of numbered lines and a target with at most the given number of changes, each
// removing and adding up to longest lines. lines must not be 0, since positions are drawn modulo
// it.
Edited editedPair(std::mt19937& rng, std::size_t lines, int changes, std::size_t longest) {
    Edited e;
    for (std::size_t i = 0; i < lines; ++i) {
        // The index makes the line unique; the random number only varies its text and length.
        e.source.push_back("line " + std::to_string(i) + " " + std::to_string(rng() % 1000));
    }
    std::vector<bool> start(lines, false);
    for (int c = 0; c < changes; ++c) {
        // Two draws may hit the same line, and a mark inside a removed stretch or on the line kept
        // after a change is passed over, so fewer changes than asked for can result.
        start[rng() % lines] = true;
    }
    int fresh = 0;
    for (std::size_t i = 0; i < lines;) {
        if (!start[i]) {
            e.target.push_back(e.source[i++]);
            continue;
        }
        std::size_t removed = rng() % (longest + 1);
        const std::size_t added = rng() % (longest + 1);
        // Both draws can be 0, which would leave a marked place unchanged; one line is then
        // removed.
        if (removed == 0 && added == 0) {
            removed = 1;
        }
        for (std::size_t k = 0; k < added; ++k) {
            e.target.push_back("new " + std::to_string(fresh++));
        }
        // A removal near the end is cut off at the last line.
        i = std::min(lines, i + removed);
        // One unchanged line after each change keeps changes apart.
        if (i < lines) {
            e.target.push_back(e.source[i++]);
        }
    }
    return e;
}

// The range of a hunk header at at ("a,b" or "a", a count of 1), as lines
// before it and a count; at moves past it and the space after it.
std::pair<std::int64_t, std::int64_t> rangeAt(const std::string& header, std::size_t& at) {
    const std::size_t end = header.find(' ', at);
    const std::string range = header.substr(at, end - at);
    // For "@@ -2 +1,0 @@" and at = 4, the first call reads "2" and leaves at on the '+', which the
    // caller must step over before the second call.
    at = end + 1;
    const std::size_t comma = range.find(',');
    const std::int64_t start = std::stoll(range.substr(0, comma));
    const std::int64_t count = comma == std::string::npos ? 1 : std::stoll(range.substr(comma + 1));
    // A range with lines names its first line, so the lines before it are one fewer: "2" gives {1,
    // 1}. An empty range already names the line before the gap: "1,0" gives {1, 0}.
    return {count == 0 ? start : start - 1, count};
}

// The hunk headers GNU diff gives on the same lines written with LF ends, as
// (sourceBefore, sourceCount, targetBefore, targetCount); nothing when it
// cannot be run.
std::optional<std::vector<std::array<std::int64_t, 4>>> gnuHunks(const TestDir& dir,
                                                                 const Edited& e) {
    // LF ends are what GNU diff splits lines at. The stream closes on return from the lambda,
    // before the program reads the file.
    const auto write = [&](const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(dir.path(name), std::ios::binary);
        for (const std::string& l : lines) {
            out << l << '\n';
        }
    };
    write("a.lf", e.source);
    write("b.lf", e.target);
    const std::string out = dir.path("diff.out");
    if (!testing::gnuDiffU0(dir.path("a.lf"), dir.path("b.lf"), out)) {
        return std::nullopt;
    }
    std::ifstream in(out);
    std::vector<std::array<std::int64_t, 4>> hunks;
    for (std::string line; std::getline(in, line);) {
        // Skips the two file headers and the changed lines. Those begin with '-' or '+', so no
        // text in them can pass for a hunk header.
        if (line.rfind("@@ -", 0) != 0) {
            continue;
        }
        // Past "@@ -", on the first digit of the source range.
        std::size_t at = 4;
        const auto [sb, sc] = rangeAt(line, at);
        at += 1; // the '+'
        const auto [tb, tc] = rangeAt(line, at);
        hunks.push_back({sb, sc, tb, tc});
    }
    return hunks;
}

struct GnuCase {
    const char* name;
    std::size_t lines;
    int changes;
    std::size_t longest;   // lines removed or added by one change, at most
    std::size_t window;    // look-ahead lines
    std::size_t blockSize; // bytes
};

class AgainstGnuDiff : public ::testing::TestWithParam<GnuCase> {};

TEST_P(AgainstGnuDiff, HunksAreGnuDiffs) {
#ifdef _WIN32
    GTEST_SKIP() << "GNU diff runs on the build machine only";
#endif
    const GnuCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.lines * 31 + c.window));
    for (int round = 0; round < 4; ++round) {
        const Edited e = editedPair(rng, c.lines, c.changes, c.longest);
        TestDir dir;
        const auto expected = gnuHunks(dir, e);
        if (!expected) {
            GTEST_SKIP() << "GNU diff could not be run";
        }
        WholeOptions options;
        options.windowLines = c.window;
        options.blockSize = c.blockSize;
        const int style = round % 3;
        const WholeDifference whole =
            wholeOf(joined(e.source, rng, style), joined(e.target, rng, (style + 1) % 3), options);
        std::vector<std::array<std::int64_t, 4>> got;
        for (const Hunk& h : whole.hunks) {
            got.push_back({h.sourceBefore, h.sourceCount, h.targetBefore, h.targetCount});
        }
        EXPECT_EQ(got, *expected) << "round " << round;
        EXPECT_FALSE(whole.unmet);
        expectHunksTransform(whole, e.source, e.target);
        // The same with the blocks read ahead (the window's seeks back and
        // forth start the reading ahead anew).
        WholeOptions ahead = options;
        ahead.readAheadFrom = 0;
        const WholeDifference readAhead =
            wholeOf(joined(e.source, rng, style), joined(e.target, rng, (style + 1) % 3), ahead);
        got.clear();
        for (const Hunk& h : readAhead.hunks) {
            got.push_back({h.sourceBefore, h.sourceCount, h.targetBefore, h.targetCount});
        }
        EXPECT_EQ(got, *expected) << "round " << round << ", read ahead";
        expectHunksTransform(readAhead, e.source, e.target);
        // With context, the same hunks and the lines around them.
        options.contextLines = 1 + static_cast<std::size_t>(round) * 2;
        const WholeDifference withContext =
            wholeOf(joined(e.source, rng, style), joined(e.target, rng, (style + 1) % 3), options);
        ASSERT_EQ(withContext.hunks.size(), whole.hunks.size());
        expectContext(withContext, e.source, options.contextLines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, AgainstGnuDiff,
    ::testing::Values(GnuCase{"FewLargeChanges", 3000, 20, 40, kWindowLines, kDefaultBlockSize},
                      GnuCase{"ManySmallChanges", 5000, 400, 3, kWindowLines, kDefaultBlockSize},
                      GnuCase{"SmallBlocks", 2000, 60, 5, kWindowLines, 13},
                      // Changes up to 6 lines against windows of 16 lines: the
                      // window grows and meets the sides again at its edges.
                      GnuCase{"SmallWindow", 3000, 150, 6, 16, 64}),
    [](const auto& row) { return std::string(row.param.name); });

struct LinesCase {
    const char* name;
    std::string source;
    std::string target;
    // Hunks as sourceBefore, sourceCount, targetBefore, targetCount.
    std::vector<std::array<std::int64_t, 4>> hunks;
};

class WholeDifferenceLines : public ::testing::TestWithParam<LinesCase> {};

// Checks each pair twice per block size: against the hunks in the table, and by rebuilding the
// target from lines split by linesOf.
TEST_P(WholeDifferenceLines, HunksFollowTheLineRules) {
    const LinesCase& c = GetParam();
    // Blocks of 1, 2 and 3 bytes put the border between CR and LF at different places. The result
    // must not depend on it.
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, kDefaultBlockSize}) {
        WholeOptions options;
        options.blockSize = block;
        const WholeDifference whole = wholeOf(c.source, c.target, options);
        std::vector<std::array<std::int64_t, 4>> got;
        for (const Hunk& h : whole.hunks) {
            got.push_back({h.sourceBefore, h.sourceCount, h.targetBefore, h.targetCount});
        }
        EXPECT_EQ(got, c.hunks) << "block " << block;
        expectHunksTransform(whole, linesOf(c.source), linesOf(c.target));
    }
}

// In LineAdded, a and b come before the change on both sides, no source line goes and X is added:
// {2, 0, 2, 1}. A row without hunks means equal files, which covers a different kind of line end
// and a last line without one. In TargetLonger the target's LFs end no line, so two source lines
// stand against one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeDifferenceLines,
    ::testing::Values(
        LinesCase{"BothEmpty", "", "", {}},
        LinesCase{"EmptySource", "", "a\r\nb\r\n", {{{0, 0, 0, 2}}}},
        LinesCase{"EmptyTarget", "a\r", "", {{{0, 1, 0, 0}}}},
        LinesCase{"OneLineEach", "a\r\n", "b\r\n", {{{0, 1, 0, 1}}}},
        LinesCase{"CrLfAgainstCr", "one\r\ntwo\r\nthree\r\n", "one\rtwo\rthree\r", {}},
        LinesCase{"LastLineWithoutEnd", "one\rtwo", "one\rtwo\r", {}},
        LinesCase{"LastLineWithoutEndDiffers", "one\rtwo", "one\rtwa", {{{1, 1, 1, 1}}}},
        // A lone LF is part of its line: "a\nb" is one line, not two.
        LinesCase{"LoneLfJoins", "a\nb\rc\r", "a\rb\rc\r", {{{0, 1, 0, 2}}}},
        // The second LF follows an LF, not a CR: it starts the next line.
        LinesCase{"LfAfterLfIsPartOfTheLine", "x\r\n\ny\r", "x\r\ny\r", {{{1, 1, 1, 1}}}},
        LinesCase{"LineAdded", "a\rb\rc\r", "a\rb\rX\rc\r", {{{2, 0, 2, 1}}}},
        LinesCase{"LineRemoved", "a\rb\rc\r", "a\rc\r", {{{1, 1, 1, 0}}}},
        LinesCase{"TargetLonger", "one\r\ntwo\r\n", "one\ntwo\n", {{{0, 2, 0, 1}}}},
        LinesCase{
            "TwoApart", "a\rb\rc\rd\re\r", "A\rb\rc\rd\rE\r", {{{0, 1, 0, 1}, {4, 1, 4, 1}}}}),
    [](const auto& row) { return std::string(row.param.name); });

// A change longer than the window: the lines after the window are looked up
// on the other side, the sides meet again, and the change is one hunk of its
// own size, as wide a window gives it.
TEST(WholeDifference, AChangeLongerThanTheWindowMeetsAgainAfterIt) {
    std::vector<std::string> a;
    std::vector<std::string> b;
    for (int i = 0; i < 100; ++i) {
        a.push_back("same " + std::to_string(i));
        b.push_back(i >= 10 && i < 60 ? "other " + std::to_string(i) : a.back());
    }
    std::mt19937 rng(1);
    WholeOptions options;
    options.windowLines = 8;
    for (const WholeOptions& o : {options, WholeOptions{}}) {
        const WholeDifference whole = wholeOf(joined(a, rng, 0), joined(b, rng, 1), o);
        ASSERT_EQ(whole.hunks.size(), 1U);
        EXPECT_EQ(whole.hunks[0].sourceBefore, 10);
        EXPECT_EQ(whole.hunks[0].sourceCount, 50);
        EXPECT_EQ(whole.hunks[0].targetCount, 50);
        expectHunksTransform(whole, a, b);
    }
}

// Blocks deleted, inserted and moved, longer than the window: each gives
// changes of its own size (as GNU diff counts them), not a drift to the end.
TEST(WholeDifference, BlocksLongerThanTheWindowGiveChangesOfTheirSize) {
    std::vector<std::string> base;
    base.reserve(400);
    for (int i = 0; i < 400; ++i) {
        base.push_back(numbered("line ", i, ""));
    }
    const auto cut = [&](int from, int to) {
        std::vector<std::string> v(base.begin(), base.begin() + from);
        v.insert(v.end(), base.begin() + to, base.end());
        return v;
    };
    std::vector<std::string> moved = cut(100, 170);
    moved.insert(moved.end(), base.begin() + 100, base.begin() + 170);
    struct Shape {
        const char* name;
        std::vector<std::string> a;
        std::vector<std::string> b;
        std::int64_t changed;
    };
    const Shape shapes[] = {{"deleted", base, cut(100, 170), 70},
                            {"inserted", cut(100, 170), base, 70},
                            {"deletedExactlyAWindow", base, cut(100, 132), 32},
                            {"moved", base, moved, 140}};
    WholeOptions options;
    options.windowLines = 32;
    std::mt19937 rng(4);
    for (const Shape& shape : shapes) {
        const WholeDifference whole =
            wholeOf(joined(shape.a, rng, 0), joined(shape.b, rng, 1), options);
        std::int64_t changed = 0;
        for (const Hunk& h : whole.hunks) {
            changed += h.sourceCount + h.targetCount;
        }
        EXPECT_EQ(changed, shape.changed) << shape.name;
        expectHunksTransform(whole, shape.a, shape.b);
    }
}

// A window held to its byte budget: the sides still meet after the change.
TEST(WholeDifference, TheByteBudgetBoundsTheWindow) {
    const std::string big(5000, 'x');
    std::string a = "same\r";
    std::string b = "same\r";
    for (int i = 0; i < 20; ++i) {
        a += big + std::to_string(i) + "\r";
        b += big + "y" + std::to_string(i) + "\r";
    }
    a += "end\rof\rit\r";
    b += "end\rof\rit\r";
    WholeOptions options;
    options.windowBytes = 12000;
    const WholeDifference whole = wholeOf(a, b, options);
    ASSERT_EQ(whole.hunks.size(), 1U);
    EXPECT_EQ(whole.hunks[0].sourceCount, 20);
    EXPECT_EQ(whole.hunks[0].targetCount, 20);
    expectHunksTransform(whole, linesOf(a), linesOf(b));
}

TEST(WholeDifference, HunksBeyondTheCapAreCountedAsMore) {
    std::string a;
    std::string b;
    for (int i = 0; i < 40; ++i) {
        a += numbered("x", i, "\r");
        // Every even line differs and every odd one is equal, which makes 20 separate hunks of one
        // line each.
        b += numbered(i % 2 == 0 ? "y" : "x", i, "\r");
    }
    WholeOptions options;
    options.maxHunks = 5;
    const WholeDifference capped = wholeOf(a, b, options);
    EXPECT_EQ(capped.hunks.size(), 5U);
    // The count stops at the cap along with the hunks; moreHunks alone tells that the file has
    // further ones.
    EXPECT_EQ(capped.hunkCount, 5U);
    EXPECT_TRUE(capped.moreHunks);
    EXPECT_EQ(differenceCountInWords(capped), "more than 5 differences");
    // The boundary: exactly as many hunks as the cap allows must not be reported as more.
    options.maxHunks = 20;
    const WholeDifference exact = wholeOf(a, b, options);
    EXPECT_FALSE(exact.moreHunks);
    EXPECT_EQ(differenceCountInWords(exact), "20 differences");
    EXPECT_EQ(differenceCountInWords(wholeOf("a\r", "b\r")), "1 difference");
    // The first LF follows no CR, so the target's line is "a" with an LF, which differs from "a".
    // In the next check the LF follows the CR and belongs to the line end, so nothing differs.
    EXPECT_EQ(differenceCountInWords(wholeOf("a\r", "a\n\r\n")), "1 difference");
    EXPECT_EQ(differenceCountInWords(wholeOf("a\r", "a\r\n")), "no differences");
}

TEST(WholeDifference, ContextStopsAtTheNeighbouringHunks) {
    // Changes at lines 3, 6 and 12 of 14.
    std::string a;
    std::string b;
    for (int i = 1; i <= 14; ++i) {
        a += numbered("l", i, "\r\n");
        // The target ends its lines with CR and the source with CR LF, so that the two ends kept
        // for a context line can be told apart below.
        b += numbered(i == 3 || i == 6 || i == 12 ? "c" : "l", i, "\r");
    }
    WholeOptions options;
    options.contextLines = 3;
    const WholeDifference whole = wholeOf(a, b, options);
    ASSERT_EQ(whole.hunks.size(), 3U);
    const auto numbers = [](const std::vector<ContextLine>& lines) {
        std::vector<std::int64_t> n;
        n.reserve(lines.size());
        for (const ContextLine& l : lines) {
            n.push_back(l.line.number);
        }
        return n;
    };
    EXPECT_EQ(numbers(whole.hunks[0].before), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(numbers(whole.hunks[0].after), (std::vector<std::int64_t>{4, 5}));
    EXPECT_EQ(numbers(whole.hunks[1].before), (std::vector<std::int64_t>{4, 5}));
    EXPECT_EQ(numbers(whole.hunks[1].after), (std::vector<std::int64_t>{7, 8, 9}));
    EXPECT_EQ(numbers(whole.hunks[2].before), (std::vector<std::int64_t>{9, 10, 11}));
    EXPECT_EQ(numbers(whole.hunks[2].after), (std::vector<std::int64_t>{13, 14}));
    EXPECT_EQ(whole.hunks[2].after[0].line.excerpt, "l13");
    // A context line is equal on both sides but for its end: line.end is the source's, targetEnd
    // the target's.
    EXPECT_EQ(whole.hunks[2].after[0].line.end, LineEnd::CrLf);
    EXPECT_EQ(whole.hunks[2].after[0].targetEnd, LineEnd::Cr);
}

// The ranges are byte offsets in the line, with the end exclusive: {3, 4} marks the X in
// "abcXdef". An empty range such as {2, 2} marks the place where the other side has something
// inserted.
struct ChangedCase {
    const char* name;
    std::string source;
    std::string target;
    ByteRange sourceRange;
    ByteRange targetRange;
};

class ChangedBytes : public ::testing::TestWithParam<ChangedCase> {};

TEST_P(ChangedBytes, MarkWhatLiesBetweenTheCommonEnds) {
    const ChangedCase& c = GetParam();
    // The equal first line makes the change begin after the start of the files, so offsets counted
    // from the file instead of the line would be wrong.
    const WholeDifference whole = wholeOf("same\r" + c.source + "\r", "same\r" + c.target + "\r");
    ASSERT_EQ(whole.hunks.size(), 1U);
    ASSERT_EQ(whole.hunks[0].source.size(), 1U);
    ASSERT_EQ(whole.hunks[0].target.size(), 1U);
    EXPECT_EQ(whole.hunks[0].source[0].changed, c.sourceRange);
    EXPECT_EQ(whole.hunks[0].target[0].changed, c.targetRange);
}

// In Repeated the common start takes all three bytes of "aaa" and leaves none for a common end, so
// the extra byte is marked last: {3, 3} against {3, 4}. The two common parts must not overlap, or
// a range would end before it starts.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChangedBytes,
    ::testing::Values(ChangedCase{"Middle", "abcXdef", "abcYYdef", {3, 4}, {3, 5}},
                      ChangedCase{"Inserted", "abdef", "abcdef", {2, 2}, {2, 3}},
                      ChangedCase{"AtTheEnd", "abc", "abcd", {3, 3}, {3, 4}},
                      ChangedCase{"Repeated", "aaa", "aaaa", {3, 3}, {3, 4}},
                      ChangedCase{"Whole", "xyz", "123", {0, 3}, {0, 3}}),
    [](const auto& row) { return std::string(row.param.name); });

// A long line is kept around its change, not from its start.
TEST(WholeDifference, ALongChangedLineIsKeptAroundItsChange) {
    const std::string head(100000, 'a');
    const WholeDifference whole = wholeOf(head + "X" + head + "\r", head + "Y" + head + "\r");
    ASSERT_EQ(whole.hunks.size(), 1U);
    const ShownLine& line = whole.hunks[0].source[0].line;
    // 100000 bytes on each side of the changed one.
    EXPECT_EQ(line.length, 200001U);
    EXPECT_TRUE(line.cutBefore());
    EXPECT_TRUE(line.cutAfter());
    EXPECT_LE(line.excerpt.size(), kHunkLineBytes);
    // The X is byte 100000 of the line; taking off excerptStart gives its place in the excerpt. An
    // excerpt kept from the start of the line would not reach it.
    EXPECT_EQ(line.excerpt[100000 - line.excerptStart], 'X');
}

// Adds up the bytes reported to it and asks for a stop once stopAfter is reached. A negative
// stopAfter, the default, means no stop, and sized stays -1 until a size is announced.
class CountingControl : public RunControl {
public:
    bool stopRequested() const override { return stopAfter >= 0 && bytes >= stopAfter; }
    void bytesRead(std::uint64_t n) override { bytes += static_cast<std::int64_t>(n); }
    void pairSized(std::size_t, std::uint64_t n) override { sized = static_cast<std::int64_t>(n); }
    std::int64_t bytes = 0;
    std::int64_t sized = -1;
    std::int64_t stopAfter = -1;
};

class CountsEachByteOnce : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(CountsEachByteOnce, AndStopsWhenAsked) {
    std::string a;
    std::string b;
    for (int i = 0; i < 2000; ++i) {
        a += "line " + std::to_string(i) + "\r\n";
        b += (i % 100 == 50 ? "changed " : "line ") + std::to_string(i) + "\r\n";
    }
    WholeOptions options;
    options.blockSize = 512;
    options.readAheadFrom = GetParam();
    CountingControl counting;
    const WholeDifference whole = wholeOf(a, b, options, &counting);
    EXPECT_EQ(whole.hunkCount, 20U);
    EXPECT_EQ(counting.bytes, static_cast<std::int64_t>(a.size() + b.size()));
    EXPECT_EQ(counting.sized, counting.bytes);

    CountingControl stopping;
    stopping.stopAfter = 4096;
    const WholeDifference stopped = wholeOf(a, b, options, &stopping);
    EXPECT_EQ(stopped.verdict, PairVerdict::Stopped);
    EXPECT_LT(stopped.hunkCount, 20U);
    EXPECT_LT(stopping.bytes, static_cast<std::int64_t>(a.size()));
}

// Reads of the target of 40,001 bytes fail from its 10,000th byte on.
int failTheTargetLate(std::uint64_t fileSize, std::uint64_t offset, std::size_t size) {
    return fileSize == 40001 && offset + size > 10000 ? EIO : 0;
}

TEST(WholeDifference, AReadErrorReadAheadIsTheSidesError) {
    const std::string a(40000 - 2, 'a');
    std::string b = a + "b";
    b[100] = 'b';
    WholeOptions options;
    options.blockSize = 4096;
    options.readAheadFrom = 0;
    setReadFault(&failTheTargetLate);
    const WholeDifference whole = wholeOf(a + "\r\n", b + "\r\n", options);
    setReadFault(nullptr);
    EXPECT_EQ(whole.verdict, PairVerdict::CannotReadTarget);
    EXPECT_EQ(whole.error, EIO);
    EXPECT_EQ(whole.reason, reasonText(EIO));
}

// Read where they are compared, and read ahead on threads of their own.
INSTANTIATE_TEST_SUITE_P(WholeDifference, CountsEachByteOnce,
                         ::testing::Values(kReadAheadFrom, std::uint64_t{0}));

// Read from a point where both sides start the same line, the hunks keep
// their numbers; the pair of a run starts at the run's finding.
TEST(WholeDifference, StartsWhereTheRunFoundTheFirstDifference) {
    TestDir dir;
    dir.createDir("temp");
    dir.createFile("p.dat", "one\r\ntwo\r\nthree\r\nfour\r\n");
    dir.createFile("temp/p.dat", "one\rtwo\rTHREE\rfour\r");
    ComparedPair pair{dir.dir(),
                      dir.dir("temp"),
                      "p.dat",
                      {false, {PairVerdict::Different, 3}, {}},
                      {10, 8, 2, false, false, false}};
    const WholeDifference whole = readWholeDifference(pair);
    ASSERT_EQ(whole.hunks.size(), 1U);
    EXPECT_EQ(whole.hunks[0].sourceBefore, 2);
    EXPECT_EQ(whole.hunks[0].source[0].line.excerpt, "three");
    // Lines are numbered from the top of the file, not from the starting point.
    EXPECT_EQ(whole.hunks[0].target[0].line.number, 3);
    // A start that is no longer a line start (the file changed) is not trusted.
    pair.start = {11, 8, 2, false, false, false};
    // Byte 11 is the second byte of "three", inside a line. The result must be as if read from the
    // top, with the hunk after two lines and all four lines counted.
    const WholeDifference again = readWholeDifference(pair);
    ASSERT_EQ(again.hunks.size(), 1U);
    EXPECT_EQ(again.hunks[0].sourceBefore, 2);
    EXPECT_EQ(again.sourceLines, 4);
}

// The pair of a real run: whether read from the run's finding or from the
// start, the hunks and their context are the same.
TEST(WholeDifference, FromTheRunsFindingAsFromTheStart) {
    TestDir dir;
    std::string a;
    std::string b;
    for (int i = 1; i <= 300; ++i) {
        // Even source lines end with CR LF and odd ones with CR, while the target has CR LF
        // throughout, so the offsets of one line differ between the sides.
        a += numbered("row ", i, i % 2 == 0 ? "\r\n" : "\r");
        b += numbered(i == 150 || i == 290 ? "new " : "row ", i, "\r\n");
    }
    dir.createFile("p.dat", a);
    dir.createFile("temp/p.dat", b);
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    // A real comparison fills the state, so the starting point below is the one the run recorded,
    // not one made up here.
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    const std::optional<ComparedPair> pair = differentEntry(state, 0);
    ASSERT_TRUE(pair);
    ASSERT_EQ(pair->finding.pair.lineNo, 150);
    // The start lies right at the differing line, with the 149 equal lines before it skipped.
    EXPECT_EQ(pair->start.lines, 149);
    EXPECT_GT(pair->start.sourceOffset, 0U);
    ComparedPair fromStart = *pair;
    // An empty start makes the same pair read from the top of both files.
    fromStart.start = {};
    // The context of 200 exceeds the 149 lines above the first change. From the run's start those
    // lines lie before the point where reading begins, and they must still be found.
    for (const std::size_t context : {std::size_t{0}, std::size_t{3}, std::size_t{200}}) {
        WholeOptions options;
        options.contextLines = context;
        const WholeDifference run = readWholeDifference(*pair, options);
        const WholeDifference start = readWholeDifference(fromStart, options);
        ASSERT_EQ(run.hunks.size(), 2U);
        ASSERT_EQ(start.hunks.size(), 2U);
        for (std::size_t h = 0; h < 2; ++h) {
            EXPECT_EQ(run.hunks[h].sourceBefore, start.hunks[h].sourceBefore);
            EXPECT_EQ(run.hunks[h].source, start.hunks[h].source);
            EXPECT_EQ(run.hunks[h].target, start.hunks[h].target);
            ASSERT_EQ(run.hunks[h].before.size(), start.hunks[h].before.size()) << context;
            for (std::size_t k = 0; k < run.hunks[h].before.size(); ++k) {
                EXPECT_EQ(run.hunks[h].before[k].line, start.hunks[h].before[k].line);
            }
        }
        // Nothing for 0, three lines for 3, and all 149 for 200.
        EXPECT_EQ(run.hunks[0].before.size(), std::min<std::size_t>(context, 149));
        // Counts the lines before the starting point as well.
        EXPECT_EQ(run.sourceLines, 300);
    }
    // The lines shown for the finding are the same too.
    const Difference shown = findDifference(*pair);
    const Difference again = findDifference(fromStart);
    EXPECT_EQ(shown.found, again.found);
    EXPECT_FALSE(shown.changed());
    ASSERT_EQ(shown.context.size(), 2U);
    EXPECT_EQ(shown.context[0].line, again.context[0].line);
    EXPECT_EQ(shown.context[1].line, again.context[1].line);
    // Every target line was written with CR LF, whatever the source line ends with.
    EXPECT_EQ(shown.context[1].targetEnd, LineEnd::CrLf);
    EXPECT_EQ(shown.source, again.source);
    EXPECT_EQ(shown.target, again.target);
}

TEST(WholeDifference, AMissingFileCannotBeRead) {
    TestDir dir;
    dir.createDir("temp");
    dir.createFile("p.dat", "one\r");
    // The source exists and temp/p.dat does not. The verdict must name the target as the side that
    // failed, with the system's error number and a reason in words.
    const WholeDifference whole =
        readWholeDifference(ComparedPair{dir.dir(), dir.dir("temp"), "p.dat", {}, {}});
    EXPECT_EQ(whole.verdict, PairVerdict::CannotReadTarget);
    EXPECT_EQ(whole.error, ENOENT);
    EXPECT_FALSE(whole.reason.empty());
}

} // namespace
} // namespace twinlook

namespace twinlook {
namespace {

// A hunk line of exactly kHunkLineBytes bytes is kept whole; one byte more
// and it is cut, and says so.
TEST(WholeDifferenceFaults, AHunkLineIsCutOnlyPastItsLimit) {
    for (const std::uint64_t length : {kHunkLineBytes - 1, kHunkLineBytes, kHunkLineBytes + 1}) {
        const std::string line(static_cast<std::size_t>(length), 'q');
        const WholeDifference whole = wholeOf("same\r" + line + "\r", "same\rother\r");
        ASSERT_EQ(whole.hunks.size(), 1U);
        const ShownLine& shown = whole.hunks[0].source.at(0).line;
        EXPECT_EQ(shown.length, length);
        EXPECT_EQ(shown.cutAfter() || shown.cutBefore(), length > kHunkLineBytes) << length;
        if (length <= kHunkLineBytes) {
            EXPECT_EQ(shown.excerpt, line);
        } else {
            EXPECT_LE(shown.excerpt.size(), kHunkLineBytes);
        }
    }
}

// A copy of a later line, early in the target, is not where the sides meet:
// one line added, not a run of lines removed up to the copy's twin.
TEST(WholeDifferenceFaults, AStrayEarlyCopyOfALaterLineIsNotTheMeeting) {
    std::vector<std::string> a;
    a.reserve(100);
    for (int i = 0; i < 100; ++i) {
        a.push_back(numbered("line ", i, ""));
    }
    std::vector<std::string> b = a;
    b.insert(b.begin() + 10, a[20]);
    std::mt19937 rng(3);
    const WholeDifference whole = wholeOf(joined(a, rng, 0), joined(b, rng, 0));
    ASSERT_EQ(whole.hunks.size(), 1U);
    EXPECT_EQ(whole.hunks[0].sourceBefore, 10);
    EXPECT_EQ(whole.hunks[0].sourceCount, 0);
    EXPECT_EQ(whole.hunks[0].targetCount, 1);
}

// A change longer than the lines a hunk keeps: the lines kept are as many as
// allowed, and the counts are the whole change's, for the note that says how
// many there are in all.
TEST(WholeDifferenceFaults, AChangeLongerThanTheKeptLinesKeepsItsCounts) {
    std::string a = "same\r";
    std::string b = "same\r";
    for (int i = 0; i < 30; ++i) {
        a += numbered("old ", i, "\r");
        b += numbered("new ", i, "\r");
    }
    WholeOptions options;
    options.maxKeptLines = 10;
    const WholeDifference whole = wholeOf(a, b, options);
    ASSERT_EQ(whole.hunks.size(), 1U);
    const Hunk& h = whole.hunks[0];
    EXPECT_TRUE(h.linesLeftOut);
    EXPECT_EQ(h.sourceCount, 30);
    EXPECT_EQ(h.targetCount, 30);
    EXPECT_EQ(h.source.size() + h.target.size(), 10U);
}

// Where lines start, by the line rules: the lone LF after a CR LF starts the
// next line (it is part of it), and an LF alone ends no line.
TEST(WholeDifferenceFaults, LineStartsFollowTheLineRules) {
    TestDir dir;
    dir.createFile("a", "a\r\n\nb");
    dir.createFile("b", "ab\ncd");
    dir.createFile("c", "x\ry\r\nz");
    const InputFile a(dir.path("a"));
    const InputFile b(dir.path("b"));
    const InputFile c(dir.path("c"));
    EXPECT_EQ(pastLineEnd(a, 3), 3U);
    EXPECT_EQ(pastLineEnd(a, 2), 3U);
    EXPECT_TRUE(startsLine(a, 3));
    EXPECT_FALSE(startsLine(a, 2));
    EXPECT_FALSE(startsLine(b, 3));
    EXPECT_FALSE(startsLine(b, 2));
    EXPECT_TRUE(startsLine(b, 0));
    EXPECT_TRUE(startsLine(c, 2));
    EXPECT_TRUE(startsLine(c, 5));
    EXPECT_FALSE(startsLine(c, 4));
}

} // namespace
} // namespace twinlook
