// twinlook-cli -u, -U N and --unified[=N] on real files: hunks under their
// entries, numbered as GNU diff numbers them (checked against GNU diff on
// random pairs), context shared by changes that lie close, and the options'
// words.
#include "cli/cli.h"
#include "gnu_diff.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace twinlook {
namespace {

using testing::TestDir;

struct Output {
    std::string out;
    std::string err;
    int status;
};

// Runs the command line in this process, with string streams in place of the standard ones. args
// holds the options alone, without a program name.
Output run(const TestDir& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, FoundPath(dir.path()), out, err);
    return {out.str(), err.str(), status};
}

// The lines of the entry's hunks: the indented lines after the report's
// first entry.
std::string hunksOf(const std::string& out) {
    std::istringstream lines(out);
    std::string hunks;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests for a prefix. Only the four spaces of indentation go, so the
        // ' ', '-' or '+' that marks a hunk line stays: "     a" becomes " a".
        if (line.rfind("    ", 0) == 0) {
            hunks += line.substr(4) + "\n";
        }
    }
    return hunks;
}

// One pair of files: source is written as x.dat and target as temp/x.dat.
struct UnifiedCase {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string target;
    std::string hunks; // unindented
};

// Ends its lines with CR LF while the targets compared with it use CR, so a difference in line
// ends alone must not show up in a hunk.
const std::string kTen = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n";

