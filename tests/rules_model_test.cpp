// The comparison under the rules against a model of them written here from
// their plain description (whole files cut into lines, lines passed over,
// line pairs compared one by one), on random pairs of every rule and mix:
// white space and numbers across block and chunk edges, patterns that match
// empty lines, CR LF against LF, numbers at the edge of their tolerance. The
// product runs sequentially with tiny blocks and on 1, 2 and 8 threads with
// tiny chunks; every run must give the model's verdict, line, "same only
// under the rules" and largest tolerated differences. The first-difference
// reader must find the same verdict at the same line.
#include "core/difference/difference.h"
#include "core/files/file_services.h"
#include "core/rules/line_rules.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/rules_compare.h"
#include "core/scan/worker_pool.h"
#include "reference_compare.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace twinlook {
namespace {

using testing::TestDir;

// ---- The model -----------------------------------------------------------

struct ModelLine {
    std::string text;
};

// Lines end at CR, at CR LF, and with `all` at a lone LF; bytes after the
// last line end are a last line.
std::vector<ModelLine> modelLines(const std::string& bytes, bool all) {
    // A line end closes a line even when nothing stands before it, so "a\r\rb" gives the three
    // lines "a", "" and "b", while "a\r" gives one line and empty input gives none.
    std::vector<ModelLine> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || (all && c == '\n')) {
            lines.push_back({current});
            current.clear();
            pending = false;
            // The LF after a CR is skipped whatever `all` says, so CR LF is one line end in both
            // modes. Without `all`, an LF with no CR before it falls to the other branch and stays
            // in the line's text.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) {
        lines.push_back({current});
    }
    return lines;
}

// LF counts as white space because a lone LF stays inside a line when only CR ends lines. CR is
// not listed, since modelLines leaves none in a line's text.
bool modelSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n';
}

// The text as the white-space and case rules see it.
std::string normalised(std::string text, const CompareRules& rules, bool atLineEnd) {
    // Only the ASCII letters A to Z are folded; bytes outside that range stay as they are.
    if (rules.ignoreCase) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + ('a' - 'A'));
            }
        }
    }
    // Every mode but Exact drops the white space at the end of a line. This comes before runs are
    // joined, or under Amount "a " would become "a " and still differ from "a". Callers pass false
    // for a text that a number follows, as its last space is in the middle of the line.
    if (atLineEnd && rules.whiteSpace != WhiteSpace::Exact) {
        while (!text.empty() && modelSpace(text.back())) {
            text.pop_back();
        }
    }
    std::string out;
    bool inRun = false;
    for (const char c : text) {
        const bool space = modelSpace(c);
        if (space && rules.whiteSpace == WhiteSpace::All) {
            continue;
        }
        // A run becomes one space whatever it is made of, so "a \t b" and "a b" both give "a b". A
        // run at the front is also kept as one space, so " a" and "a" still differ under Amount.
        // Under Exact and Trailing white space goes on to the plain copy below.
        if (space && rules.whiteSpace == WhiteSpace::Amount) {
            if (!inRun) {
                out += ' ';
            }
            inRun = true;
            continue;
        }
        inRun = false;
        out += c;
    }
    return out;
}

// A line cut into the texts around its numbers and the numbers' values.
struct Cut {
    std::vector<std::string> texts; // one more than numbers
    std::vector<std::string> numberTexts;
    std::vector<double> numbers;
};

bool modelDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the number at line[i], by the grammar: [+-]? (digits [. digits?]
// | . digits) ([eE] [+-]? digits)?; 0 when none starts there.
std::size_t modelNumberAt(const std::string& line, std::size_t i) {
    // j moves on only over what surely belongs to the number. From "-.5e" the result is 3, from
    // "3." it is 2, and from "+" or "." alone it is 0, since a sign or a point without a digit is
    // text.
    std::size_t j = i;
    if (j < line.size() && (line[j] == '+' || line[j] == '-')) {
        ++j;
    }
    std::size_t digits = 0;
    while (j < line.size() && modelDigit(line[j])) {
        ++j;
        ++digits;
    }
    // The point is taken when a digit stands on either side of it. With none, j stays at the
    // point, digits stays 0 and the check below returns 0.
    if (j < line.size() && line[j] == '.') {
        std::size_t k = j + 1;
        std::size_t fraction = 0;
        while (k < line.size() && modelDigit(line[k])) {
            ++k;
            ++fraction;
        }
        if (digits + fraction > 0) {
            j = k;
            digits += fraction;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < line.size() && (line[k] == '+' || line[k] == '-')) {
            ++k;
        }
        // The exponent is taken only when a digit follows the e and its sign. In "12e" or "12e+"
        // the number is "12" and the rest goes back to the text around it.
        if (k < line.size() && modelDigit(line[k])) {
            while (k < line.size() && modelDigit(line[k])) {
                ++k;
            }
            j = k;
        }
    }
    return j - i;
}

// The cut is greedy from left to right and knows no word limits: "x-12" gives the text "x-"'s "x"
// and the number -12, and "1.2.3" gives 1.2 and .3 with an empty text between them.
Cut cutIntoNumbers(const std::string& line) {
    Cut cut;
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = modelNumberAt(line, i);
        if (n == 0) {
            text += line[i++];
            continue;
        }
        cut.texts.push_back(text);
        text.clear();
        cut.numberTexts.push_back(line.substr(i, n));
        // The conversion gets the cut piece alone, so it reads no further than the grammar
        // allowed. In "0x1" it sees "0" and later "1", not a hexadecimal number.
        cut.numbers.push_back(std::strtod(cut.numberTexts.back().c_str(), nullptr));
        i += n;
    }
    // The text after the last number is added even when it is empty. This keeps texts one longer
    // than numbers, which modelSame and PairMaker::changed rely on when they index both.
    cut.texts.push_back(text);
    return cut;
}

