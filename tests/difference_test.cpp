// The lines shown for a finding, read again from real files: the verdict they
// give now, the column, the excerpts and line ends, context and the extra
// line of a longer side, and the bytes made visible.
#include "core/difference/difference.h"
#include "core/files/file_services.h"
#include "core/run_comparison.h"
#include "core/scan/run_control.h"
#include "reference_compare.h"
#include "system_words.h"
#include "test_dir.h"
#include "tests/whole_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

namespace twinlook {
namespace {

using testing::noSuchFileWords;
using testing::runComparison;
using testing::RunOutcome;

using testing::numberedLines;
using testing::TestDir;

// The finding of the run on the pair d.dat of dir and dir/temp, shown.
Difference differenceOf(const TestDir& dir, const PairResult& run, RunControl* control = nullptr,
                        std::size_t blockSize = kDefaultBlockSize) {
    // The target folder is the temp directory inside dir, the layout that most tests here set up.
    // Passing 1 as blockSize makes the reading cross a block edge at every byte.
    return findDifference(Directory(dir.dir()), Directory(dir.dir("temp")), "d.dat", run, control,
                          blockSize);
}

// One side's line as a case expects it: its number, its text made visible,
// and its line end.
struct Line {
    // Counted from 1 within its own file.
    std::int64_t number;
    // Compared with visibleText, so a NUL byte is written here as \x00 and a lone LF as \n.
    std::string visible;
    LineEnd end;
};

// One row of the table: two file contents, the verdict the run gives on them, and what must be
// shown for it. An empty optional means that the part must be absent, not that it goes unchecked.
struct DifferenceCase {
    const char* name;
    std::string source;
    std::string target;
    PairResult found;
    std::string words;
    // Counted from 1, so one more than the byte offset. It belongs to the last pair of lines and
    // not to the verdict alone: LongTarget has none because "b" equals "b", while
    // LongSourceWhoseLastLinesDiffer has 1 because "y" meets "Y".
    std::optional<std::uint64_t> column;
    std::optional<Line> source_line;
    std::optional<Line> target_line;
    std::vector<std::string> context; // visible, oldest first
    // The first line that only the longer file has, empty when neither file is longer.
    std::optional<Line> extra;
};

// CR LF and a lone CR both end a line, and which of them was used never makes a difference. A lone
// LF ends none: "a\nb\r\n" is one line whose second byte is the LF. Columns count bytes: in
// "2024-05-01;12.5;ok" the date and its semicolon take 11, "12." three more, and the 5 stands at
// column 15.
const DifferenceCase kCases[] = {
    {"FirstByte",
     "abc\r\n",
     "xbc\r\n",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 1",
     1,
     Line{1, "abc", LineEnd::CrLf},
     Line{1, "xbc", LineEnd::CrLf},
     {},
     {}},
    {"LastByte",
     "abc",
     "abd",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 3",
     3,
     Line{1, "abc", LineEnd::None},
     Line{1, "abd", LineEnd::None},
     {},
     {}},
    {"MidLine",
     "day;unit\r\n2024-05-01;12.5;ok\r\n",
     "day;unit\r\n2024-05-01;12.6;ok\r\n",
     {PairVerdict::Different, 2},
     "Line 2 differs at column 15",
     15,
     Line{2, "2024-05-01;12.5;ok", LineEnd::CrLf},
     Line{2, "2024-05-01;12.6;ok", LineEnd::CrLf},
     {"day;unit"},
     {}},
    {"ShorterLineIsTheStartOfTheLonger",
     "abc\r",
     "abcd\r",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 4",
     4,
     Line{1, "abc", LineEnd::Cr},
     Line{1, "abcd", LineEnd::Cr},
     {},
     {}},
    {"AfterFortyThousandLines",
     numberedLines(40000) + "tail x\r\n",
     numberedLines(40000, "\r") + "tail y\r\n",
     {PairVerdict::Different, 40001},
     "Line 40,001 differs at column 6",
     6,
     Line{40001, "tail x", LineEnd::CrLf},
     Line{40001, "tail y", LineEnd::CrLf},
     {"line39999", "line40000"},
     {}},
    {"LongTarget",
     "a\r\nb",
     "a\r\nb\r\nc\r\n",
     {PairVerdict::LongTarget, 2},
     "The target has more lines: line 3 is only in the target",
     {},
     Line{2, "b", LineEnd::None},
     Line{2, "b", LineEnd::CrLf},
     {"a"},
     Line{3, "c", LineEnd::CrLf}},
    {"LongSourceWhoseLastLinesDiffer",
     "x\r\ny\r\nz",
     "x\r\nY\r\n",
     {PairVerdict::LongSource, 2},
     "The source has more lines: line 3 is only in the source",
     1,
     Line{2, "y", LineEnd::CrLf},
     Line{2, "Y", LineEnd::CrLf},
     {"x"},
     Line{3, "z", LineEnd::None}},
    {"TargetWithoutAnyLine",
     "only\r\n",
     "",
     {PairVerdict::LongSource, 0},
     "The target has no line: line 1 is only in the source",
     {},
     {},
     {},
     {},
     Line{1, "only", LineEnd::CrLf}},
    {"LoneLF",
     "a\nb\r\n",
     "a b\r\n",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 2",
     2,
     Line{1, "a\\nb", LineEnd::CrLf},
     Line{1, "a b", LineEnd::CrLf},
     {},
     {}},
    {"Tab",
     "a\tb",
     "a    b",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 2",
     2,
     Line{1, "a\\tb", LineEnd::None},
     Line{1, "a    b", LineEnd::None},
     {},
     {}},
    {"Nul",
     std::string("a\0b", 3),
     "a b",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 2",
     2,
     Line{1, "a\\x00b", LineEnd::None},
     Line{1, "a b", LineEnd::None},
     {},
     {}},
    {"InvalidUtf8",
     "caf\xe9\r",
     "caf\xc3\xa9\r",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 4",
     4,
     Line{1, "caf\\xe9", LineEnd::Cr},
     Line{1, "caf\xc3\xa9", LineEnd::Cr},
     {},
     {}},
    {"TrailingSpace",
     "value \r\n",
     "value\r\n",
     {PairVerdict::Different, 1},
     "Line 1 differs at column 6",
     6,
     Line{1, "value\\x20", LineEnd::CrLf},
     Line{1, "value", LineEnd::CrLf},
     {},
     {}},
    {"CrLfAgainstCrIsSame",
     "a\r\nb\r\n",
     "a\rb\r",
     {PairVerdict::Same, 2},
     "The files are the same (2 lines)",
     {},
     {},
     {},
     {},
     {}},
};

// Test names must be unique and may hold only letters, digits and underscores, so the block size
// is joined on with "_block", as in Tab_block5.
std::string caseName(const ::testing::TestParamInfo<std::tuple<DifferenceCase, std::size_t>>& p) {
    return std::string(std::get<0>(p.param).name) + "_block" + std::to_string(std::get<1>(p.param));
}

// Compares one shown line with the expected one. The lines of the table are short, so each must be
// shown whole, with nothing cut at either end.
void expectLine(const std::optional<ShownLine>& shown, const std::optional<Line>& expected,
                const char* what) {
    // Adds the side to a failure message, since three calls for each case share these checks.
    SCOPED_TRACE(what);
    // Guards the dereferences below. A failed ASSERT leaves this function only, so the calling
    // test goes on to its other sides.
    ASSERT_EQ(shown.has_value(), expected.has_value());
    if (!expected) {
        return;
    }
    EXPECT_EQ(shown->number, expected->number);
    EXPECT_EQ(visibleText(*shown), expected->visible);
    EXPECT_EQ(shown->end, expected->end);
    EXPECT_FALSE(shown->cutBefore());
    EXPECT_FALSE(shown->cutAfter());
}

// The parameter pairs a case with a block size, so what is shown is held to the same expectation
// however the bytes are split into blocks.
class DifferenceCaseTest
    : public ::testing::TestWithParam<std::tuple<DifferenceCase, std::size_t>> {};

TEST_P(DifferenceCaseTest, ShowsTheFindingOfTheRun) {
    const auto& [c, blockSize] = GetParam();
    TestDir dir;
    dir.createFile("d.dat", c.source);
    dir.createFile("temp/d.dat", c.target);
    // The run's verdict as the comparison gives it: the table agrees with it.
    const PairResult run = comparePairByLines(dir.path("d.dat"), dir.path("temp/d.dat"));
    // Stops here when the table and the comparison disagree, because the checks below would then
    // measure against a wrong verdict.
    ASSERT_EQ(run, c.found);

    const Difference d = differenceOf(dir, run, nullptr, blockSize);
    EXPECT_EQ(d.found, c.found);
    // The files are untouched since the run, so reading them again must give the run's own
    // finding.
    EXPECT_FALSE(d.changed());
    EXPECT_EQ(findingInWords(d), c.words);
    EXPECT_EQ(d.column(), c.column);
    expectLine(d.source, c.source_line, "source");
    expectLine(d.target, c.target_line, "target");
    expectLine(d.extra, c.extra, "extra");
    std::vector<std::string> context;
    for (const ContextLine& before : d.context) {
        context.push_back(visibleText(before.line));
    }
    EXPECT_EQ(context, c.context);
    if (c.source_line) {
        for (std::size_t i = 0; i < d.context.size(); ++i) {
            // The count back is made signed before the subtraction, as line numbers are signed and
            // size() is not.
            EXPECT_EQ(d.context[i].line.number,
                      c.source_line->number - static_cast<std::int64_t>(d.context.size() - i));
        }
    }
}

// Every case runs with each block size. Size 1 separates a CR from its LF and the bytes of a UTF-8
// character. Size 5 ends a block exactly after "abc\r\n".
INSTANTIATE_TEST_SUITE_P(Cases, DifferenceCaseTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(std::size_t{1}, std::size_t{5},
                                                              kDefaultBlockSize)),
                         caseName);

// A context line has the same text on both sides but may end differently, so it carries the
// source's end in line.end and the target's in targetEnd.
TEST(Difference, ContextKeepsEachSidesLineEnd) {
    TestDir dir;
    dir.createFile("d.dat", "a\r\nb\r\nc\r\n");
    dir.createFile("temp/d.dat", "a\rb\rC\r");
    const Difference d = differenceOf(dir, {PairVerdict::Different, 3});
    ASSERT_EQ(d.context.size(), 2u);
    EXPECT_EQ(d.context[0].line.end, LineEnd::CrLf);
    EXPECT_EQ(d.context[0].targetEnd, LineEnd::Cr);
    EXPECT_EQ(d.source->end, LineEnd::CrLf);
    EXPECT_EQ(d.target->end, LineEnd::Cr);
}

// A line longer than any block, differing far into it: the excerpt is the
// bytes around the column, cut at both ends, and so said.
TEST(Difference, CutsALongLineAroundTheColumn) {
    // 3 MiB is 3,145,728 bytes, which is 48 blocks of the 64 KiB used below.
    const std::size_t length = std::size_t{3} << 20;
    std::string source(length, 'a');
    for (std::size_t i = 0; i < length; ++i) {
        // A repeating alphabet instead of one letter, so that an excerpt taken a few bytes too
        // early or too late would not match.
        source[i] = static_cast<char>('a' + i % 26);
    }
    std::string target = source;
    // Offset 3,000,000 counts from 0 and lies in the 46th block. The note below counts from 1 and
    // so says column 3,000,001.
    const std::size_t at = 3'000'000;
    // A byte that the alphabet does not hold, so the two lines are sure to differ here and nowhere
    // else.
    target[at] = '#';
    TestDir dir;
    dir.createFile("d.dat", source + "\r\nnext\r\n");
    dir.createFile("temp/d.dat", target + "\r\nnext\r\n");
    const Difference d =
        differenceOf(dir, {PairVerdict::Different, 1}, nullptr, std::size_t{64} << 10);
    ASSERT_TRUE(d.source && d.target);
    EXPECT_EQ(d.offset, at);
    // Both sides are cut at the same place, since they have equal lengths and share the offset of
    // the difference.
    for (const ShownLine* line : {&*d.source, &*d.target}) {
        EXPECT_EQ(line->length, length);
        // With 40 bytes before the column and 320 from it on, the excerpt runs from 2,999,960 up
        // to 3,000,320, well inside the line at both ends.
        EXPECT_EQ(line->excerptStart, at - kExcerptBefore);
        EXPECT_EQ(line->excerpt.size(), kExcerptBefore + kExcerptAfter);
        EXPECT_TRUE(line->cutBefore());
        EXPECT_TRUE(line->cutAfter());
        EXPECT_EQ(cutNote(*line, at), "column 3,000,001 of a 3,145,728-byte line");
    }
    EXPECT_EQ(d.source->excerpt, source.substr(at - kExcerptBefore, d.source->excerpt.size()));
    EXPECT_EQ(d.target->excerpt, target.substr(at - kExcerptBefore, d.target->excerpt.size()));
    // A line cut after its excerpt does not end there: no trailing space shown.
    EXPECT_EQ(visibleText(*d.source), d.source->excerpt);
}

// A 1 GiB line in each file (sparse files of NUL bytes), differing ten bytes
// before its end.
TEST(Difference, FindsTheColumnNearTheEndOfAGibibyteLine) {
    // 1,073,741,824 bytes. The changed byte is at offset 1,073,741,814, which gives the column
    // 1,073,741,815 expected at the end.
    const std::uint64_t length = std::uint64_t{1} << 30;
    const std::uint64_t at = length - 10;
    TestDir dir;
    // The files have to exist before resize_file can lengthen them. The added bytes read as NUL,
    // and as NUL ends no line, each file is a single line.
    dir.createFile("d.dat", "");
    dir.createFile("temp/d.dat", "");
    std::filesystem::resize_file(pathFromBytes(dir.path("d.dat")), length);
    std::filesystem::resize_file(pathFromBytes(dir.path("temp/d.dat")), length);
    {
        // Opened for reading as well as writing, because out alone would empty the file. The block
        // closes the stream, so the byte is written out before the files are read.
        std::fstream out(pathFromBytes(dir.path("temp/d.dat")),
                         std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(static_cast<std::streamoff>(at));
        out.put('!');
        ASSERT_TRUE(out.good());
    }
    const Difference d = differenceOf(dir, {PairVerdict::Different, 1});
    EXPECT_EQ(d.found, (PairResult{PairVerdict::Different, 1}));
    ASSERT_TRUE(d.source && d.target);
    EXPECT_EQ(d.offset, at);
    EXPECT_EQ(d.target->length, length);
    EXPECT_EQ(d.target->excerptStart, at - kExcerptBefore);
    // Ten bytes are left from the changed one on: the '!' and nine NULs. The excerpt therefore has
    // 50 bytes and ends with the line, which is why nothing is cut after it.
    EXPECT_EQ(d.target->excerpt, std::string(kExcerptBefore, '\0') + '!' + std::string(9, '\0'));
    EXPECT_TRUE(d.target->cutBefore());
    EXPECT_FALSE(d.target->cutAfter());
    EXPECT_EQ(d.target->end, LineEnd::None);
    EXPECT_EQ(findingInWords(d), "Line 1 differs at column 1,073,741,815");
}

// Excerpts start and end on character boundaries: a two-byte character cut
// by either edge is taken whole.
TEST(Difference, ExcerptNeverSplitsAUtf8Sequence) {
    // Holds 600 bytes, enough to reach past the end of the excerpt.
    std::string e;
    for (int i = 0; i < 300; ++i) {
        e += "\xc3\xa9"; // é
    }
    // The single byte in front shifts every é to an odd offset, so that an even offset falls
    // inside a character. The head is 201 bytes long.
    std::string head = "a";
    head.append(e, 0, 200); // the é's start at odd offsets
    TestDir dir;
    dir.createFile("d.dat", head + "xy" + e);
    dir.createFile("temp/d.dat", head + "xz" + e);
    const Difference d = differenceOf(dir, {PairVerdict::Different, 1});
    // The "x" at offset 201 is common to both files, and "y" meets "z" at offset 202.
    const std::uint64_t at = head.size() + 1;
    ASSERT_EQ(d.offset, at);
    ASSERT_TRUE(d.source);
    // at - 40 is the second byte of an é; at + 320 too.
    EXPECT_EQ(d.source->excerptStart, at - kExcerptBefore - 1);
    // The plain range would be 162 up to 522. Both edges fall inside an é, so it grows by one byte
    // at each end to 161 up to 523, which is 362 bytes.
    EXPECT_EQ(d.source->excerpt.size(), kExcerptBefore + kExcerptAfter + 2);
    // Half a character would be invalid UTF-8 and would show up as an escape such as \xc3.
    EXPECT_EQ(visibleText(*d.source).find("\\x"), std::string::npos);
}

// One run's finding is held fixed while the target is rewritten, made equal and then removed. Each
// reading must report the files as they are now and say that this is no longer what the run found.
TEST(Difference, SaysWhatTheFilesGiveWhenTheyChangedAfterTheRun) {
    TestDir dir;
    dir.createFile("d.dat", numberedLines(5));
    dir.createFile("temp/d.dat", numberedLines(5).replace(18, 1, "X")); // line 3
    const Directory work(dir.dir());
    const Directory target(dir.dir("temp"));
    const PairResult run = comparePairByLines(dir.path("d.dat"), dir.path("temp/d.dat"));
    ASSERT_EQ(run, (PairResult{PairVerdict::Different, 3}));

    dir.createFile("temp/d.dat", numberedLines(5).replace(11, 1, "X")); // now line 2
    Difference d = findDifference(work, target, "d.dat", run);
    EXPECT_TRUE(d.changed());
    EXPECT_EQ(d.found, (PairResult{PairVerdict::Different, 2}));
    EXPECT_EQ(findingInWords(d), "Line 2 differs at column 5");
    EXPECT_EQ(changeInWords(d), "The run found: line 3 differs; the files have changed since.");
    ASSERT_TRUE(d.source);
    EXPECT_EQ(d.source->number, 2);

    dir.createFile("temp/d.dat", numberedLines(5));
    d = findDifference(work, target, "d.dat", run);
    EXPECT_TRUE(d.changed());
    EXPECT_EQ(d.found, (PairResult{PairVerdict::Same, 5}));
    // Equal files have no finding to show, so each of the lines stays empty.
    EXPECT_FALSE(d.source || d.target || d.extra);
    EXPECT_EQ(findingInWords(d), "The files are the same (5 lines)");

    std::filesystem::remove(pathFromBytes(dir.path("temp/d.dat")));
    d = findDifference(work, target, "d.dat", run);
    EXPECT_TRUE(d.changed());
    // Only the verdict is compared, as a file that cannot be read has no line to name.
    EXPECT_EQ(d.found.verdict, PairVerdict::CannotReadTarget);
    EXPECT_EQ(d.error, ENOENT);
    EXPECT_EQ(findingInWords(d), "The target could not be read: " + noSuchFileWords());
}

TEST(Difference, SaysWhichSideCannotBeRead) {
    TestDir dir;
    // The source d.dat is left out on purpose, while e.dat below exists as a directory: two ways
    // for the source to fail, each with its own error.
    dir.createFile("temp/d.dat", "a\r\n");
    dir.createDir("e.dat");
    dir.createFile("temp/e.dat", "a\r\n");
    const Directory work(dir.dir());
    const Directory target(dir.dir("temp"));
    // One finding serves both names, since for both the source is the side that fails.
    const PairResult run{PairVerdict::CannotReadSource, 0};
    Difference d = findDifference(work, target, "d.dat", run);
    EXPECT_FALSE(d.changed());
    EXPECT_EQ(d.found.verdict, PairVerdict::CannotReadSource);
    EXPECT_EQ(d.reason, noSuchFileWords());
    d = findDifference(work, target, "e.dat", run);
    EXPECT_EQ(d.found.verdict, PairVerdict::CannotReadSource);
    EXPECT_EQ(d.error, EISDIR);
}

TEST(Difference, ATargetThatNoOneMayReadSaysWhy) {
    // The test needs a symbolic link and a file under /proc, so it is skipped where the platform
    // does not offer them.
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    TestDir dir;
    dir.createFile("d.dat", "a\r\n");
    dir.createDir("temp");
    // Taking the read permission from an ordinary file would not do, because root could still read
    // it.
    dir.createSymlink("/proc/sys/vm/drop_caches", "temp/d.dat"); // even root may not read it
    const Difference d = differenceOf(dir, {PairVerdict::CannotReadTarget, 0});
    EXPECT_FALSE(d.changed());
    EXPECT_EQ(d.error, EACCES);
    EXPECT_EQ(findingInWords(d), "The target could not be read: Permission denied");
}

// A pair of the run: while the side that failed still fails, the run's words
// stand; when the other side fails now, its own words are given.
TEST(Difference, ASideThatStillCannotBeReadKeepsTheRunsReason) {
    TestDir dir;
    dir.createFile("d.dat", "a\r\n");
    dir.createDir("temp");
    // The finding is filled in by hand below, which allows a reason that the file system would not
    // give here.
    ComparedPair pair{dir.dir(), dir.dir("temp"), "d.dat", {}, {}};
    pair.finding.pair = {PairVerdict::CannotReadTarget, 0};
    // The target is really just missing. The recorded words differ from that, so the result tells
    // whether they came from the run or from the new reading.
    pair.finding.reason = "Input/output error";
    Difference d = findDifference(pair);
    EXPECT_FALSE(d.changed());
    // The error number is that of the new reading, even though the words are the run's.
    EXPECT_EQ(d.error, ENOENT);
    EXPECT_EQ(findingInWords(d), "The target could not be read: Input/output error");

    // Now the run is said to have failed on the source, which can be read. The target fails
    // instead, so the finding has changed and the recorded reason no longer applies.
    pair.finding.pair = {PairVerdict::CannotReadSource, 0};
    d = findDifference(pair);
    EXPECT_TRUE(d.changed());
    EXPECT_EQ(findingInWords(d), "The target could not be read: " + noSuchFileWords());
}

// The entries of the different report, in its order, each with the pair and
// the finding behind it; same and missing files have none.
TEST(DifferentEntry, GivesThePairBehindEachEntryOfTheReport) {
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("temp/a.dat", "1\r\n");
    dir.createFile("b.dat", "1\r\n");
    dir.createFile("temp/b.dat", "2\r\n");
    // There is no temp/c.dat, so this one is missing. With a.dat equal on both sides, only b.dat
    // and d.dat are left for the different report.
    dir.createFile("c.dat", "1\r\n");
    dir.createFile("d.dat", "1\r\n");
    dir.createFile("temp/d.dat", "1\r\n2\r\n");
    CompareState state;
    DisplayTexts display;
    initCompareState(state, display, dir.path());
    state.fileNames = {"a.dat", "b.dat", "c.dat", "d.dat"};
    ASSERT_EQ(runComparison(state, display), RunOutcome::Compared);
    ASSERT_EQ(display.txtText1, "1, b.dat: 1\r\n2, d.dat: 1: Long Target\r\n");
    // An entry must lead to the files the run compared, so this later choice may not show up in
    // its targetDir.
    state.targetDir = dir.dir("elsewhere"); // a new target chosen after the run

    // The index counts from 0 while the report counts from 1: index 0 is the entry "1, b.dat".
    const std::optional<ComparedPair> first = differentEntry(state, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "b.dat");
    EXPECT_EQ(first->workDir, dir.dir());
    EXPECT_EQ(first->targetDir, dir.dir("temp"));
    EXPECT_EQ(first->finding.pair, (PairResult{PairVerdict::Different, 1}));
    const std::optional<ComparedPair> second = differentEntry(state, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "d.dat");
    EXPECT_EQ(findingInWords(findDifference(*second)),
              "The target has more lines: line 2 is only in the target");
    // The report has two entries, so index 2 is past its end and gives an empty result instead of
    // failing.
    EXPECT_FALSE(differentEntry(state, 2));
}

// Counts the bytes a reading reads.
class ByteCounter : public RunControl {
public:
    bool stopRequested() const override { return false; }
    // Adds up over all calls, so a count for a single reading needs a fresh object.
    void bytesRead(std::uint64_t n) override { bytes += n; }
    std::uint64_t bytes = 0;
};

// A large pair whose last line differs, compared on one thread and on
// several (where the byte-identical prefix is scanned in chunks and the
// comparison takes over inside the last line): the run keeps where the
// finding's line starts, and the reading of the finding starts there instead
// of at the files' start.
TEST(Difference, TheReadingStartsAtTheRunsFindingOnOneThreadOrMany) {
    TestDir dir;
    std::string lines;
    // Grows to at least 12 MiB. Each line holds the offset at which it starts, so no two lines are
    // equal and a start at a wrong line would be noticed.
    while (lines.size() < (std::size_t{12} << 20)) {
        lines += "2027-01-03;" + std::to_string(lines.size()) + ";0.5;OK\r\n";
    }
    dir.createFile("d.dat", lines + "2027-01-04;last;0.5;OK\r\n");
    // The last lines agree up to "0.5;" and then part, OK against FAIL, so everything before them
    // is a common prefix.
    dir.createFile("temp/d.dat", lines + "2027-01-04;last;0.5;FAIL\r\n");
    // The state is built anew for each number of jobs, so nothing is carried over from the run on
    // one thread.
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        CompareState state;
        DisplayTexts display;
        initCompareState(state, display, dir.path());
        state.fileNames = {"d.dat"};
        ASSERT_EQ(runComparison(state, display, nullptr, jobs), RunOutcome::Compared);
        const std::optional<ComparedPair> pair = differentEntry(state, 0);
        ASSERT_TRUE(pair);
        // Lines were counted before the start, so the run did not leave it at the beginning of the
        // files.
        EXPECT_GT(pair->start.lines, 0);
        // After the CR of the line end before, or after its LF.
        EXPECT_GE(pair->start.sourceOffset, lines.size() - 1);
        EXPECT_LE(pair->start.sourceOffset, lines.size());
        ByteCounter counter;
        const Difference d = findDifference(*pair, &counter);
        EXPECT_EQ(d.found, pair->finding.pair);
        ASSERT_TRUE(d.source);
        EXPECT_EQ(visibleText(*d.source), "2027-01-04;last;0.5;OK");
        // Reading both files from the start would take more than 24 MiB. A limit of 4 MiB leaves
        // ample room for whole blocks around the last line and still tells the two apart.
        EXPECT_LT(counter.bytes, std::uint64_t{4} << 20) << "read from the start";
    }
}

// Asks for the stop from the first question on, before a difference can be reported.
class StopAtOnce : public RunControl {
public:
    bool stopRequested() const override { return true; }
};

TEST(Difference, AStopEndsTheReading) {
    TestDir dir;
    dir.createFile("d.dat", "a\r\n");
    dir.createFile("temp/d.dat", "b\r\n");
    StopAtOnce stop;
    const Difference d = differenceOf(dir, {PairVerdict::Different, 1}, &stop);
    EXPECT_EQ(d.found.verdict, PairVerdict::Stopped);
    // A stopped reading has learned nothing about the files, so it does not count as a change
    // although its verdict is not the run's.
    EXPECT_FALSE(d.changed());
    EXPECT_FALSE(d.source || d.target);
}

// Random pairs over the bytes that make lines: the verdict is the reference
// comparison's, and the lines shown are its lines at the finding, differing
// where their bytes first part.
TEST(Difference, AgreesWithTheLineReaderOnGeneratedPairs) {
    // The seed is fixed and the standard defines the generator's output, so a failing pair comes
    // up again in the next run.
    std::mt19937 rng(20261222);
    // CR stands in it twice and so makes up a third of the picks, which gives many short lines. An
    // LF comes out alone or after a CR, as chance has it.
    const std::string alphabet = "ab \r\n\r";
    const auto text = [&] {
        // The length is 0 to 23, so empty files occur too.
        std::string s(rng() % 24, ' ');
        for (char& ch : s) {
            ch = alphabet[rng() % alphabet.size()];
        }
        return s;
    };
    TestDir dir;
    const Directory work(dir.dir());
    dir.createDir("temp");
    const Directory target(dir.dir("temp"));
    for (int i = 0; i < 1500; ++i) {
        const std::string a = text();
        // About one time in three the target begins with the whole source. Independent texts would
        // seldom give such pairs, where one file may simply go on after the other.
        const std::string b = rng() % 3 == 0 ? a + text() : text();
        dir.createFile("p.dat", a);
        dir.createFile("temp/p.dat", b);
        const PairResult run = comparePairByLines(dir.path("p.dat"), dir.path("temp/p.dat"));
        // Blocks of 1 to 7 bytes put their edges at changing places in the lines.
        const Difference d = findDifference(work, target, "p.dat", run, nullptr, 1 + rng() % 7);
        // PrintToString escapes the control bytes, so the CRs and LFs of a failing pair can be
        // read in the message.
        SCOPED_TRACE(::testing::PrintToString(a) + " / " + ::testing::PrintToString(b));
        ASSERT_EQ(d.found, run);
        // The other verdicts have no differing line that could be looked up with the line reader.
        if (run.verdict != PairVerdict::Different) {
            continue;
        }
        TextInput sa(dir.path("p.dat"));
        TextInput sb(dir.path("temp/p.dat"));
        std::string la;
        std::string lb;
        // After lineNo reads, la and lb hold the line of the finding; the lines before it are
        // overwritten.
        for (std::int64_t n = 0; n < run.lineNo; ++n) {
            la = sa.readLine();
            lb = sb.readLine();
        }
        ASSERT_TRUE(d.source && d.target && d.offset);
        // The excerpt is the whole line here: the source has at most 23 bytes, so the difference
        // lies within the 40 bytes kept before it, and the rest is far below 320.
        EXPECT_EQ(d.source->excerpt, la);
        EXPECT_EQ(d.target->excerpt, lb);
        // Both ends are given because either line may be the shorter. For "ab" against "abc" it
        // stops at the end of "ab" and yields offset 2, the place just after the shorter line.
        const auto part = std::mismatch(la.begin(), la.end(), lb.begin(), lb.end());
        EXPECT_EQ(*d.offset, static_cast<std::uint64_t>(part.first - la.begin()));
    }
}

struct VisibleCase {
    const char* name;
    std::string bytes;
    // Whether the bytes reach the end of their line. Only then are trailing spaces escaped; in a
    // cut excerpt more text may follow them.
    bool atLineEnd;
    std::string visible;
};

const VisibleCase kVisibleCases[] = {
    {"Plain", "plain text", true, "plain text"},
    {"Controls", std::string("\t\n\r\0\x1b[0m\x7f", 9), false, "\\t\\n\\r\\x00\\x1b[0m\\x7f"},
    {"Backslash", "C:\\data", false, "C:\\\\data"},
    {"Utf8", "\xe2\x82\xac \xf0\x9f\x98\x80", false, "\xe2\x82\xac \xf0\x9f\x98\x80"},
    {"LoneContinuation", "a\x80z", false, "a\\x80z"},
    {"Overlong", "\xc0\xaf", false, "\\xc0\\xaf"},
    {"Surrogate", "\xed\xa0\x80", false, "\\xed\\xa0\\x80"},
    {"Truncated", "x\xe2\x82", false, "x\\xe2\\x82"},
    {"PastTheLastCodePoint", "\xf4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"},
    {"NoBreakSpace", "a\xc2\xa0z", false, "a\\u00A0z"},
    {"ByteOrderMark", "\xef\xbb\xbfid", false, "\\uFEFFid"},
    {"ZeroWidthSpace", "a\xe2\x80\x8bz", false, "a\\u200Bz"},
    {"TrailingSpacesAtTheLineEnd", "ab  ", true, "ab\\x20\\x20"},
    {"TrailingSpacesOfACutExcerpt", "ab  ", false, "ab  "},
    {"OnlySpaces", "   ", true, "\\x20\\x20\\x20"},
    {"InnerSpacesStay", " a b ", true, " a b\\x20"},
};

class VisibleCaseTest : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleCaseTest, MakesTheBytesVisible) {
    const VisibleCase& c = GetParam();
    EXPECT_EQ(visibleText(c.bytes, c.atLineEnd), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Bytes, VisibleCaseTest, ::testing::ValuesIn(kVisibleCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A piece holds its text, whether it is an escape, and the offset and count of its bytes. The
// pieces follow each other without a gap: the no-break space takes bytes 5 and 6, so "b" is at 7,
// and the nine bytes of input are all covered.
TEST(VisiblePieces, EachPieceSaysWhichBytesItStandsFor) {
    const std::vector<VisiblePiece> expected = {
        {"a", false, 0, 1},    {"\xc3\xa9", false, 1, 2}, {"\\t", true, 3, 1},
        {"\\xff", true, 4, 1}, {"\\u00A0", true, 5, 2},   {"b", false, 7, 1},
        {"\\x20", true, 8, 1},
    };
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the escape \xa0.
    EXPECT_EQ(visiblePieces("a\xc3\xa9\t\xff\xc2\xa0"
                            "b ",
                            true),
              expected);
}

TEST(GroupedNumber, GroupsThousands) {
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(1000), "1,000");
    EXPECT_EQ(groupedNumber(1048576), "1,048,576");
    // The largest 64-bit unsigned value, which a signed type on the way would turn negative.
    EXPECT_EQ(groupedNumber(18446744073709551615u), "18,446,744,073,709,551,615");
}

} // namespace
} // namespace twinlook
