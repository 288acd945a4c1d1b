// The rules over single lines: a table of line pairs under each rule, the
// number grammar, the tolerances at their edges, patterns and their errors,
// the rules in words, and patterns matched from several threads at once.
#include "core/rules/line_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace twinlook {
namespace {

// Every rule not named here keeps its default, so a table row exercises just white space and case.
CompareRules with(WhiteSpace ws, bool icase = false) {
    CompareRules r;
    r.whiteSpace = ws;
    r.ignoreCase = icase;
    return r;
}

// An absent limit and a limit of zero differ. With 0.0, numbers are compared by value with no
// slack, so "1.0" equals "1.00"; with neither limit set the two are plain text and differ.
CompareRules tolerance(std::optional<double> absolute, std::optional<double> relative) {
    CompareRules r;
    r.absoluteTolerance = absolute;
    r.relativeTolerance = relative;
    return r;
}

// One row: two lines, the rules and the expected verdict. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct SameCase {
    const char* name;
    CompareRules rules;
    std::string a;
    std::string b;
    bool same;
};

class LineSame : public testing::TestWithParam<SameCase> {};

TEST_P(LineSame, AsTheRulesSay) {
    const SameCase& c = GetParam();
    // A null result means the rules did not compile, so the test stops here rather than
    // dereference it.
    const auto rules = LineRules::compile(c.rules);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->same(c.a, c.b), c.same) << "'" << c.a << "' against '" << c.b << "'";
    // The verdict must not depend on which side a line is on. This matters most for the relative
    // limit, where the choice of the number to divide by could break the symmetry.
    EXPECT_EQ(rules->same(c.b, c.a), c.same) << "the other way round";
}

// The number rows sit on both sides of a limit: 1.005 and 1.0 differ by 0.005, inside 0.01 but
// outside 0.001. In NumberSign, -1 and 1 are 2 apart, over the limit of 1. NumberRelativeZero
// expects zero to match no other value by a relative limit, however large, while
// NumberEitherSuffices lets 0 and 0.5 pass on the absolute limit alone. CaseOtherLettersKeep holds
// a UTF-8 letter pair that differs in case, which must stay different because case folding covers
// ASCII only.
INSTANTIATE_TEST_SUITE_P(
    Rules, LineSame,
    testing::Values(
        SameCase{"ExactSpace", {}, "a b", "a  b", false},
        SameCase{"TrailingSpace", with(WhiteSpace::Trailing), "a b \t\v\f", "a b", true},
        SameCase{"TrailingNotInside", with(WhiteSpace::Trailing), "a  b", "a b", false},
        SameCase{"TrailingNotLeading", with(WhiteSpace::Trailing), " a", "a", false},
        SameCase{"TrailingLoneLF", with(WhiteSpace::Trailing), "a\n", "a", true},
        SameCase{"AmountInside", with(WhiteSpace::Amount), "a \t b", "a b", true},
        SameCase{"AmountNotNone", with(WhiteSpace::Amount), "a b", "ab", false},
        SameCase{"AmountLeading", with(WhiteSpace::Amount), "  a", " a", true},
        SameCase{"AmountLeadingNone", with(WhiteSpace::Amount), " a", "a", false},
        SameCase{"AmountTrailing", with(WhiteSpace::Amount), "a b  ", "a b", true},
        SameCase{"AllSpace", with(WhiteSpace::All), " a b\tc ", "abc", true},
        SameCase{"AllStillLetters", with(WhiteSpace::All), "a b", "a c", false},
        SameCase{"AllEmpty", with(WhiteSpace::All), " \t ", "", true},
        SameCase{"CaseAscii", with(WhiteSpace::Exact, true), "Header ABC", "header abc", true},
        SameCase{"CaseOtherLettersKeep", with(WhiteSpace::Exact, true), "\xc3\x84", "\xc3\xa4",
                 false},
        SameCase{"CaseNotWithoutRule", {}, "A", "a", false},
        SameCase{"CaseAndSpace", with(WhiteSpace::Amount, true), "A  B ", "a b", true},
        SameCase{"NumberFormsExact", tolerance(0.0, std::nullopt), "x 1.0 y", "x 1.00 y", true},
        SameCase{"NumberFormsExponent", tolerance(std::nullopt, 0.0), "6.02e23", "602E21", true},
        SameCase{"NumberDotFirst", tolerance(0.0, std::nullopt), ".5", "0.5", true},
        SameCase{"NumberPlus", tolerance(0.0, std::nullopt), "+3", "3", true},
        SameCase{"NumberAbsoluteIn", tolerance(0.01, std::nullopt), "v=1.005;", "v=1.0;", true},
        SameCase{"NumberAbsoluteOut", tolerance(0.001, std::nullopt), "v=1.005;", "v=1.0;", false},
        SameCase{"NumberRelativeIn", tolerance(std::nullopt, 1e-9), "1.0000000001", "1", true},
        SameCase{"NumberRelativeOut", tolerance(std::nullopt, 1e-12), "1.0000000001", "1", false},
        SameCase{"NumberRelativeZero", tolerance(std::nullopt, 1e9), "0", "1e-300", false},
        SameCase{"NumberEitherSuffices", tolerance(1.0, 1e-12), "0", "0.5", true},
        SameCase{"NumberTextMustMatch", tolerance(1.0, std::nullopt), "a 1", "b 1", false},
        SameCase{"NumberCountMustMatch", tolerance(1.0, std::nullopt), "1 2", "1", false},
        SameCase{"NumberNotWithoutRule", {}, "1.0", "1.00", false},
        SameCase{"NumberSign", tolerance(1.0, std::nullopt), "-1", "1", false},
        SameCase{"NumberTextUnderSpaceRule",
                 [] {
                     // Neither helper sets both a tolerance and a white space rule, so this row
                     // builds its rules in place. The numbers differ by 0.2, within 0.5, and the
                     // text around them differs only in the amount of space.
                     CompareRules r = tolerance(0.5, std::nullopt);
                     r.whiteSpace = WhiteSpace::Amount;
                     return r;
                 }(),
                 "t  1.2  ", "t 1.4", true}),
    [](const testing::TestParamInfo<SameCase>& p) { return std::string(p.param.name); });