struct ModelTolerated {
    double absolute = 0;
    std::int64_t absoluteLine = 0;
    double relative = 0;
    std::int64_t relativeLine = 0;
};

// Judges one pair of lines, first as text and then, if a tolerance is set, number by number. On
// success it may raise the maxima in `tolerated`; on failure it leaves them untouched.
bool modelSame(const std::string& a, const std::string& b, const CompareRules& rules,
               ModelTolerated& tolerated, std::int64_t line) {
    // Lines equal as text return before any number is read. Without a tolerance this is the whole
    // comparison, so "1.0" and "1.00" differ then, though their values are equal.
    if (normalised(a, rules, true) == normalised(b, rules, true)) {
        return true;
    }
    if (!rules.absoluteTolerance && !rules.relativeTolerance) {
        return false;
    }
    const Cut x = cutIntoNumbers(a);
    const Cut y = cutIntoNumbers(b);
    // Equal counts of numbers also mean equal counts of texts, so the loops below may index y by
    // the size of x.
    if (x.numbers.size() != y.numbers.size()) {
        return false;
    }
    for (std::size_t k = 0; k < x.texts.size(); ++k) {
        // Only the last text reaches the end of the line. In "a 1 " against "a 1" under Trailing,
        // the final " " is dropped and the lines match, but the space between "a" and "1" has to
        // be on both sides.
        const bool last = k + 1 == x.texts.size();
        if (normalised(x.texts[k], rules, last) != normalised(y.texts[k], rules, last)) {
            return false;
        }
    }
    // The maxima are gathered in a copy. A line whose first number passes and whose second fails
    // must not leave the first one's difference behind in the result.
    ModelTolerated found = tolerated;
    for (std::size_t k = 0; k < x.numbers.size(); ++k) {
        const double p = x.numbers[k];
        const double q = y.numbers[k];
        // Equal values pass without being recorded, however they are written. This also settles 0
        // against 0 before the division below.
        if (p == q) {
            continue;
        }
        const double absolute = std::fabs(p - q);
        // The relative difference is measured from the value nearer to zero, so it is the same
        // with the sides swapped. For 2 and 3 it is 1 / 2 = 0.5, not 1 / 3. If one value is 0
        // there is no relative difference, and only an absolute tolerance can let the pair pass.
        const double smaller = std::min(std::fabs(p), std::fabs(q));
        const bool relativeFinite = smaller != 0;
        const double relative = relativeFinite ? absolute / smaller : 0;
        // Either tolerance is enough, and a difference exactly equal to it passes: 2 against 3
        // passes with a relative tolerance of 0.5, though the absolute difference is 1.
        const bool ok =
            (rules.absoluteTolerance && absolute <= *rules.absoluteTolerance) ||
            (rules.relativeTolerance && relativeFinite && relative <= *rules.relativeTolerance);
        if (!ok) {
            return false;
        }
        // Both maxima are updated whichever tolerance let the pair pass. The strict comparison
        // keeps the first line among equal differences, so a later line with the same difference
        // does not replace it.
        if (found.absoluteLine == 0 || absolute > found.absolute) {
            found.absolute = absolute;
            found.absoluteLine = line;
        }
        // With 0 against 0.25 under an absolute tolerance of 0.5, the absolute maximum is recorded
        // and the relative one is left alone.
        if (relativeFinite && (found.relativeLine == 0 || relative > found.relative)) {
            found.relative = relative;
            found.relativeLine = line;
        }
    }
    tolerated = found;
    return true;
}

