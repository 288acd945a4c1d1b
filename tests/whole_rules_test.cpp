// The whole difference under the comparison's rules, on random LF pairs with
// LF line ends: what it shows against a model of the rules written here (a
// line's form under white space and case, blank lines passed over) and a
// quadratic longest common subsequence of the lines not passed over, and
// against GNU diff -U0 --minimal with the same options.
#include "core/difference/whole_difference.h"
#include "core/files/file_services.h"
#include "core/rules/line_rules.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace twinlook {
namespace {

using testing::TestDir;

bool modelSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The form of a line under the rules, as GNU diff documents its options.
std::string modelForm(const std::string& line, const CompareRules& rules) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (modelSpace(c) && rules.whiteSpace == WhiteSpace::All) {
            continue;
        }
        if (modelSpace(c) && rules.whiteSpace == WhiteSpace::Amount) {
            if (out.empty() || out.back() != ' ') {
                out += ' ';
            }
            continue;
        }
        out += rules.ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (rules.whiteSpace != WhiteSpace::Exact) {
        while (!out.empty() && modelSpace(out.back())) {
            out.pop_back();
        }
    }
    return out;
}

// Blank under -B; under -I, the tests' one pattern: a line that starts with #.
bool modelPassed(const std::string& line, const CompareRules& rules) {
    if (!rules.ignorePatterns.empty() && !line.empty() && line[0] == '#') {
        return true;
    }
    if (!rules.ignoreBlankLines) {
        return false;
    }
    for (const char c : line) {
        if (!modelSpace(c)) {
            return false;
        }
    }
    return true;
}

// The forms of the lines not passed over, with their indexes.
struct Kept {
    std::vector<std::string> forms;
    std::vector<std::size_t> at;
};

Kept keptOf(const std::vector<std::string>& lines, const CompareRules& rules,
            const std::vector<bool>* skip = nullptr) {
    Kept k;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!modelPassed(lines[i], rules) && (skip == nullptr || !(*skip)[i])) {
            k.forms.push_back(modelForm(lines[i], rules));
            k.at.push_back(i);
        }
    }
    return k;
}

std::size_t lcs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
        }
    }
    return t[0][0];
}

const char* const kWords[] = {"alpha", "Beta", "gamma", "DELTA", "x", "y1", "z", "omega"};

std::string randomLine(std::mt19937& rng) {
    if (rng() % 12 == 0) {
        return "# generated " + std::to_string(rng() % 100);
    }
    if (rng() % 6 == 0) {
        return rng() % 2 == 0 ? "" : std::string(1 + rng() % 3, rng() % 2 == 0 ? ' ' : '\t');
    }
    std::string line;
    const std::size_t words = 1 + rng() % 3;
    for (std::size_t w = 0; w < words; ++w) {
        if (w > 0) {
            line += rng() % 4 == 0 ? "\t " : " ";
        }
        line += kWords[rng() % std::size(kWords)];
    }
    return line;
}

// The line changed only in what the rules let pass, when they let anything.
std::string toleratedEdit(const std::string& line, const CompareRules& rules, std::mt19937& rng) {
    std::string out;
    for (const char c : line) {
        if (rules.ignoreCase && c >= 'a' && c <= 'z' && rng() % 2 == 0) {
            out += static_cast<char>(c - 'a' + 'A');
        } else if (modelSpace(c) && rules.whiteSpace == WhiteSpace::Amount) {
            out += std::string(1 + rng() % 3, rng() % 2 == 0 ? ' ' : '\t');
        } else {
            out += c;
        }
    }
    if (rules.whiteSpace == WhiteSpace::All && out.size() > 1) {
        out.insert(1 + rng() % (out.size() - 1), " "); // not before a # that passes it over
    }
    if (rules.whiteSpace != WhiteSpace::Exact) {
        out += rng() % 2 == 0 ? " " : "\t";
    }
    return out;
}

struct Pair {
    std::vector<std::string> source;
    std::vector<std::string> target;
};

