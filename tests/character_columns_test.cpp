// Columns in characters, the code points of differing characters, and the
// stamps that tell a file changed since a run.
#include "core/difference/character_columns.h"
#include "core/files/file_services.h"
#include "core/files/file_stamp.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace twinlook {
namespace {

using testing::TestDir;

ShownLine whole(const std::string& bytes) {
    ShownLine line;
    line.number = 1;
    line.length = bytes.size();
    line.excerpt = bytes;
    line.end = LineEnd::CrLf;
    return line;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct CodePointCase {
    const char* name;
    std::string source;
    std::string target;
    std::uint64_t offset; // where the two part
    // Empty: none, all ASCII.
    std::string sourcePoints;
    std::string targetPoints;
};

const CodePointCase kCodePointCases[] = {
    // An accented letter against the letter and a combining accent.
    {"PrecomposedAgainstCombining", "caf\xc3\xa9", "cafe\xcc\x81", 3, "U+00E9", "U+0065 U+0301"},
    // Only the accents differ: the letter they sit on is shown with them.
    {"AccentsDiffer", "cafe\xcc\x81", "cafe\xcc\x80", 5, "U+0065 U+0301", "U+0065 U+0300"},
    // One line is the other with an accent added.
    {"AccentAdded", "cafe", "cafe\xcc\x81", 4, "U+0065", "U+0065 U+0301"},
    // The lines part inside a sequence: the whole characters are shown.
    {"PartInsideASequence", "x\xc3\xa9y", "x\xc3\xa8y", 2, "U+00E9", "U+00E8"},
    {"AgreeInsideASequence", "\xc3\xa9", "\xc5\xa9", 0, "U+00E9", "U+0169"},
    {"InvalidByte", "caf\xe9", "caf\xc3\xa9", 3, "\\xe9", "U+00E9"},
    {"NothingAgainstALetter", "ab", "ab\xc3\xa9", 2, "nothing", "U+00E9"},
    {"BeyondTheBasicPlane", "a\xf0\x9f\x98\x80", "a\xf0\x9f\x98\x81", 4, "U+01F600", "U+01F601"},
    {"ManyAreCut", "=" + repeated("\xc3\xa9", 10), "=" + repeated("\xc3\xa8", 10), 2,
     repeated("U+00E9 ", 8) + "...", repeated("U+00E8 ", 8) + "..."},
    {"AsciiOnly", "12.5;ok", "12.6;ok", 3, "", ""},
};

class CodePointTest : public ::testing::TestWithParam<CodePointCase> {};

TEST_P(CodePointTest, NamesTheDifferingCharacters) {
    const CodePointCase& c = GetParam();
    const auto points = differingCodePoints(whole(c.source), whole(c.target), c.offset);
    if (c.sourcePoints.empty()) {
        EXPECT_FALSE(points.has_value());
        return;
    }
    ASSERT_TRUE(points.has_value());
    EXPECT_EQ(points->source, c.sourcePoints);
    EXPECT_EQ(points->target, c.targetPoints);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePointTest, ::testing::ValuesIn(kCodePointCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CodePoints, AnExcerptCutAfterTheDifferenceSaysSo) {
    ShownLine source = whole("x\xc3\xa9");
    source.length = 5000; // the line goes on past what is shown
    ShownLine target = whole("x\xc3\xa8");
    target.length = 5000;
    const auto points = differingCodePoints(source, target, 1);
    ASSERT_TRUE(points.has_value());
    EXPECT_EQ(points->source, "U+00E9 ...");
    EXPECT_EQ(points->target, "U+00E8 ...");
}

TEST(CharacterCount, CountsSequencesAndLoneBytesAsOneEach) {
    EXPECT_EQ(characterCount(""), 0u);
    EXPECT_EQ(characterCount("Gr\xc3\xbc\xc3\x9f"
                             "e"),
              5u);
    EXPECT_EQ(characterCount("caf\xe9!"), 5u); // a byte that is not UTF-8
    EXPECT_EQ(characterCount("\xc3"), 1u);     // a sequence cut short
    EXPECT_EQ(characterCount("\xf0\x9f\x98\x80"), 1u);
}

// A file read in blocks counts as the same bytes at once, wherever a block
// ends inside a sequence.
TEST(CharacterCount, OfAFileAcrossItsBlocks) {
    TestDir dir;
    std::string bytes;
    for (int i = 0; i < 40000; ++i) {
        bytes += i % 3 == 0 ? "\xe2\x82\xac" : (i % 3 == 1 ? "\xc3\xa4" : "a");
    }
    bytes += "\xe9tail";
    dir.createFile("f.dat", bytes);
    const InputFile file(dir.path("f.dat"));
    ASSERT_TRUE(file.isOpen());
    for (const std::uint64_t from : {0u, 1u, 65535u, 65536u}) {
        const std::uint64_t length = bytes.size() - from;
        EXPECT_EQ(characterCount(file, from, length),
                  characterCount(std::string_view(bytes).substr(from)))
            << "from " << from;
    }
    EXPECT_EQ(characterCount(file, 0, bytes.size() + 1), std::nullopt); // past the end
}

struct ColumnCase {
    const char* name;
    std::string line;
    std::size_t offset; // the first byte that differs, from 0
    std::uint64_t column;
};

// The differing character is the one that holds the first differing byte,
// however far into it that byte lies.
const ColumnCase kColumnCases[] = {
    {"AsciiOnly", "12.5;ok", 3, 4},
    {"SecondByteOfAnAccent",
     "ab\xc3\xa9"
     "cd",
     3, 3}, // é against è
    {"FirstByteOfAnAccent",
     "ab\xc3\xa9"
     "cd",
     2, 3}, // é against ü
    {"AfterAnAccent",
     "ab\xc3\xa9"
     "cd",
     4, 4},                                              // the c
    {"LastByteOfACjkCharacter", "ab\xe6\xad\xa3", 4, 3}, // 正 against 此
    {"MiddleByteOfACjkCharacter", "ab\xe6\xad\xa3", 3, 3},
    {"HebrewWord", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12", 7, 4},
    {"HebrewDigits", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12", 10, 7},
    {"CombiningMark", "cafe\xcc\x81!", 5, 5}, // the accent is a character of its own
    {"AfterACombiningMark", "cafe\xcc\x81!", 6, 6},
    {"FourByteCharacter",
     "a\xf0\x9f\x98\x80"
     "b",
     4, 2},
    {"AfterAFourByteCharacter",
     "a\xf0\x9f\x98\x80"
     "b",
     5, 3},
    {"InvalidBytesCountOneEach",
     "\xe9\xff\x80"
     "x",
     3, 4},
    {"CutSequenceThenAscii",
     "\xe6\xad"
     "x",
     2, 3},
    {"ALeadByteAlone",
     "\xe6\xad"
     "x",
     1, 2},
    {"PastTheLineEnd", "ab\xc3\xa9", 4, 4}, // where the other line goes on
};

class ColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnTest, CountsTheCharactersBeforeTheOneThatHoldsTheByte) {
    const ColumnCase& c = GetParam();
    EXPECT_EQ(columnOfByte(c.line, c.offset), c.column);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnTest, ::testing::ValuesIn(kColumnCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ColumnInWords, TheByteOnlyWhereItIsNotTheColumn) {
    EXPECT_EQ(columnInWords(15, 15), "column 15");
    EXPECT_EQ(columnInWords(8, 22), "column 8, byte 22");
    EXPECT_EQ(columnInWords(1001, 2001), "column 1,001, byte 2,001");
    EXPECT_EQ(columnInWords(std::nullopt, 524289), "byte 524,289");
}

TEST(FileStamp, SaysWhatMovedOnWhichSide) {
    TestDir dir;
    dir.createFile("s.dat", "one\r\n");
    const FileStamp then = stampOf(dir.path("s.dat"));
    ASSERT_TRUE(then.exists);
    EXPECT_EQ(then.size, 5u);
    EXPECT_EQ(stampOf(dir.path("s.dat")), then);
    EXPECT_FALSE(stampOf(dir.path("none.dat")).exists);

    namespace fs = std::filesystem;
    const fs::path path = pathFromBytes(dir.path("s.dat"));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
    const FileStamp touched = stampOf(dir.path("s.dat"));
    EXPECT_EQ(touched.size, then.size);
    EXPECT_NE(touched.modified, then.modified);
    dir.createFile("s.dat", "one\r\ntwo\r\n");
    const FileStamp grown = stampOf(dir.path("s.dat"));

    EXPECT_EQ(stampChangeInWords(then, then, then, then), "");
    EXPECT_EQ(stampChangeInWords(then, then, then, touched),
              "The target has changed since the run (its modification time).");
    EXPECT_EQ(stampChangeInWords(touched, grown, then, then),
              "The source has changed since the run (its size and modification time).");
    FileStamp sameTime = grown;
    sameTime.modified = then.modified;
    EXPECT_EQ(stampChangeInWords(then, sameTime, then, FileStamp{}),
              "Both files have changed since the run (the source: its size; the target: it "
              "is gone).");
}

} // namespace
} // namespace twinlook