bool modelPassedOver(const std::string& line, const CompareRules& rules) {
    // all_of is true for an empty range, so a line without characters counts as blank too.
    if (rules.ignoreBlankLines &&
        std::all_of(line.begin(), line.end(), [](char c) { return modelSpace(c); })) {
        return true;
    }
    // The patterns the pairs are made with, as what they say.
    for (const std::string& pattern : rules.ignorePatterns) {
        // Patterns are matched by their exact spelling and answered by hand, so that the model
        // does not lean on a regular expression engine. A pattern added to PairMaker::rules needs
        // a branch here. For a line shorter than 7 characters substr returns what there is, which
        // then fails to match.
        if (pattern == "^# stamp") {
            std::string front = line.substr(0, 7);
            for (char& c : front) {
                c = rules.ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            }
            if (front == "# stamp") {
                return true;
            }
        } else if (pattern == "^ *$") {
            // This takes the empty line and lines of spaces alone. A tab is enough to keep the
            // line in the comparison, unlike under ignoreBlankLines.
            if (line.find_first_not_of(' ') == std::string::npos) {
                return true;
            }
        } else {
            // An unknown pattern fails the test rather than being silently treated as matching
            // nothing, which would look like a fault in the product.
            ADD_FAILURE() << "the model has no " << pattern;
        }
    }
    return false;
}

struct ModelResult {
    PairVerdict verdict = PairVerdict::Same;
    std::int64_t line = 0;
    ModelTolerated tolerated;
};

// Walks both files with an index each, moving past the lines passed over on either side, and stops
// at the first pair that does not match or when a side runs out. Line numbers in the result are
// those of the source and count passed-over lines as well.
ModelResult model(const std::string& source, const std::string& target, const CompareRules& rules) {
    // An empty source is the same as any target, even one with content, and is settled before the
    // lines are cut.
    if (source.empty()) {
        return {PairVerdict::Same, 0, {}};
    }
    const bool all = rules.lineEnds == LineEnds::All;
    const std::vector<ModelLine> s = modelLines(source, all);
    const std::vector<ModelLine> t = modelLines(target, all);
    // Gives the index of the first line at or after `from` that takes part in the comparison, or
    // the number of lines when none is left.
    const auto counted = [&rules](const std::vector<ModelLine>& lines, std::size_t from) {
        while (from < lines.size() && modelPassedOver(lines[from].text, rules)) {
            ++from;
        }
        return from;
    };
    ModelResult r;
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        // Each side skips on its own, so i and j may drift apart: with stamps ignored, a stamp
        // line in only one file moves that file's index and nothing else.
        i = counted(s, i);
        j = counted(t, j);
        const auto line = static_cast<std::int64_t>(i + 1);
        // The source is tested first, so both sides running out together is Same. The line is then
        // the full number of source lines, including passed-over lines at the end.
        if (i == s.size()) {
            r.verdict = j == t.size() ? PairVerdict::Same : PairVerdict::LongTarget;
            r.line = static_cast<std::int64_t>(s.size());
            return r;
        }
        if (j == t.size()) {
            r.verdict = PairVerdict::LongSource;
            // The target ended before this source line, so the line reported is the one before it.
            // With three source lines and two target lines, none passed over, i is 2, line is 3
            // and the result is 2.
            r.line = line - 1;
            return r;
        }
        if (!modelSame(s[i].text, t[j].text, rules, r.tolerated, line)) {
            // A mismatch on the last counted line of just one side is reported as a difference in
            // length, as when one file was cut off in the middle of a line. If both sides go on,
            // or neither does, it is Different. Lines passed over do not count as going on.
            const bool sourceGoesOn = counted(s, i + 1) < s.size();
            const bool targetGoesOn = counted(t, j + 1) < t.size();
            r.verdict = !sourceGoesOn && targetGoesOn   ? PairVerdict::LongTarget
                        : !targetGoesOn && sourceGoesOn ? PairVerdict::LongSource
                                                        : PairVerdict::Different;
            r.line = line;
            return r;
        }
        ++i;
        ++j;
    }
}

// ---- Random pairs ----------------------------------------------------------

class PairMaker {
public:
    // The same seed repeats the same sequence of draws with a given standard library, so a failing
    // round can be run again. An extra draw anywhere shifts all the pairs that follow.
    explicit PairMaker(std::uint64_t seed) : random_(seed) {}