TEST(NumberGrammar, TakesTheLongestDecimalAtTheFront) {
    struct Case {
        std::string text;
        std::size_t length;
        double value;
    };
    // A length of 0 means no number starts there. An exponent counts only when it has digits, so
    // "1e" and "1e+" end after the 1, and "12.34.5" ends before its second dot. Values out of
    // range still take their whole text and become an infinity or zero.
    const std::vector<Case> cases = {
        {"-1", 2, -1},
        {"2.50x", 4, 2.5},
        {".5", 2, 0.5},
        {"6.02e23", 7, 6.02e23},
        {"1e", 1, 1},
        {"1e+", 1, 1},
        {"1E-2", 4, 0.01},
        {"+3.", 3, 3},
        {"12.34.5", 5, 12.34},
        {"abc", 0, 0},
        {"-", 0, 0},
        {".", 0, 0},
        {"-.", 0, 0},
        {"-.25", 4, -0.25},
        {"1e999", 5, HUGE_VAL},
        {"-1e999", 6, -HUGE_VAL},
        {"1e-999", 6, 0},
    };
    for (const Case& c : cases) {
        // A value none of the rows expects, so a number that is recognised but not stored shows up
        // below.
        double value = -7;
        EXPECT_EQ(numberAt(c.text, value), c.length) << c.text;
        if (c.length > 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The limits and numbers are chosen so that the edge cases come out exact in binary, which makes
// the equality checks reliable. One record is passed through all three calls to show how it
// accumulates.
TEST(Tolerance, MeetsItsEdgeAndRecordsTheLargest) {
    const auto rules = LineRules::compile(tolerance(0.25, 0.5));
    ASSERT_NE(rules, nullptr);
    ToleratedDifference t;
    EXPECT_TRUE(rules->same("a 1.00 b 4", "a 1.25 b 4", &t, 7)); // absolute at its edge
    // 10 and 15 differ by 5, far over the absolute limit, but 5 / 10 is exactly 0.5: the
    // difference is measured against the smaller number. 20 and 20.5 also miss the absolute limit
    // and pass on the relative one.
    EXPECT_TRUE(rules->same("10 20", "15 20.5", &t, 9));         // relative 0.5 at its edge
    EXPECT_FALSE(rules->same("10", "15.01", &t, 11));
    EXPECT_EQ(t.absolute, 5.0);
    EXPECT_EQ(t.absoluteLine, 9);
    EXPECT_EQ(t.relative, 0.5);
    EXPECT_EQ(t.relativeLine, 9);
    EXPECT_EQ(toleratedText(rules->rules(), t),
              "largest absolute difference 5, line 9; largest relative difference 0.5, line 9");
    ToleratedDifference none;
    EXPECT_TRUE(rules->same("1.0", "1.000", &none, 3));
    EXPECT_FALSE(none.any()) << "equal values are no difference";
}

TEST(PassedOver, BlankLinesAndPatterns) {
    CompareRules r;
    r.ignoreBlankLines = true;
    r.ignorePatterns = {"^# generated on", "^$"};
    const auto rules = LineRules::compile(r);
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->passedOver(""));
    // Accepted by the blank line rule and not by "^$", which the pattern-only rules further down
    // show does not match a space.
    EXPECT_TRUE(rules->passedOver(" \t\v\f"));
    // A pattern needs to match only part of the line; text after the match does not matter.
    EXPECT_TRUE(rules->passedOver("# generated on 2026-01-02"));
    EXPECT_FALSE(rules->passedOver(" # generated on"));
    EXPECT_FALSE(rules->passedOver("x"));
    // Bytes that are not UTF-8 are matched as bytes.
    EXPECT_FALSE(rules->passedOver("\xff\xfe"));

    CompareRules onlyPattern;
    onlyPattern.ignorePatterns = {"^$"};
    const auto empty = LineRules::compile(onlyPattern);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->passedOver(""));
    EXPECT_FALSE(empty->passedOver(" ")) << "no -B: a space is not empty";

    CompareRules caseless;
    caseless.ignoreCase = true;
    caseless.ignorePatterns = {"^date:"};
    // Ignoring case reaches the patterns too, not just the comparison of two lines.
    EXPECT_TRUE(LineRules::compile(caseless)->passedOver("DATE: today"));
}

TEST(PassedOver, ABadPatternNamesItselfAndTheReason) {
    CompareRules r;
    r.ignorePatterns = {"fine", "a(b"};
    PatternError error;
    // One bad pattern fails the whole set, even though the first one is good.
    EXPECT_EQ(LineRules::compile(r, &error), nullptr);
    EXPECT_EQ(error.pattern, "a(b");
    // Only this part of the reason is checked, so the wording around it may vary.
    EXPECT_NE(error.reason.find("missing closing parenthesis"), std::string::npos) << error.reason;
}

TEST(PassedOver, LongLinesMatchWithoutRecursion) {
    CompareRules r;
    r.ignorePatterns = {"^[ab]*c$", "^(a|b)*d$"};
    const auto rules = LineRules::compile(r);
    std::string line(1 << 20, 'a');
    // About a million letters with no final c or d: both patterns have to give up cleanly, and the
    // line is not passed over.
    EXPECT_FALSE(rules->passedOver(line));
    line += 'c';
    EXPECT_TRUE(rules->passedOver(line));
    // A group repeated a million times takes more than the JIT's stack: the
    // interpreter, whose frames are on the heap, still matches it.
    line.back() = 'd';
    // The d replaced the c, so the first pattern can no longer match and the result rests on the
    // repeated group alone.
    EXPECT_TRUE(rules->passedOver(line));
}

TEST(PassedOver, ThreadsMatchAtOnce) {
    CompareRules r;
    r.ignorePatterns = {"^stamp [0-9]+$"};
    // A single compiled object is shared by all eight threads, so matching must not keep unguarded
    // state in it.
    const auto rules = LineRules::compile(r);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t) {
        // The thread number is copied because the loop goes on changing it; the rest is shared by
        // reference and has to outlive the threads.
        threads.emplace_back([&, t] {
            for (int k = 0; k < 2000; ++k) {
                const std::string line = "stamp " + std::to_string(k * t);
                // Each round checks a match and a near miss, since the trailing x breaks the
                // pattern's end anchor. A mix-up between threads could show in either.
                if (!rules->passedOver(line) || rules->passedOver(line + "x")) {
                    ++wrong;
                }
            }
        });
    }
    // Joining comes before the count is read, and before the vector is destroyed, as destroying a
    // running thread object would end the program.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RulesText, NamesEveryRuleInOneLine) {
    // Default rules give no text at all, not even the opening word.
    EXPECT_EQ(rulesText({}), "");
    CompareRules r;
    r.whiteSpace = WhiteSpace::Trailing;
    r.relativeTolerance = 1e-9;
    EXPECT_EQ(rulesText(r),
              "Compared ignoring trailing white space; numbers within 1e-09 relative");
    // With every rule set, the clauses must come in this fixed order, whatever order the fields
    // were assigned in. Several patterns are joined by "or", as are the two limits.
    CompareRules all;
    all.lineEnds = LineEnds::All;
    all.whiteSpace = WhiteSpace::All;
    all.ignoreBlankLines = true;
    all.ignoreCase = true;
    all.ignorePatterns = {"^#", "x$"};
    all.absoluteTolerance = 0.001;
    all.relativeTolerance = 1e-6;
    EXPECT_EQ(rulesText(all),
              "Compared with a lone LF as a line end; ignoring all white space; ignoring blank "
              "lines; ignoring case; ignoring lines matching '^#' or 'x$'; numbers within 0.001 "
              "absolute or 1e-06 relative");
    EXPECT_EQ(rulesText(all).find('\n'), std::string::npos);
}

} // namespace
} // namespace twinlook
