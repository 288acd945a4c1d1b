// twinlook-cli --show-lines on real files: the lines of each different entry,
// indented and escaped, and nothing else changed in the output.
#include "cli/cli.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace twinlook {
namespace {

using testing::TestDir;

// A pair of file contents and the exact text printed for it. Contents are std::string, not C
// strings, because a case may hold a NUL byte.
struct ShowLinesCase {
    const char* name;
    std::string source;
    std::string target;
    // Starts with the entry's own line, whose last number is the first differing line, or the
    // count of shared lines when one file is merely longer.
    std::string entry; // the entry and its lines as printed
};

// Columns count bytes from 1: in MidLine the 5 and the 6 follow 14 equal bytes, so column 15.
// InsideAnAccent differs in the second byte of a two-byte letter, hence column 4 but character 3.
// A CR or CRLF at the end of a line is not printed, while a LF alone is content and shows as \n.
// Some literals are split because a hex escape would swallow a following c or d as further digits.
// The cut line keeps 40 bytes before the difference and 319 after it.
const ShowLinesCase kCases[] = {
    {"MidLine", "day\r\n2024-05-01;12.5;ok\r\n", "day\r\n2024-05-01;12.6;ok\r\n",
     "1, x.dat: 2\n"
     "    < 2024-05-01;12.5;ok\n"
     "    > 2024-05-01;12.6;ok\n"
     "    ^ column 15\n"},
    {"TrailingSpace", "hPa \r\n", "hPa\r\n",
     "1, x.dat: 1\n"
     "    < hPa\\x20\n"
     "    > hPa\n"
     "    ^ column 4\n"},
    {"Controls", std::string("a\tb\nc\0d\\\r", 9), "a b c d\\\r",
     "1, x.dat: 1\n"
     "    < a\\tb\\nc\\x00d\\\\\n"
     "    > a b c d\\\\\n"
     "    ^ column 2\n"},
    {"InvalidUtf8", "caf\xe9\r", "caf\xc3\xa9\r",
     "1, x.dat: 1\n"
     "    < caf\\xe9\n"
     "    > caf\xc3\xa9\n"
     "    ^ column 4\n"
     "      \\xe9 against U+00E9\n"},
    {"CombiningAccent", "caf\xc3\xa9\r\n", "cafe\xcc\x81\r\n",
     "1, x.dat: 1\n"
     "    < caf\xc3\xa9\n"
     "    > cafe\xcc\x81\n"
     "    ^ column 4\n"
     "      U+00E9 against U+0065 U+0301\n"},
    // The byte's column, and the character's where they part.
    {"InsideAnAccent",
     "ab\xc3\xa9"
     "cd\r\n",
     "ab\xc3\xa8"
     "cd\r\n",
     "1, x.dat: 1\n"
     "    < ab\xc3\xa9"
     "cd\n"
     "    > ab\xc3\xa8"
     "cd\n"
     "    ^ column 4, character 3\n"
     "      U+00E9 against U+00E8\n"},
    {"LongTarget", "1\r\n2\r\n", "1\r\n2\r\n3;4\r\n",
     "1, x.dat: 2: Long Target\n"
     "    < 2\n"
     "    > 2\n"
     "    > 3;4\n"},
    // The LFs are part of the target's only line: it lacks the source's second.
    {"LongSourceByItsLineEnds", "one\r\ntwo\r\n", "one\ntwo\n",
     "1, x.dat: 1: Long Source\n"
     "    < one\n"
     "    > one\\ntwo\\n\n"
     "    < two\n"},
    {"TargetWithoutLines", "only\r\n", "",
     "1, x.dat: 0: Long Source\n"
     "    < only\n"},
    {"LongSource", "1\r\n2\r\nend \r\n", "1\r\n2\r\n",
     "1, x.dat: 2: Long Source\n"
     "    < 2\n"
     "    > 2\n"
     "    < end\\x20\n"},
    {"CutLongLine", std::string(1000, 'a') + "b" + std::string(1000, 'a'),
     std::string(1000, 'a') + "c" + std::string(1000, 'a'),
     "1, x.dat: 1\n"
     "    < ..." +
         std::string(40, 'a') + "b" + std::string(319, 'a') +
         "...\n"
         "    > ..." +
         std::string(40, 'a') + "c" + std::string(319, 'a') +
         "...\n"
         "    ^ column 1001 (lines of 2001 and 2001 bytes, cut around it)\n"},
};

// Returns standard output alone: the error stream and the result of runCli are dropped, so a
// failed run shows up only as text that does not match.
std::string run(const TestDir& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    runCli(args, FoundPath(dir.path()), out, err);
    return out.str();
}

class ShowLinesTest : public ::testing::TestWithParam<ShowLinesCase> {};

// No file names are passed, so the run has to find x.dat in the working directory by itself and
// take temp as its target.
TEST_P(ShowLinesTest, PrintsTheLinesAfterTheEntry) {
    const ShowLinesCase& c = GetParam();
    TestDir dir;
    dir.createFile("x.dat", c.source);
    dir.createFile("temp/x.dat", c.target);
    // The directories go through escapeName because the program prints them escaped; a raw path
    // would fail to match wherever the temporary directory holds a character that gets escaped.
    const std::string head = "Working Directory: " + escapeName(dir.dir()) +
                             "\nTarget Directory: " + escapeName(dir.dir("temp")) +
                             "\nDifferent Files and Lines: 1 Files\n";
    const std::string tail = "Same Files and Lines: 0 Files\nNot Exist Files in Target Dir.: 0 "
                             "Files\n";
    // The whole output is compared, not searched, so an extra or missing line anywhere fails the
    // case.
    EXPECT_EQ(run(dir, {"--show-lines"}), head + c.entry + tail);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowLinesTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Several entries, a same file and a missing one: with the option the output
// is the one without it, with the indented lines added after their entries.
TEST(ShowLines, AddsOnlyTheIndentedLines) {
    // One entry of each outcome: a.dat differs, b.dat is the same, c.dat has no copy, and d.dat
    // has a longer target.
    TestDir dir;
    dir.createFile("a.dat", "1\r\n");
    dir.createFile("temp/a.dat", "2\r\n");
    dir.createFile("b.dat", "same\r\n");
    dir.createFile("temp/b.dat", "same\r\n");
    dir.createFile("c.dat", "no copy\r\n");
    dir.createFile("d.dat", "x\r\n");
    dir.createFile("temp/d.dat", "x\r\ny\r\n");
    const std::vector<std::string> files = {dir.path("a.dat"), dir.path("b.dat"), dir.path("c.dat"),
                                            dir.path("d.dat")};
    std::vector<std::string> withOption = files;
    withOption.insert(withOption.begin(), "--show-lines");
    // Both runs read the same untouched files, so the option is the only thing that can make their
    // outputs differ.
    const std::string plain = run(dir, files);
    const std::string shown = run(dir, withOption);

    std::istringstream lines(shown);
    std::string kept;
    std::string added;
    // rfind from position 0 can match only at the start, so this tests for a prefix of four
    // spaces. The split relies on the plain output having no line indented like that; one would
    // land in added and kept would no longer equal plain.
    for (std::string line; std::getline(lines, line);) {
        (line.rfind("    ", 0) == 0 ? added : kept) += line + "\n";
    }
    EXPECT_EQ(kept, plain);
    // a.dat gives its two lines and the column. d.dat gives the last shared line from both sides
    // and then the extra y, with no column, as no byte differs within a line. b.dat and c.dat add
    // nothing.
    EXPECT_EQ(added, "    < 1\n    > 2\n    ^ column 1\n    < x\n    > x\n    > y\n");
}

// Also holds the help to standard output, since text sent to the error stream would be lost in
// run.
TEST(ShowLines, HelpDescribesIt) {
    TestDir dir;
    EXPECT_NE(run(dir, {"--help"}).find("--show-lines"), std::string::npos);
}

} // namespace
} // namespace twinlook