    // Gives 0 to n - 1, so n must be at least 1; pair() guards its call for the case of no lines.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    std::string number() {
        // Some forms have the same value in other spellings, such as "1.0" and "1.00" or "3." and
        // "3", which only the rules on numbers can match.
        static const char* const forms[] = {"12",   "-3", "2.50",   ".5", "6.02e23", "+7", "1.0",
                                            "1.00", "0",  "-0.125", "3.", "1E-2",    "2",  "3"};
        return forms[pick(static_cast<int>(std::size(forms)))];
    }
    std::string word() {
        // "e" and "x-" are there to touch numbers: "12" then "e" then "+7" reads as the single
        // number 12e+7, and "x-" before "12" turns it into -12.
        static const char* const words[] = {"a", "Ab", "xyz", "Header", "e", "v=", "x-", ";"};
        return words[pick(static_cast<int>(std::size(words)))];
    }
    std::string space() {
        static const char* const runs[] = {" ", "  ", "\t", " \t", "\f", "\v"};
        return runs[pick(static_cast<int>(std::size(runs)))];
    }

    std::string line() {
        // Three draws in ten give lines that the blank-line rule or the ignore patterns may pass
        // over: an empty one, one of white space, and a stamp.
        switch (pick(10)) {
        case 0:
            return "";
        case 1:
            return space();
        case 2:
            return "# stamp " + std::to_string(pick(1000));
        default:
            break;
        }
        std::string text = chance(20) ? space() : "";
        const int tokens = 1 + pick(5);
        for (int k = 0; k < tokens; ++k) {
            text += chance(50) ? number() : word();
            // Tokens are not always separated, so numbers and words can run together and the
            // number grammar is tried at unclear limits.
            if (k + 1 < tokens || chance(25)) {
                text += chance(70) ? space() : "";
            }
        }
        return text;
    }

    // A lone LF can come out only when lfs is true; otherwise the draw is between CR LF and CR.
    std::string lineEnd(bool lfs) {
        const int k = pick(lfs ? 3 : 2);
        return k == 0 ? "\r\n" : k == 1 ? "\r" : "\n";
    }

    // A number near value: within or at the edge of the tolerances used.
    std::string nearNumber(const std::string& text) {
        const double value = std::strtod(text.c_str(), nullptr);
        static const double steps[] = {0.25, 0.5, 0.75, 1e-10, 1e-9, 1e-6, 0.5};
        // The step is added, subtracted or used as a factor below. A value of 0 is moved only by
        // the first two ways, as multiplying leaves it at 0.
        const double step = steps[pick(static_cast<int>(std::size(steps)))];
        double changed = 0;
        switch (pick(4)) {
        case 0:
            changed = value + step;
            break;
        case 1:
            changed = value - step;
            break;
        case 2:
            changed = value * (1 + step);
            break;
        default:
            changed = value * 1.5; // relative 0.5 from the smaller of 2 and 3
            break;
        }
        char buffer[64];
        // Seventeen significant digits are enough for a double to be read back as exactly the same
        // value, so the difference the comparison sees is the one made here. Exponent forms such
        // as "1e-10" fit the number grammar.
        std::snprintf(buffer, sizeof buffer, "%.17g", changed);
        return buffer;
    }

    // The line, changed in one way a rule may or may not let pass.
    std::string changed(const std::string& line) {
        std::string out = line;
        switch (pick(9)) {
        case 0:
            return out + space();
        case 1: {
            const std::size_t at = out.find_first_of(" \t");
            if (at != std::string::npos) {
                out.replace(at, 1, space());
            }
            return out;
        }
        case 2:
            if (!out.empty()) {
                // The position is before one of the characters, not after the last, as case 0
                // covers the end. The space may split a number, so that "12" becomes "1 2" and the
                // counts no longer agree.
                out.insert(static_cast<std::size_t>(pick(static_cast<int>(out.size()))), " ");
            }
            return out;
        case 3:
            for (char& c : out) {
                if (c >= 'a' && c <= 'z' && chance(50)) {
                    c = static_cast<char>(c - 'a' + 'A');
                }
            }
            return out;
        case 4:
        case 5: {
            const Cut cut = cutIntoNumbers(out);
            if (cut.numbers.empty()) {
                return out + "1";
            }
            std::string rebuilt;
            for (std::size_t k = 0; k < cut.numbers.size(); ++k) {
                // An added "0" keeps the value of "2.50" but makes "12" into "120" and "6.02e23"
                // into "6.02e230", so it may pass or fail depending on the form it meets.
                rebuilt +=
                    cut.texts[k] + (chance(60) ? nearNumber(cut.numberTexts[k])
                                               : cut.numberTexts[k] + (chance(30) ? "0" : ""));
            }
            return rebuilt + cut.texts.back();
        }
        case 6:
            return out.empty() ? "z" : out.substr(0, out.size() - 1) + "q";
        case 7:
            while (!out.empty() && modelSpace(out.back())) {
                out.pop_back();
            }
            return out;
        default:
            // The whole line is replaced by a stamp. When stamps are ignored the target is then
            // one counted line short, and the lines after it are compared one place off.
            return "# stamp " + std::to_string(pick(1000));
        }
    }

    struct Pair {
        std::string source;
        std::string target;
    };

    Pair pair(bool lfs) {
        Pair p;
        const int lines = pick(40);
        // Up to three positions are drawn and may repeat, so the number of changed lines can be
        // smaller. Most lines stay equal, which lets a comparison get far into the file before it
        // meets a difference.
        const int changes = pick(4);
        std::vector<int> where;
        where.reserve(static_cast<std::size_t>(changes));
        for (int k = 0; k < changes; ++k) {
            where.push_back(lines == 0 ? 0 : pick(lines));
        }
        for (int k = 0; k < lines; ++k) {
            const std::string text = line();
            const bool last = k + 1 == lines;
            // Even when a lone LF does not end lines, one is sometimes written here. The text then
            // runs on into the next piece, giving lines with an LF inside them.
            const std::string end = last && chance(30) ? "" : lineEnd(lfs || chance(20));
            p.source += text + end;
            const bool change = std::find(where.begin(), where.end(), k) != where.end();
            if (change && chance(15)) {
                continue; // a line left out of the target
            }
            if (change && chance(15)) {
                // The added line goes in front of the changed one, so the target gains a line and
                // the rest is shifted by one, unless the rules pass over the addition.
                p.target += line() + lineEnd(lfs); // a line more
            }
            const std::string otherEnd =
                chance(10) ? lineEnd(lfs || chance(30)) : (end.empty() && !last ? "\r" : end);
            p.target += (change ? changed(text) : text) + otherEnd;
        }
        return p;
    }

    CompareRules rules() {
        CompareRules r;
        r.lineEnds = chance(50) ? LineEnds::All : LineEnds::Cr;
        // The cast covers the values 0 to 3, so the 4 has to follow the number of modes in
        // WhiteSpace.
        r.whiteSpace = static_cast<WhiteSpace>(pick(4));
        r.ignoreBlankLines = chance(30);
        r.ignoreCase = chance(30);
        if (chance(30)) {
            r.ignorePatterns.emplace_back("^# stamp");
        }
        if (chance(15)) {
            r.ignorePatterns.emplace_back("^ *$"); // an empty line matches
        }
        switch (pick(5)) {
        case 0:
            r.absoluteTolerance = 0.5;
            break;
        case 1:
            r.relativeTolerance = 0.5;
            break;
        case 2:
            r.relativeTolerance = 1e-9;
            break;
        case 3:
            // A tolerance of 0.0 is set, which is not the same as absent, but it passes equal
            // values alone. Here the relative one decides the rest, and a 0 against any other
            // value fails.
            r.absoluteTolerance = 0.0;
            r.relativeTolerance = 1e-6;
            break;
        default:
            break;
        }
        return r;
    }

