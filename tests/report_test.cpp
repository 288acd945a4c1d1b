/*
 * Checks how comparison results become a report, and which files count as being only in the
 * target. The report tests touch no files: they pass hand-made findings through buildReport and
 * compare the output of reportText, reportCsv and reportJson with exact strings, so a change of
 * wording, order or line end fails here. One mixed report feeds both the text and the CSV test,
 * which keeps the two views comparable. The last tests build small directory trees instead and run
 * filesOnlyInTarget on them.
 */
#include "core/only_in_target.h"
#include "core/report/report.h"
#include "core/run_comparison.h"
#include "test_dir.h"

#include <gtest/gtest.h>

namespace twinlook {
namespace {

using testing::TestDir;

// A finding for a pair that was compared: the leading false says the target file exists, and the
// text at the end stays empty because nothing failed to open.
Finding verdict(PairVerdict v, std::int64_t line) {
    return {false, {v, line}, {}};
}

// The target has no such file. The pair is left at its defaults, since the reports print neither a
// line number nor a verdict for a missing file.
const Finding kMissing{true, {}, {}};

// One entry of each kind and verdict, and names that CSV and JSON must quote.
Report mixedReport() {
    // Names and findings are matched by index, so a name added here needs its finding at the same
    // place below.
    const std::vector<std::string> names = {"d.dat",  "s.dat",   "m.dat",       "lt.dat",
                                            "ls.dat", "crs.dat", "a,\"q\".dat", "tab\t.dat"};
    const std::vector<Finding> findings = {verdict(PairVerdict::Different, 7),
                                           verdict(PairVerdict::Same, 3),
                                           kMissing,
                                           verdict(PairVerdict::LongTarget, 4),
                                           verdict(PairVerdict::LongSource, 5),
                                           {false, {PairVerdict::CannotReadSource, 0}, "Denied"},
                                           verdict(PairVerdict::Same, 1),
                                           verdict(PairVerdict::Different, 2)};
    // The last argument is what brings in the report on files only in the target; calls that leave
    // it out get no such section.
    return buildReport("/w/", "/w/temp/", names, findings, std::vector<std::string>{"stale.dat"});
}

TEST(ReportText, ListsEveryReportInItsOrder) {
    const ReportText text = reportText(mixedReport());
    // Each section numbers its entries from 1 and keeps them in the order of the selection: s.dat
    // and a,"q".dat, second and seventh of the names, become 1 and 2 of the same files. A file
    // that cannot be read counts as different and shows its verdict in place of a line number. The
    // tab is escaped, while the comma and quotes stay, as they have no special meaning in the
    // text.
    EXPECT_EQ(text.whole(), "Working Directory: /w/\n"
                            "Target Directory: /w/temp/\n"
                            "Different Files and Lines: 5 Files\n"
                            "1, d.dat: 7\n"
                            "2, lt.dat: 4: Long Target\n"
                            "3, ls.dat: 5: Long Source\n"
                            "4, crs.dat: Cannot Read Source\n"
                            "5, tab\\t.dat: 2\n"
                            "Same Files and Lines: 2 Files\n"
                            "1, s.dat: 3\n"
                            "2, a,\"q\".dat: 1\n"
                            "Not Exist Files in Target Dir.: 1 Files\n"
                            "1, m.dat\n"
                            "Only in Target Dir.: 1 Files\n"
                            "1, stale.dat\n");
    EXPECT_EQ(text.head + text.different + text.tail, text.whole());
}

// The window's form: CR LF, the banner when all are the same, no fourth
// report unless asked for.
TEST(ReportText, AllTheSameShowsTheBanner) {
    const Report report =
        buildReport("/w/", "/w/temp/", {"a.dat", "b.dat"},
                    {verdict(PairVerdict::Same, 1), verdict(PairVerdict::Same, 2)});
    // The banner takes the place of the list: a.dat and b.dat are counted as same but not named.
    // The line end passed in is used for the banner's blank lines as well, and a section with no
    // entries still prints its heading with a count of 0.
    EXPECT_EQ(reportText(report, "\r\n").whole(), "Working Directory: /w/\r\n"
                                                  "Target Directory: /w/temp/\r\n"
                                                  "Different Files and Lines: 0 Files\r\n"
                                                  "Same Files and Lines: 2 Files\r\n"
                                                  "\r\n\r\n\r\n       All Files are SAME !!!\r\n"
                                                  "Not Exist Files in Target Dir.: 0 Files\r\n");
}

// The banner counts the selection alone: a file only in the target is no
// selected file that differs.
TEST(ReportText, AllTheSameShowsTheBannerBesideFilesOnlyInTheTarget) {
    const Report report = buildReport("/w/", "/w/temp/", {"a.dat"}, {verdict(PairVerdict::Same, 1)},
                                      std::vector<std::string>{"stale.dat"});
    EXPECT_EQ(reportText(report).whole(), "Working Directory: /w/\n"
                                          "Target Directory: /w/temp/\n"
                                          "Different Files and Lines: 0 Files\n"
                                          "Same Files and Lines: 1 Files\n"
                                          "\n\n\n       All Files are SAME !!!\n"
                                          "Not Exist Files in Target Dir.: 0 Files\n"
                                          "Only in Target Dir.: 1 Files\n"
                                          "1, stale.dat\n");
}

// The panes are built from the same entries.
TEST(ReportText, AgreesWithThePanes) {
    const std::vector<std::string> names = {"d.dat", "s.dat", "m.dat"};
    const std::vector<Finding> findings = {verdict(PairVerdict::LongSource, 9),
                                           verdict(PairVerdict::Same, 3), kMissing};
    const RunResult panes = reportsOf(names, findings);
    // reportsOf takes no line end and writes CR LF, so the text has to be asked for the same to be
    // comparable.
    const ReportText text = reportText(buildReport("/w/", "/t/", names, findings), "\r\n");
    EXPECT_EQ(text.different, panes.diffText);
    // The line end in front ties the match to the start of a line; without it, "1, s.dat: 3" would
    // also be found inside "11, s.dat: 3".
    EXPECT_NE(text.tail.find("\r\n" + panes.sameText), std::string::npos);
    EXPECT_NE(text.tail.find("\r\n" + panes.missingText), std::string::npos);
}

TEST(ReportCsv, QuotesWhereNeededAndEndsLinesInCrLf) {
    // Unlike the text, CSV does not group by report: rows follow the selection, and files only in
    // the target come last. The line field is empty for a missing or unreadable file, and the note
    // holds the verdict's words, not the finding's own text "Denied". Quotes inside a quoted field
    // are doubled, so a,"q".dat becomes "a,""q"".dat"; the escaped tab needs no quoting.
    EXPECT_EQ(reportCsv(mixedReport()), std::string(kCsvByteOrderMark) +
                                            "name,report,line,note\r\n"
                                            "d.dat,different,7,\r\n"
                                            "s.dat,same,3,\r\n"
                                            "m.dat,missing,,\r\n"
                                            "lt.dat,different,4,Long Target\r\n"
                                            "ls.dat,different,5,Long Source\r\n"
                                            "crs.dat,different,,Cannot Read Source\r\n"
                                            "\"a,\"\"q\"\".dat\",same,1,\r\n"
                                            "tab\\t.dat,different,2,\r\n"
                                            "stale.dat,only-in-target,,\r\n");
}

TEST(ReportJson, EscapesQuotesBackslashesAndBytesThatAreNotUtf8) {
    // The byte ff is first spelled as the four characters \xff, and JSON then doubles the
    // backslash. The empty last list adds no entries.
    const Report report =
        buildReport("/w/", "/w/\"t\"/", {"a\\b.dat", "\xff.dat"},
                    {verdict(PairVerdict::Different, 2), kMissing}, std::vector<std::string>{});
#ifdef _WIN32
    const std::string backslashName = "a\\\\b.dat"; // the separator stays as it is
#else
    // A backslash in a name is doubled first, so that it cannot be mistaken for the start of an
    // escape such as \xff; JSON doubles both again, so one becomes four.
    const std::string backslashName = "a\\\\\\\\b.dat"; // escaped, then JSON-escaped
#endif
    EXPECT_EQ(reportJson(report),
              "{\n  \"workingDirectory\": \"/w/\",\n  \"targetDirectory\": \"/w/\\\"t\\\"/\",\n"
              "  \"entries\": [\n"
              "    {\"name\": \"" +
                  backslashName +
                  "\", \"report\": \"different\", \"line\": 2, \"note\": \"\"},\n"
                  "    {\"name\": \"\\\\xff.dat\", \"report\": \"missing\", \"line\": null, "
                  "\"note\": \"\"}\n  ]\n}\n");
    // An empty selection is valid input and gives [] on one line, not a list broken over lines.
    EXPECT_EQ(reportJson(buildReport("/w/", "/t/", {}, {})),
              "{\n  \"workingDirectory\": \"/w/\",\n  \"targetDirectory\": \"/t/\",\n"
              "  \"entries\": []\n}\n");
}

// One rule for names in every view: what ends or reorders a line is escaped
// everywhere (the text too); CSV spells each name as JSON does before JSON's
// own escapes; a CSV field that a spreadsheet would run gets a leading '.
struct HostileName {
    const char* what;
    // The raw bytes of the name, before any escaping.
    std::string name;
    std::string text; // the text report's spelling
    // Includes the surrounding quotes where the field has them.
    std::string csv;  // the CSV field
    std::string json; // the JSON string, quotes included
};

TEST(ReportFormats, SpellHostileNamesByOneRule) {
    // The literals are split after some bytes because a hex escape in C++ takes in the hex digits
    // that follow: \x85b would be read as one value. No name here contains a backslash, whose
    // spelling depends on the platform. The apostrophe row shows why a leading ' gets another one:
    // otherwise '=x.dat would be spelled just like the guarded form of =x.dat. A leading tab needs
    // no guard, as its escape already starts with a backslash.
    const HostileName cases[] = {
        {"formula", "=2+3.dat", "=2+3.dat", "\"'=2+3.dat\"", "\"=2+3.dat\""},
        {"link", "=HYPERLINK(\"x\").dat", "=HYPERLINK(\"x\").dat", "\"'=HYPERLINK(\"\"x\"\").dat\"",
         "\"=HYPERLINK(\\\"x\\\").dat\""},
        {"plus", "+1.dat", "+1.dat", "\"'+1.dat\"", "\"+1.dat\""},
        {"minus", "-1.dat", "-1.dat", "\"'-1.dat\"", "\"-1.dat\""},
        {"at", "@sum.dat", "@sum.dat", "\"'@sum.dat\"", "\"@sum.dat\""},
        {"apostrophe", "'=x.dat", "'=x.dat", "\"''=x.dat\"", "\"'=x.dat\""},
        {"inner equals", "a=b.dat", "a=b.dat", "a=b.dat", "\"a=b.dat\""},
        {"tab first", "\t=x.dat", "\\t=x.dat", "\\t=x.dat", "\"\\\\t=x.dat\""},
        {"next line",
         "a\xc2\x85"
         "b",
         "a\\xc2\\x85b", "a\\xc2\\x85b", "\"a\\\\xc2\\\\x85b\""},
        {"C1 CSI",
         "\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m", "\\xc2\\x9b31m", "\"\\\\xc2\\\\x9b31m\""},
        {"line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\xe2\\x80\\xa8b", "a\\xe2\\x80\\xa8b", "\"a\\\\xe2\\\\x80\\\\xa8b\""},
        {"paragraph separator", "a\xe2\x80\xa9", "a\\xe2\\x80\\xa9", "a\\xe2\\x80\\xa9",
         "\"a\\\\xe2\\\\x80\\\\xa9\""},
        {"override",
         "x\xe2\x80\xae"
         "tad.exe",
         "x\\xe2\\x80\\xaetad.exe", "x\\xe2\\x80\\xaetad.exe", "\"x\\\\xe2\\\\x80\\\\xaetad.exe\""},
        {"isolate",
         "\xe2\x81\xa6"
         "a",
         "\\xe2\\x81\\xa6a", "\\xe2\\x81\\xa6a", "\"\\\\xe2\\\\x81\\\\xa6a\""},
        {"Arabic letter mark",
         "\xd8\x9c"
         "a",
         "\\xd8\\x9ca", "\\xd8\\x9ca", "\"\\\\xd8\\\\x9ca\""},
        {"right-to-left mark", "a\xe2\x80\x8f", "a\\xe2\\x80\\x8f", "a\\xe2\\x80\\x8f",
         "\"a\\\\xe2\\\\x80\\\\x8f\""},
        // Shown as nothing, but no break: the text keeps it, CSV and JSON
        // escape it as the window does.
        {"zero width space", "zw\xe2\x80\x8bsp", "zw\xe2\x80\x8bsp", "zw\\xe2\\x80\\x8bsp",
         "\"zw\\\\xe2\\\\x80\\\\x8bsp\""},
        {"not UTF-8", "\xe9t\xe9", "\xe9t\xe9", "\\xe9t\\xe9", "\"\\\\xe9t\\\\xe9\""},
        {"letters", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9",
         "\"\xc3\xa9t\xc3\xa9\""},
    };
    for (const HostileName& c : cases) {
        const Report report = buildReport("/w/", "/t/", {c.name}, {kMissing});
        // Comparing the whole text, not just searching for the name, also catches a name that adds
        // or breaks a line.
        EXPECT_EQ(reportText(report).whole(), "Working Directory: /w/\nTarget Directory: /t/\n"
                                              "Different Files and Lines: 0 Files\n"
                                              "Same Files and Lines: 0 Files\n"
                                              "Not Exist Files in Target Dir.: 1 Files\n1, " +
                                                  c.text + "\n")
            << c.what;
        EXPECT_EQ(reportCsv(report), std::string(kCsvByteOrderMark) + "name,report,line,note\r\n" +
                                         c.csv + ",missing,,\r\n")
            << c.what;
        // The opening key and the comma after the value enclose the name, so extra characters at
        // either end fail the search.
        EXPECT_NE(reportJson(report).find("{\"name\": " + c.json + ", "), std::string::npos)
            << c.what << ": " << reportJson(report);
    }
}

struct OnlyCase {
    // Also becomes the test's name suffix, which googletest limits to letters, digits and
    // underscores and requires to be unique.
    const char* name;
    std::vector<std::string> work;
    std::vector<std::string> target;
    // The expected result, in order: the test compares the vectors element by element.
    std::vector<std::string> only;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OnlyCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const OnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class OnlyInTargetTest : public ::testing::TestWithParam<OnlyCase> {};

TEST_P(OnlyInTargetTest, ListsTheTargetsFilesWithoutANamesake) {
    const OnlyCase& c = GetParam();
    // The target lies inside the working directory, as temp. The files are left empty because only
    // their names matter here.
    TestDir dir;
    dir.createDir("temp");
    for (const std::string& name : c.work) {
        dir.createFile(name, "");
    }
    for (const std::string& name : c.target) {
        dir.createFile("temp/" + name, "");
    }
    EXPECT_EQ(filesOnlyInTarget(dir.dir(), dir.dir("temp")), c.only);
}

#ifdef _WIN32
// Chosen outside the INSTANTIATE_TEST_SUITE_P call because a preprocessor directive within macro
// arguments is undefined behaviour. On Windows A.DAT is the namesake of a.dat; elsewhere A.dat and
// a.dat are two files, and only the exact name counts.
const OnlyCase kNamesakeCase{"NamesakesIgnoreCase", {"a.dat"}, {"A.DAT", "b.dat"}, {"b.dat"}};
#else
const OnlyCase kNamesakeCase{"NamesakesByExactName", {"a.dat"}, {"A.dat", "a.dat"}, {"A.dat"}};
#endif

INSTANTIATE_TEST_SUITE_P(
    Trees, OnlyInTargetTest,
    ::testing::Values(
        OnlyCase{"DatRuleInNameOrder",
                 {"a.dat", "b.dat", "notes.txt"},
                 {"a.dat", "stale10.dat", "stale9.dat", "old.txt", "notes.txt"},
                 {"stale9.dat", "stale10.dat"}},
        OnlyCase{"EveryFileWithoutDat", {"x.txt"}, {"x.txt", "y.txt", "z.dat"}, {"y.txt", "z.dat"}},
        OnlyCase{"NoneWhenAllHaveNamesakes", {"a.dat"}, {"a.dat"}, {}},
        OnlyCase{"SubdirectoriesAreNotFiles", {"a.dat"}, {"a.dat", "sub.dat/x"}, {}},
        kNamesakeCase),
    [](const ::testing::TestParamInfo<OnlyCase>& row) { return std::string(row.param.name); });

// A target directory that does not exist gives an empty list rather than an error, even though the
// working directory has files.
TEST(OnlyInTarget, ATargetThatIsNotThereHasNone) {
    TestDir dir;
    dir.createFile("a.dat", "");
    EXPECT_TRUE(filesOnlyInTarget(dir.dir(), dir.dir("missing")).empty());
}

} // namespace
} // namespace twinlook
