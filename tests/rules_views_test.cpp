// What the reports and the first-difference reader show of the rules: the
// rules line, "same under the rules", the largest tolerated differences in
// text, CSV and JSON, each side's own line numbers at a finding, and a run
// whose files are all the same only under the rules.
#include "core/difference/difference.h"
#include "core/files/file_services.h"
#include "core/report/report.h"
#include "core/run_comparison.h"
#include "test_dir.h"

#include <gtest/gtest.h>

namespace twinlook {
namespace {

using testing::TestDir;

Finding same(std::int64_t lines, bool underRules, ToleratedDifference tolerated = {}) {
    Finding f;
    f.pair = {PairVerdict::Same, lines};
    f.pair.sameUnderRules = underRules;
    f.pair.tolerated = tolerated;
    return f;
}

// Rules not set here keep their defaults, and the JSON check below spells those defaults out, so a
// changed default shows up there.
CompareRules trailingAndRelative() {
    CompareRules rules;
    rules.whiteSpace = WhiteSpace::Trailing;
    rules.relativeTolerance = 1e-9;
    return rules;
}

TEST(RulesViews, EveryViewSaysWhatTheRulesMade) {
    Finding different;
    different.pair = {PairVerdict::Different, 7};
    const std::vector<Finding> findings = {same(1000, true, {2e-12, 40, 4.3e-12, 51}),
                                           same(3, false), different};
    Report report = buildReport("/w/", "/w/temp/", {"a.dat", "b.dat", "c.dat"}, findings,
                                std::nullopt, trailingAndRelative());

    // A file the same only under the rules still counts among the Same files, hence 2, and its
    // note is short until withTolerated is set.
    EXPECT_EQ(reportText(report).whole(),
              "Working Directory: /w/\n"
              "Target Directory: /w/temp/\n"
              "Compared ignoring trailing white space; numbers within 1e-09 relative\n"
              "Different Files and Lines: 1 Files\n"
              "1, c.dat: 7\n"
              "Same Files and Lines: 2 Files\n"
              "1, a.dat: 1000 (same under the rules)\n"
              "2, b.dat: 3\n"
              "Not Exist Files in Target Dir.: 0 Files\n");
    report.withTolerated = true;
    EXPECT_NE(reportText(report).tail.find(
                  "1, a.dat: 1000 (same under the rules; largest relative difference 4.3e-12, "
                  "line 51)\n"),
              std::string::npos);

    const std::string rulesField =
        "Compared ignoring trailing white space; numbers within 1e-09 relative";
    // Each row has ten fields. For b.dat, the seven commas after the 3 leave six empty fields
    // before the rules text, which ends every row.
    EXPECT_EQ(reportCsv(report),
              std::string(kCsvByteOrderMark) +
                  "name,report,line,note,under-rules,largest-absolute-difference,"
                  "absolute-difference-line,largest-relative-difference,relative-difference-line,"
                  "rules\r\n"
                  "a.dat,same,1000,,yes,2e-12,40,4.3e-12,51," +
                  rulesField +
                  "\r\n"
                  "b.dat,same,3,,,,,,," +
                  rulesField +
                  "\r\n"
                  "c.dat,different,7,,,,,,," +
                  rulesField + "\r\n");

    const std::string json = reportJson(report);
    // A tolerance that is not set is null, which keeps it apart from a tolerance of 0.
    EXPECT_NE(json.find("\"rules\": {\"text\": \"" + rulesField +
                        "\", \"lineEnds\": \"cr\", \"whiteSpace\": \"ignore-trailing\", "
                        "\"ignoreBlankLines\": false, \"ignoreCase\": false, \"ignorePatterns\": "
                        "[], \"absoluteTolerance\": null, \"relativeTolerance\": 1e-09}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"name\": \"a.dat\", \"report\": \"same\", \"line\": 1000, \"note\": "
                        "\"\", \"sameUnderRules\": true, \"largestAbsoluteDifference\": "
                        "{\"value\": 2e-12, \"line\": 40}, \"largestRelativeDifference\": "
                        "{\"value\": 4.3e-12, \"line\": 51}}"),
              std::string::npos)
        << json;
    // Files without help from the rules carry the field as false instead of leaving it out.
    EXPECT_NE(json.find("\"sameUnderRules\": false, \"largestAbsoluteDifference\": null"),
              std::string::npos);
}

TEST(RulesViews, WithoutRulesTheViewsHaveNoTraceOfThem) {
    const Report report = buildReport("/w/", "/w/temp/", {"a.dat"}, {same(2, false)});
    EXPECT_EQ(reportCsv(report),
              std::string(kCsvByteOrderMark) + "name,report,line,note\r\na.dat,same,2,\r\n");
    // Without the first letter, the search catches both "rules" and "sameUnderRules".
    EXPECT_EQ(reportJson(report).find("ules"), std::string::npos);
    EXPECT_EQ(reportText(report).head.find("Compared"), std::string::npos);
}

TEST(RulesViews, NoBannerHidesAFileTheSameOnlyUnderTheRules) {
    const std::vector<std::string> names = {"a.dat", "b.dat"};
    EXPECT_EQ(reportsOf(names, {same(2, false), same(2, false)}).sameText, kAllSameBanner);
    // One file that needed the rules is enough to replace the banner with the full list, so the
    // note stays visible.
    EXPECT_EQ(reportsOf(names, {same(2, false), same(2, true)}).sameText,
              "1, a.dat: 2\r\n2, b.dat: 2 (same under the rules)\r\n");
    const Report report = buildReport("/w/", "/w/temp/", names, {same(2, false), same(2, true)},
                                      std::nullopt, trailingAndRelative());
    EXPECT_EQ(reportText(report).tail.find("SAME !!!"), std::string::npos);
}

TEST(RulesViews, TheRunAndTheReaderFollowTheRulesWithEachSidesOwnNumbers) {
    TestDir dir;
    // Blank lines and a stamp passed over on the source's side only: the
    // difference is at the source's line 5 and the target's line 2.
    dir.createFile("d.dat", "a 1.0  \r\n\r\n# stamp 1\r\n \t\r\nb 2\r\nc\r\n");
    dir.createFile("temp/d.dat", "A 1.0000000001\nb 3\r\nc\r\n");
    CompareRules rules = trailingAndRelative();
    rules.ignoreCase = true;
    rules.ignoreBlankLines = true;
    rules.ignorePatterns = {"^# stamp"};
    rules.lineEnds = LineEnds::All;
    const RunRequest request{1, dir.dir(), dir.dir("temp"), {"d.dat"}, false, rules};
    const RunReports reports = computeReports(request, nullptr, 2);
    ASSERT_EQ(reports.findings.size(), 1u);
    // A reference into reports, which has to outlive it; findDifference takes it below.
    const PairResult& run = reports.findings[0].pair;
    EXPECT_EQ(run.verdict, PairVerdict::Different);
    EXPECT_EQ(run.lineNo, 5);
    EXPECT_EQ(run.tolerated.relativeLine, 1);

    const Difference d = findDifference(Directory(dir.dir()), Directory(dir.dir("temp")), "d.dat",
                                        run, nullptr, 3, {}, rules);
    EXPECT_FALSE(d.changed());
    ASSERT_TRUE(d.source && d.target);
    EXPECT_EQ(d.source->number, 5);
    EXPECT_EQ(d.target->number, 2);
    EXPECT_EQ(d.source->excerpt, "b 2");
    EXPECT_EQ(d.target->excerpt, "b 3");
    // Columns count from 1: "b 2" and "b 3" part at the third character.
    EXPECT_EQ(d.column(), 3u);
    ASSERT_EQ(d.context.size(), 1u);
    EXPECT_EQ(d.context[0].line.number, 1);
    // The context keeps the target's real line end, although the rules ignore it.
    EXPECT_EQ(d.context[0].targetEnd, LineEnd::Lf);

    CompareRules bad;
    // An unclosed group cannot be compiled as a pattern. The run hands back the pattern at fault
    // and counts as stopped, so its result does not pass for a finished comparison.
    bad.ignorePatterns = {"("};
    const RunReports refused =
        computeReports({1, dir.dir(), dir.dir("temp"), {"d.dat"}, false, bad}, nullptr, 1);
    ASSERT_TRUE(refused.badPattern);
    EXPECT_EQ(refused.badPattern->pattern, "(");
    EXPECT_TRUE(refused.stopped);
}

} // namespace
} // namespace twinlook