private:
    std::mt19937_64 random_;
};

std::string describe(const CompareRules& r) {
    return rulesText(r);
}

// Checks one run against the model. `defaultSame` says whether the comparison without rules
// already found the pair the same; in that case the result must not claim that the rules were
// needed.
void expectAsModel(const PairResult& got, const ModelResult& want, bool defaultSame,
                   const std::string& where) {
    EXPECT_EQ(verdictName(got.verdict), std::string(verdictName(want.verdict))) << where;
    EXPECT_EQ(got.lineNo, want.line) << where;
    EXPECT_EQ(got.sameUnderRules, want.verdict == PairVerdict::Same && !defaultSame) << where;
    EXPECT_EQ(got.tolerated.absoluteLine, want.tolerated.absoluteLine) << where;
    // The differences are compared exactly, not approximately, so the model has to use the same
    // arithmetic as the product: the absolute difference, divided by the smaller magnitude.
    EXPECT_EQ(got.tolerated.absolute, want.tolerated.absolute) << where;
    EXPECT_EQ(got.tolerated.relativeLine, want.tolerated.relativeLine) << where;
    EXPECT_EQ(got.tolerated.relative, want.tolerated.relative) << where;
}

std::string visible(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += c;
        }
    }
    return out;
}

TEST(RulesModel, RandomPairsOfEveryRuleAtEveryBlockSizeAndThreadCount) {
    TestDir dir;
    dir.createDir("w");
    dir.createDir("t");
    const std::string a = dir.path("w/p.dat");
    const std::string b = dir.path("t/p.dat");
    const Directory work(dir.dir("w"));
    const Directory targetDir(dir.dir("t"));
    WorkerPool one(1);
    WorkerPool two(2);
    WorkerPool eight(8);
    WorkerPool* pools[] = {&one, &two, &eight};
    PairMaker make(20270103);
    int sameUnderRules = 0;
    int tolerated = 0;
    int differing = 0;
    // The loop stops at the first round with a failure, which keeps the report to one pair printed
    // in full.
    for (int round = 0; round < 4000 && !HasFailure(); ++round) {
        const CompareRules rules = make.rules();
        // The pair is made to suit the rules: lone LFs are common when they end lines and rare
        // when they are text.
        const PairMaker::Pair pair = make.pair(rules.lineEnds == LineEnds::All);
        dir.createFile("w/p.dat", pair.source);
        dir.createFile("t/p.dat", pair.target);
        const auto compiled = LineRules::compile(rules);
        ASSERT_NE(compiled, nullptr);
        const ModelResult want = model(pair.source, pair.target, rules);
        // The plain comparison runs on the same two files without the rules, to tell a pair that
        // was the same anyway from one that only the rules make the same.
        const bool defaultSame = comparePairByLines(a, b).verdict == PairVerdict::Same;
        const std::string where = "round " + std::to_string(round) + ", " + describe(rules) +
                                  "\nsource: " + visible(pair.source) +
                                  "\ntarget: " + visible(pair.target);
        static const std::size_t blocks[] = {1, 2, 5, 16, 64, 4096};
        // One block size is drawn per round and used for the sequential run and all the parallel
        // ones.
        const std::size_t block = blocks[make.pick(static_cast<int>(std::size(blocks)))];
        {
            InputFile s(a);
            InputFile t(b);
            ReadBuffers buffers;
            expectAsModel(comparePairUnderRules(s, t, *compiled, buffers, block), want, defaultSame,
                          where + "\nblock " + std::to_string(block));
        }
        for (WorkerPool* pool : pools) {
            ParallelOptions options;
            // The chunks are 8 to 63 bytes and the first one 1 to 16, so that chunk edges fall
            // inside lines, numbers and CR LF pairs.
            options.chunkSize = 8 + static_cast<std::size_t>(make.pick(56));
            options.firstChunkSize = 1 + static_cast<std::size_t>(make.pick(16));
            options.parallelFrom = 0;
            options.chunkAlwaysFrom = 0;
            options.blockSize = block;
            // The options hold a plain pointer, so `compiled` has to outlive the runs that use it;
            // it lives until the end of the round.
            options.rules = compiled.get();
            InputFile s(a);
            InputFile t(b);
            expectAsModel(comparePairParallel(s, t, *pool, nullptr, options), want, defaultSame,
                          where + "\nthreads " + std::to_string(pool->threads()));
            // Again with the rest after the first bytes that differ (and a
            // few more) cut into stretches of lines that threads compare.
            options.stretchesFrom = 0;
            options.stretchesAfter = static_cast<std::uint64_t>(make.pick(40));
            options.stretchAtLeast = 1;
            options.stretchesPerThread = 1 + static_cast<unsigned>(make.pick(4));
            InputFile s2(a);
            InputFile t2(b);
            expectAsModel(comparePairParallel(s2, t2, *pool, nullptr, options), want, defaultSame,
                          where + "\nthreads " + std::to_string(pool->threads()) +
                              ", in stretches after " + std::to_string(options.stretchesAfter) +
                              ", chunk " + std::to_string(options.chunkSize));
        }
        // All three counts are taken from the model's result, so they describe the pairs that were
        // made and not how the product handled them.
        sameUnderRules += want.verdict == PairVerdict::Same && !defaultSame ? 1 : 0;
        tolerated += want.tolerated.absoluteLine != 0 ? 1 : 0;
        differing += want.verdict != PairVerdict::Same ? 1 : 0;
    }
    // The pairs reach every kind of outcome, so the agreement above means something.
    EXPECT_GT(sameUnderRules, 100);
    // A failure that ends the loop early can also make these minimums fail. The first message is
    // then the one to look at.
    EXPECT_GT(tolerated, 30);
    EXPECT_GT(differing, 100);
}