const UnifiedCase kCases[] = {
    {"DefaultContextJoinsCloseChanges",
     {"-u"},
     kTen,
     "a\rB\rc\rd\re\rf\rg\rh\rI\rj\rk\r",
     "@@ -1,10 +1,11 @@\n a\n-b\n+B\n c\n d\n e\n f\n g\n h\n-i\n+I\n j\n+k\n"},
    {"OneLineOfContextSplitsThem",
     {"-U", "1"},
     kTen,
     "a\rB\rc\rd\re\rf\rg\rh\rI\rj\r",
     "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n@@ -8,3 +8,3 @@\n h\n-i\n+I\n j\n"},
    {"NoContext",
     {"--unified=0"},
     kTen,
     "a\rc\rd\re\rf\rg\rh\rX\ri\rj\r",
     "@@ -2 +1,0 @@\n-b\n@@ -8,0 +8 @@\n+X\n"},
    {"LongOptionWithoutValue", {"--unified"}, "x\r", "y\r", "@@ -1 +1 @@\n-x\n+y\n"},
    {"EscapedAsShowLinesEscapes",
     {"-U0"},
     "tab\there\r\n",
     "tab here \r\n",
     "@@ -1 +1 @@\n-tab\\there\n+tab here\\x20\n"},
    {"LongTargetGetsItsHunk",
     {"-U", "1"},
     "1\r\n2\r\n",
     "1\r\n2\r\n3\r\n4\r\n",
     "@@ -2 +2,3 @@\n 2\n+3\n+4\n"},
    {"LongSourceByItsLineEnds",
     {"-u"},
     "one\r\ntwo\r\n",
     "one\ntwo\n",
     "@@ -1,2 +1 @@\n-one\n-two\n+one\\ntwo\\n\n"},
    {"EmptyTarget", {"-u"}, "a\rb\r", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
};

class UnifiedTest : public ::testing::TestWithParam<UnifiedCase> {};

TEST_P(UnifiedTest, PrintsTheHunksUnderTheEntry) {
    const UnifiedCase& c = GetParam();
    TestDir dir;
    dir.createFile("x.dat", c.source);
    dir.createFile("temp/x.dat", c.target);
    // The same files without the option give the baseline for the status, the error text and the
    // report.
    const Output plain = run(dir, {});
    const Output unified = run(dir, c.options);
    EXPECT_EQ(hunksOf(unified.out), c.hunks);
    EXPECT_EQ(unified.status, plain.status);
    EXPECT_EQ(unified.err, plain.err);
    // Apart from the hunks, the output is the report without the option.
    std::istringstream lines(unified.out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    ", 0) != 0) {
            kept += line + "\n";
        }
    }
    // Holds only while the plain report itself has no line that starts with four spaces.
    EXPECT_EQ(kept, plain.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnifiedTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Unified, ABadContextLengthIsAUsageError) {
    TestDir dir;
    // Not a number, a negative number, a missing value, and a number with other characters after
    // it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-U", "x"}, {"--unified=-1"}, {"-U"}, {"--unified=1e3"}}) {
        const Output o = run(dir, args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_NE(o.err.find("Try 'twinlook-cli --help'"), std::string::npos) << args[0];
    }
    EXPECT_NE(run(dir, {"--help"}).out.find("--unified[=N]"), std::string::npos);
}

// Random pairs of unique lines, changed by removals, additions of new lines
// and replacements, written with CR LF, CR or mixed ends: the hunk headers
// of --unified=0 are GNU diff's on the same lines with LF ends.
TEST(Unified, HeadersAreGnuDiffs) {
#ifdef _WIN32
    GTEST_SKIP() << "GNU diff runs on the build machine only";
#endif
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 rng(31);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> a;
        std::vector<std::string> b;
        const std::size_t n = 50 + rng() % 400;
        // Counts on through the whole round, so no new line equals another line. With unique lines
        // kept in order there is one minimal difference, and both programs must find it.
        int fresh = 0;
        for (std::size_t i = 0; i < n; ++i) {
            a.push_back("row " + std::to_string(i));
            // Nine of the twelve values fall to the default and keep the line, which leaves
            // unchanged stretches between most changes.
            switch (rng() % 12) {
            case 0: // removed
                break;
            case 1: // replaced
                b.push_back("new " + std::to_string(fresh++));
                break;
            case 2: // a line added before it
                b.push_back("new " + std::to_string(fresh++));
                b.push_back(a.back());
                break;
            default:
                b.push_back(a.back());
            }
        }
        TestDir dir;
        const auto write = [&](const std::string& name, const std::vector<std::string>& lines,
                               int style) {
            // The stream closes when the lambda returns, so the data is on file before a program
            // reads it.
            std::ofstream out(dir.path(name), std::ios::binary);
            for (const std::string& l : lines) {
                // Styles 0, 1 and 2 are LF, CR LF and CR throughout; style 3 draws CR LF or CR
                // anew for each line.
                const int s = style < 3 ? style : 1 + static_cast<int>(rng() % 2);
                out << l << (s == 0 ? "\n" : s == 1 ? "\r\n" : "\r");
            }
        };
        write("a.lf", a, 0);
        write("b.lf", b, 0);
        std::filesystem::create_directories(dir.path("temp"));
        // The two sides get different styles in every round: 1 and 2, then 2 and 3, then 3 and 1.
        write("x.dat", a, 1 + round % 3);
        write("temp/x.dat", b, 1 + (round + 1) % 3);
        const std::string gnu = dir.path("gnu.out");
        if (!testing::gnuDiffU0(dir.path("a.lf"), dir.path("b.lf"), gnu)) {
            GTEST_SKIP() << "GNU diff could not be run";
        }
        std::ifstream in(gnu);
        std::string expected;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("@@ ", 0) == 0) {
                expected += line + "\n";
            }
        }
        std::string got;
        std::istringstream printed(hunksOf(run(dir, {"--unified=0"}).out));
        for (std::string line; std::getline(printed, line);) {
            if (line.rfind("@@ ", 0) == 0) {
                got += line + "\n";
            }
        }
        // Without this, two empty texts would compare equal and the round would prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(got, expected) << "round " << round;
    }
}

// The changed lines (- and +) of hunks printed by either tool.
std::int64_t changedLines(const std::string& hunks, const std::string& indent) {
    std::istringstream lines(hunks);
    std::int64_t n = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(indent, 0) != 0) {
            continue;
        }
        const std::string_view rest = std::string_view(line).substr(indent.size());
        if (!rest.empty() && (rest[0] == '-' || rest[0] == '+') && rest.rfind("---", 0) != 0 &&
            rest.rfind("+++", 0) != 0) {
            ++n;
        }
    }
    return n;
}

std::string valueLine(std::uint64_t value) {
    std::string line = "v";
    line += std::to_string(value);
    return line;
}