// A source of n lines and a target of it with tolerated edits everywhere
// and, when real, a few real ones: lines changed, inserted (blank ones too)
// and removed.
Pair randomPair(std::mt19937& rng, std::size_t n, const CompareRules& rules, bool real) {
    Pair p;
    for (std::size_t i = 0; i < n; ++i) {
        p.source.push_back(randomLine(rng));
    }
    for (const std::string& line : p.source) {
        const auto roll = rng() % 100;
        if (real && roll < 3) {
            p.target.push_back(randomLine(rng) + " new");
        } else if (real && roll < 5) {
            // removed
        } else if (real && roll < 8) {
            p.target.push_back(rng() % 2 == 0 ? "" : "  ");
            p.target.push_back(line);
        } else if (real && roll < 10) {
            p.target.push_back(line);
            p.target.push_back("inserted " + std::to_string(rng() % 1000));
        } else if (roll < 12 && !rules.ignorePatterns.empty()) {
            p.target.push_back("# generated at " + std::to_string(rng() % 1000));
            p.target.push_back(line);
        } else {
            p.target.push_back(roll < 50 ? toleratedEdit(line, rules, rng) : line);
        }
    }
    return p;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) {
        out << l << '\n';
    }
}

// GNU diff's removed and added lines, or nothing when it cannot be run.
struct GnuCounts {
    bool ran = false;
    std::size_t removed = 0;
    std::size_t added = 0;
};

GnuCounts gnuCounts(const TestDir& dir, const std::string& flags) {
    GnuCounts counts;
#ifndef _WIN32
    const std::string out = dir.path("diff.out");
    const std::string command = "diff -U0 --minimal " + flags + " '" + dir.path("a") + "' '" +
                                dir.path("b") + "' > '" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        return counts;
    }
    counts.ran = true;
    std::ifstream in(out);
    bool hunks = false; // past the two lines that name the files
    for (std::string line; std::getline(in, line);) {
        hunks = hunks || line.rfind("@@", 0) == 0;
        if (!hunks) {
            continue;
        }
        counts.removed += !line.empty() && line[0] == '-' ? 1U : 0U;
        counts.added += !line.empty() && line[0] == '+' ? 1U : 0U;
    }
#else
    static_cast<void>(dir);
    static_cast<void>(flags);
#endif
    return counts;
}

struct RuleCase {
    const char* name;
    const char* flags; // GNU diff's
    WhiteSpace whiteSpace;
    bool ignoreCase;
    bool ignoreBlankLines;
    bool ignoreComments; // -I '^#'
};

class WholeUnderRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(WholeUnderRules, ShowsTheLinesThatDifferUnderTheRules) {
    const RuleCase& c = GetParam();
    CompareRules rules;
    rules.lineEnds = LineEnds::All;
    rules.whiteSpace = c.whiteSpace;
    rules.ignoreCase = c.ignoreCase;
    rules.ignoreBlankLines = c.ignoreBlankLines;
    if (c.ignoreComments) {
        rules.ignorePatterns.emplace_back("^#");
    }
    WholeOptions options;
    options.rules = LineRules::compile(rules);
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(c.name)));
    for (int round = 0; round < 24; ++round) {
        const bool real = round % 4 != 3;
        // Small windows in some rounds, so that changes meet at their edges.
        options.windowLines = round % 3 == 0 ? 16 : kWindowLines;
        const Pair p = randomPair(rng, 60 + rng() % 200, rules, real);
        TestDir dir;
        writeLines(dir.path("a"), p.source);
        writeLines(dir.path("b"), p.target);
        InputFile a(dir.path("a"));
        InputFile b(dir.path("b"));
        const WholeDifference whole = readWholeDifference(a, b, ResumePoint{}, options);
        const std::string where = std::string("round ") + std::to_string(round);

        // The lines shown are the files' own, at their numbers; none is
        // passed over at a hunk's ends, and no hunk is lines the same line
        // for line under the rules.
        std::vector<bool> inHunkA(p.source.size());
        std::vector<bool> inHunkB(p.target.size());
        std::size_t removed = 0;
        std::size_t added = 0;
        for (const Hunk& h : whole.hunks) {
            ASSERT_EQ(h.source.size(), static_cast<std::size_t>(h.sourceCount)) << where;
            ASSERT_EQ(h.target.size(), static_cast<std::size_t>(h.targetCount)) << where;
            std::vector<std::string> sa;
            std::vector<std::string> sb;
            for (std::size_t k = 0; k < h.source.size(); ++k) {
                const auto at = static_cast<std::size_t>(h.sourceBefore) + k;
                ASSERT_LT(at, p.source.size()) << where;
                EXPECT_EQ(h.source[k].line.excerpt, p.source[at]) << where << ", line " << at + 1;
                inHunkA[at] = true;
                if (!modelPassed(p.source[at], rules)) {
                    ++removed;
                    sa.push_back(modelForm(p.source[at], rules));
                }
            }
            for (std::size_t k = 0; k < h.target.size(); ++k) {
                const auto at = static_cast<std::size_t>(h.targetBefore) + k;
                ASSERT_LT(at, p.target.size()) << where;
                EXPECT_EQ(h.target[k].line.excerpt, p.target[at]) << where << ", line " << at + 1;
                inHunkB[at] = true;
                if (!modelPassed(p.target[at], rules)) {
                    ++added;
                    sb.push_back(modelForm(p.target[at], rules));
                }
            }
            EXPECT_FALSE(sa == sb)
                << where << ": a hunk of lines the same under the rules at " << h.sourceBefore + 1;
            const auto endPassed = [&](const std::vector<HunkLine>& lines) {
                return !lines.empty() && (modelPassed(lines.front().line.excerpt, rules) ||
                                          modelPassed(lines.back().line.excerpt, rules));
            };
            EXPECT_FALSE(endPassed(h.source) || endPassed(h.target))
                << where << ": a hunk ends in a line passed over at " << h.sourceBefore + 1;
        }
        // Outside the hunks, the lines not passed over are the same under the
        // rules, in order: the hunks are all that differs.
        EXPECT_EQ(keptOf(p.source, rules, &inHunkA).forms, keptOf(p.target, rules, &inHunkB).forms)
            << where;
        // As few lines as a longest common subsequence under the rules leaves.
        const Kept ka = keptOf(p.source, rules);
        const Kept kb = keptOf(p.target, rules);
        const std::size_t common = lcs(ka.forms, kb.forms);
        EXPECT_EQ(removed, ka.forms.size() - common) << where;
        EXPECT_EQ(added, kb.forms.size() - common) << where;
        if (!real) {
            EXPECT_TRUE(whole.hunks.empty()) << where << ": a pair the same under the rules";
        }
        // GNU diff, minimal, with the same options: as many lines where it
        // passes no lines over (under -B and -I it aligns those lines too, and
        // drops only the hunks of them alone).
        const GnuCounts gnu = gnuCounts(dir, c.flags);
        if (gnu.ran && !c.ignoreBlankLines && !c.ignoreComments) {
            EXPECT_EQ(removed, gnu.removed) << where;
            EXPECT_EQ(added, gnu.added) << where;
        }
        if (gnu.ran && !real) {
            EXPECT_EQ(gnu.removed + gnu.added, 0U) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WholeUnderRules,
    ::testing::Values(
        RuleCase{"TrailingWhiteSpace", "-Z", WhiteSpace::Trailing, false, false, false},
        RuleCase{"AmountOfWhiteSpace", "-b", WhiteSpace::Amount, false, false, false},
        RuleCase{"AllWhiteSpace", "-w", WhiteSpace::All, false, false, false},
        RuleCase{"Case", "-i", WhiteSpace::Exact, true, false, false},
        RuleCase{"BlankLines", "-B", WhiteSpace::Exact, false, true, false},
        RuleCase{"BlankLinesAndTrailing", "-B -Z", WhiteSpace::Trailing, false, true, false},
        RuleCase{"LinesByPattern", "-I '^#'", WhiteSpace::Exact, false, false, true},
        RuleCase{"EveryRule", "-B -w -i -I '^#'", WhiteSpace::All, true, true, true}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace twinlook