// Pairs whose lines are as long on both sides where they differ within the
// rules (a last digit moved, a letter's case, a trailing space for a tab),
// so that the chunked scan judges them itself and goes on, with lines that
// the rules do not let pass, that change a length or a line end among them,
// and pairs of unequal length. Tiny chunks put all of these across chunk
// edges; every thread count must give the sequential comparison's result.
TEST(RulesModel, LinesAsLongOnBothSidesAcrossChunkEdges) {
    TestDir dir;
    dir.createDir("w");
    dir.createDir("t");
    const std::string a = dir.path("w/p.dat");
    const std::string b = dir.path("t/p.dat");
    WorkerPool one(1);
    WorkerPool two(2);
    WorkerPool three(3);
    WorkerPool eight(8);
    WorkerPool* pools[] = {&one, &two, &three, &eight};
    std::mt19937_64 random(20270104);
    // Draws from the generator by reference, so all choices in this test come from one sequence,
    // including the block and chunk sizes.
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    int passedInChunks = 0;
    int differing = 0;
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        CompareRules rules;
        rules.lineEnds = pick(2) == 0 ? LineEnds::All : LineEnds::Cr;
        rules.whiteSpace = pick(3) == 0 ? WhiteSpace::Trailing : WhiteSpace::Exact;
        rules.ignoreCase = pick(3) == 0;
        switch (pick(3)) {
        case 0:
            rules.absoluteTolerance = 0.05;
            break;
        case 1:
            rules.relativeTolerance = 0.01;
            break;
        default:
            rules.absoluteTolerance = 0.0;
            rules.relativeTolerance = 1e-3;
            break;
        }
        const bool lfs = rules.lineEnds == LineEnds::All;
        std::string source;
        std::string target;
        const int lines = 1 + pick(60);
        for (int k = 0; k < lines; ++k) {
            // From 100 to 999, so the number is written with one digit, a point and two digits: k
            // = 3 and value = 407 give "v3 4.07 x". The edits below count on this form to find the
            // digits.
            const int value = 100 + pick(900);
            char text[64];
            std::snprintf(text, sizeof text, "v%d %d.%02d x%s", k, value / 100, value % 100,
                          pick(4) == 0 ? " " : "");
            std::string line = pick(8) == 0 ? std::string() : text;
            std::string other = line;
            // An empty line takes the value 99 and so the default branch. The other cases index
            // into the text or call back(), which an empty string does not allow.
            switch (line.empty() ? 99 : pick(12)) {
            case 0:
            case 1:
            case 2: { // the last digit of the value moved: within every tolerance
                const std::size_t dot = other.find('.');
                char& digit = other[dot + 2];
                // 9 goes down to 8 rather than up, which would need a carry; all the other digits
                // go up by one. The length stays the same.
                digit = digit == '9' ? '8' : static_cast<char>(digit + 1);
                break;
            }
            case 3: // case: the same only with -i
                other[0] = 'V';
                break;
            case 4: // trailing white space: the same only with -Z
                // Only lines made with a space after the "x" are changed. Putting a tab in its
                // place keeps the length, where adding or removing a space would not.
                if (other.back() == ' ') {
                    other.back() = '\t';
                }
                break;
            case 5: // the first digit moved: beyond the tolerances
                // The first space stands after the "v" name, so this is the digit before the
                // point. It moves by at least 1, which is over 0.05, and by more than a tenth of
                // the smaller value.
                other[other.find(' ') + 1] = other[other.find(' ') + 1] == '9' ? '1' : '9';
                break;
            case 6: // a digit more: within them, but longer
                if (pick(3) == 0) {
                    // The digit goes in after the two decimals, so 4.07 becomes 4.071 and
                    // everything after it is one byte further along in the target.
                    other.insert(other.find('.') + 3, "1");
                }
                break;
            default:
                break;
            }
            const bool last = k + 1 == lines;
            const int kind = pick(lfs ? 3 : 2);
            std::string end = kind == 0 ? "\r\n" : kind == 1 ? "\r" : "\n";
            if (last && pick(4) == 0) {
                end.clear();
            }
            std::string otherEnd = end;
            if (pick(30) == 0) {
                otherEnd = end == "\r\n" ? "\r" : "\r\n"; // a line end of another form
            } else if (lfs && end.size() == 1 && pick(10) == 0) {
                // Swapping CR and LF is limited to rules where both end a line. Under CR alone the
                // LF would join two lines instead.
                otherEnd = end == "\r" ? "\n" : "\r"; // of another byte, as long
            }
            // The bytes decide, not the pieces: a line ended by CR and followed by an empty line
            // ended by LF reads as one CR LF. The file can therefore have fewer lines than the
            // loop made, and the model cuts the joined bytes as well.
            source += line + end;
            target += other + otherEnd;
        }
        if (pick(10) == 0) {
            // When the last line was left without a line end, "tail" is joined to it and changes
            // that line rather than adding one.
            target += "tail\r\n"; // the target goes on
        } else if (pick(10) == 0) {
            source += "tail\r\n";
        }
        dir.createFile("w/p.dat", source);
        dir.createFile("t/p.dat", target);
        const auto compiled = LineRules::compile(rules);
        ASSERT_NE(compiled, nullptr);
        const ModelResult want = model(source, target, rules);
        const bool defaultSame = comparePairByLines(a, b).verdict == PairVerdict::Same;
        const std::string where = "round " + std::to_string(round) + ", " + describe(rules) +
                                  "\nsource: " + visible(source) + "\ntarget: " + visible(target);
        {
            InputFile s(a);
            InputFile t(b);
            ReadBuffers buffers;
            const std::size_t block = 1 + static_cast<std::size_t>(pick(64));
            expectAsModel(comparePairUnderRules(s, t, *compiled, buffers, block), want, defaultSame,
                          where + "\nsequential, block " + std::to_string(block));
        }
        for (WorkerPool* pool : pools) {
            ParallelOptions options;
            options.chunkSize = 1 + static_cast<std::size_t>(pick(48));
            options.firstChunkSize = 1 + static_cast<std::size_t>(pick(24));
            options.parallelFrom = 0;
            options.chunkAlwaysFrom = 0;
            options.blockSize = 1 + static_cast<std::size_t>(pick(64));
            options.rules = compiled.get();
            InputFile s(a);
            InputFile t(b);
            expectAsModel(comparePairParallel(s, t, *pool, nullptr, options), want, defaultSame,
                          where + "\nthreads " + std::to_string(pool->threads()) + ", chunk " +
                              std::to_string(options.chunkSize) + ", first chunk " +
                              std::to_string(options.firstChunkSize));
            options.stretchesFrom = 0;
            options.stretchesAfter = static_cast<std::uint64_t>(pick(40));
            options.stretchAtLeast = 1;
            options.stretchesPerThread = 1 + static_cast<unsigned>(pick(4));
            InputFile s2(a);
            InputFile t2(b);
            expectAsModel(comparePairParallel(s2, t2, *pool, nullptr, options), want, defaultSame,
                          where + "\nthreads " + std::to_string(pool->threads()) +
                              ", in stretches after " + std::to_string(options.stretchesAfter) +
                              ", chunk " + std::to_string(options.chunkSize));
        }
        // Counted from the verdicts: the pair is the same under the rules and not without them.
        passedInChunks += want.verdict == PairVerdict::Same && !defaultSame ? 1 : 0;
        differing += want.verdict != PairVerdict::Same ? 1 : 0;
    }
    // Both kinds of outcome are met often, so the agreement above means something.
    EXPECT_GT(passedInChunks, 100);
    EXPECT_GT(differing, 100);
}