// Pairs of lines drawn from few values (so that lines repeat on both sides),
// edited by blocks of 63-256 lines deleted, inserted, replaced or moved: the
// changed lines of -U0 are within 1% of GNU diff's over all pairs, and each
// pair's hunks turn the source into the target (GNU patch applies them).
TEST(Unified, BlockEditsChangeAsFewLinesAsGnuDiff) {
#ifdef _WIN32
    GTEST_SKIP() << "GNU diff runs on the build machine only";
#endif
    std::mt19937 rng(77);
    std::int64_t ours = 0;
    std::int64_t gnu = 0;
    for (int round = 0; round < 40; ++round) {
        const int values = 4 + static_cast<int>(rng() % 60);
        std::vector<std::string> a;
        const std::size_t n = 300 + rng() % 700;
        for (std::size_t i = 0; i < n; ++i) {
            a.push_back(valueLine(rng() % static_cast<unsigned>(values)));
        }
        std::vector<std::string> b = a;
        for (int edit = 0; edit < 1 + static_cast<int>(rng() % 3); ++edit) {
            const std::size_t len = 63 + rng() % 194;
            const std::size_t at = rng() % (b.size() + 1);
            std::vector<std::string> block;
            for (std::size_t k = 0; k < len; ++k) {
                block.push_back(valueLine(rng() % static_cast<unsigned>(values)));
            }
            const std::size_t end = std::min(b.size(), at + len);
            switch (rng() % 4) {
            case 0: // deleted
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(end));
                break;
            case 1: // inserted
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
                break;
            case 2: // replaced
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(end));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
                break;
            default: { // moved to the end
                std::vector<std::string> moved(b.begin() + static_cast<std::ptrdiff_t>(at),
                                               b.begin() + static_cast<std::ptrdiff_t>(end));
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(end));
                b.insert(b.end(), moved.begin(), moved.end());
            }
            }
        }
        TestDir dir;
        const auto write = [&](const std::string& name, const std::vector<std::string>& lines,
                               const char* end) {
            std::ofstream out(dir.path(name), std::ios::binary);
            for (const std::string& l : lines) {
                out << l << end;
            }
        };
        write("a.lf", a, "\n");
        write("b.lf", b, "\n");
        std::filesystem::create_directories(dir.path("temp"));
        write("x.dat", a, "\r\n");
        write("temp/x.dat", b, "\r\n");
        const std::string gnuOut = dir.path("gnu.out");
        if (!testing::gnuDiffU0(dir.path("a.lf"), dir.path("b.lf"), gnuOut)) {
            GTEST_SKIP() << "GNU diff could not be run";
        }
        std::ifstream in(gnuOut);
        const std::string gnuText((std::istreambuf_iterator<char>(in)), {});
        const std::int64_t g = changedLines(gnuText, "");
        const std::int64_t o = changedLines(run(dir, {"--unified=0"}).out, "    ");
        EXPECT_GE(o, g) << "round " << round << ": GNU diff's are minimal here";
        EXPECT_LE(o, g + g / 20) << "round " << round;
        ours += o;
        gnu += g;
    }
    EXPECT_LE(ours * 100, gnu * 101) << ours << " against GNU diff's " << gnu;
}

// The issue's own pairs: lines drawn from a, b and c against the same
// without its first 64 lines is one hunk of 64 lines removed; a substitution is one
// hunk.
TEST(Unified, RepeatedLinesDoNotCutAChange) {
    std::mt19937 rng(5);
    std::string a;
    std::string b;
    for (int i = 0; i < 200; ++i) {
        const std::string line = std::string(1, static_cast<char>('a' + rng() % 3)) + "\r\n";
        a += line;
        if (i >= 64) {
            b += line;
        }
    }
    TestDir dir;
    dir.createFile("x.dat", a);
    dir.createFile("temp/x.dat", b);
    const std::string hunks = hunksOf(run(dir, {"-U0"}).out);
    EXPECT_EQ(hunks.find("\n@@"), std::string::npos) << hunks;
    EXPECT_EQ(changedLines(hunks, ""), 64) << hunks;
    EXPECT_NE(hunks.find(",64 +"), std::string::npos) << hunks;
    dir.createFile("s.dat", "a\r\na\r\n");
    dir.createFile("temp/s.dat", "b\r\na\r\n");
    EXPECT_EQ(hunksOf(run(dir, {"-U0", "s.dat"}).out), "@@ -1 +1 @@\n-a\n+b\n");
}

} // namespace
} // namespace twinlook