// Lines longer than a chunk judges, with differences the rules let pass
// (or not) in many chunks along them: the sequential comparison takes them,
// with the same result.
TEST(RulesModel, LinesLongerThanAChunkJudges) {
    TestDir dir;
    dir.createDir("w");
    dir.createDir("t");
    WorkerPool two(2);
    WorkerPool eight(8);
    struct Case {
        const char* name;
        std::size_t length; // of the long line
        bool lastDigitOff;  // the long line's last number beyond the tolerance
    };
    const Case cases[] = {
        {"within, 200 KiB", 200u << 10, false},
        {"beyond at its end, 200 KiB", 200u << 10, true},
        {"within, just over 64 KiB", (64u << 10) + 7, false},
    };
    CompareRules rules;
    rules.lineEnds = LineEnds::All;
    rules.ignoreCase = true;
    rules.absoluteTolerance = 0.05;
    const auto compiled = LineRules::compile(rules);
    ASSERT_NE(compiled, nullptr);
    for (const Case& c : cases) {
        std::string head;
        for (int k = 0; k < 200; ++k) {
            head += "line " + std::to_string(k) + " 1.00\r\n";
        }
        std::string source = head;
        std::string target = head;
        // Words that differ in case and numbers within the tolerance, every
        // 1,000 bytes or so along the long line.
        std::string a;
        std::string b;
        while (a.size() < c.length) {
            a += "word 2.10 ";
            // Each word adds 10 bytes, so the test holds when the length of `a` is a multiple of
            // 1000, that is for every hundredth word. Both variants are 10 bytes long, which keeps
            // the two sides aligned.
            b += a.size() % 1000 < 10 ? "WORD 2.11 " : "word 2.10 ";
        }
        a += "end 3.00";
        // 3.90 is 0.9 away from 3.00, far over 0.05, and stands at the very end, after all the
        // differences that pass. As the line fails as a whole, the model expects none of those to
        // be recorded as tolerated.
        b += c.lastDigitOff ? "end 3.90" : "end 3.01";
        source += a;
        source += '\n';
        source += head;
        target += b;
        target += '\n';
        target += head;
        dir.createFile("w/p.dat", source);
        dir.createFile("t/p.dat", target);
        const ModelResult want = model(source, target, rules);
        for (WorkerPool* pool : {&two, &eight}) {
            ParallelOptions options;
            // At 4096 bytes a chunk, the line of 200 KiB stretches over about 50 chunks and the
            // shorter one over about 16.
            options.chunkSize = 4096;
            options.firstChunkSize = 512;
            options.parallelFrom = 0;
            options.chunkAlwaysFrom = 0;
            options.rules = compiled.get();
            InputFile s(dir.path("w/p.dat"));
            InputFile t(dir.path("t/p.dat"));
            // `defaultSame` is simply false here, because every case has words in another case and
            // other numbers, so the files differ without the rules.
            expectAsModel(comparePairParallel(s, t, *pool, nullptr, options), want, false,
                          std::string(c.name) + ", threads " + std::to_string(pool->threads()));
        }
    }
}

} // namespace
} // namespace twinlook