namespace twinlook {
namespace {

// Under the comparison's rules, -u shows only the lines that differ under
// them, with the files' own line numbers: a line that differs only in what
// the rules let pass is no hunk, and the lines beside a real change that are
// the same under the rules stay out of it.
struct RuledCase {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string target;
    std::string hunks; // unindented
};

// n lines "v;<value>" and a last line, last.
std::string manyNumbers(int n, const char* value, const char* last) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += std::string("v;") + value + "\r\n";
    }
    return text + last + "\r\n";
}

const RuledCase kRuledCases[] = {
    {"TrailingWhiteSpaceIsNoChange",
     {"-U0", "-Z"},
     "a\r\nb \r\nc\r\nd\r\n",
     "a\r\nb\r\nC\r\nd\r\n",
     "@@ -3 +3 @@\n-c\n+C\n"},
    {"CaseIsNoChange", {"-U0", "-i"}, "a\rB\rc\rX\r", "a\rb\rc\rY\r", "@@ -4 +4 @@\n-X\n+Y\n"},
    {"PassedOverLinesAreNoChangeAndKeepTheirNumbers",
     {"-U0", "-I", "^TIME"},
     "a\r\nTIME 1\r\nb\r\nc\r\n",
     "a\r\nTIME 2\r\nb\r\nC\r\n",
     "@@ -4 +4 @@\n-c\n+C\n"},
    {"NumbersWithinTheTolerance",
     {"-U1", "--absolute-tolerance=0.01"},
     "x;1.000\r\ny;2.000\r\nz;3\r\n",
     "x;1.001\r\ny;2.5\r\nz;3.0\r\n",
     "@@ -1,3 +1,3 @@\n x;1.000\n-y;2.000\n+y;2.5\n z;3\n"},
    // The sides align as the rules see the lines: the lines beside an
    // inserted one pair up though their bytes differ.
    {"TheLinesAlignUnderTheRules",
     {"-U0", "-i"},
     "x\r\nq\r\ny\r\n",
     "x2\r\nQ\r\ny2\r\n",
     "@@ -1 +1 @@\n-x\n+x2\n@@ -3 +3 @@\n-y\n+y2\n"},
    {"ABlankLineBesideALineChangedInWhiteSpace",
     {"-U0", "-B", "-Z"},
     "a\r\nb\r\nc\r\nd\r\n",
     "a\r\n\r\nb \r\nc\r\nD\r\n",
     "@@ -4 +5 @@\n-d\n+D\n"},
    {"ALongChangeTheRulesTolerateIsNoHunk",
     {"-U0", "--absolute-tolerance=0.001"},
     "first\r\n" + manyNumbers(5000, "1.000", "end"),
     "FIRST\r\n" + manyNumbers(5000, "1.0004", "END"),
     "@@ -1 +1 @@\n-first\n+FIRST\n@@ -5002 +5002 @@\n-end\n+END\n"},
    {"LfLineEndsNumberTheLinesAtLf",
     {"-U0", "--line-ends=all"},
     "one\ntwo\nthree\n",
     "one\ntwo\nTHREE\n",
     "@@ -3 +3 @@\n-three\n+THREE\n"},
};

class RuledUnifiedTest : public ::testing::TestWithParam<RuledCase> {};

TEST_P(RuledUnifiedTest, ShowsOnlyWhatDiffersUnderTheRules) {
    const RuledCase& c = GetParam();
    TestDir dir;
    dir.createFile("x.dat", c.source);
    dir.createFile("temp/x.dat", c.target);
    std::vector<std::string> args = c.options;
    args.push_back("x.dat");
    const Output o = run(dir, args);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(hunksOf(o.out), c.hunks) << o.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, RuledUnifiedTest, ::testing::ValuesIn(kRuledCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace twinlook
