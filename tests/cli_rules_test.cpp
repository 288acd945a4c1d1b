// twinlook-cli's options for the rules: the usage errors they make, and the
// verdicts under them against real peers on generated pairs: GNU diff -q with
// -Z, -b, -w and -i on files written with LF line ends (--line-ends=all), and
// numdiff -q with its absolute and relative tolerances.
#include "cli/cli.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace twinlook {
namespace {

using testing::TestDir;

// What one call left behind: the status (the tests below meet 0 for no difference, 1 for
// differences and 2 for an error) and the full text of both streams.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Calls runCli inside the test process with string streams, so no program is started; the working
// directory goes in as a FoundPath instead of through a chdir.
CliRun runIn(const std::string& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, FoundPath{dir}, out, err);
    return {status, out.str(), err.str()};
}

// The message is only the part between the "twinlook-cli: " prefix and the hint about --help; the
// test adds both.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

TEST(CliRules, BadValuesAreUsageErrorsThatNameTheProblem) {
    TestDir dir;
    // The two files are equal, so a status of 2 has to come from the arguments and not from the
    // comparison.
    dir.createFile("a.dat", "x\r\n");
    dir.createFile("temp/a.dat", "x\r\n");
    // Offsets count from 0: 2 is the end of "a(", and 3 in "[z-a]" is the 'a' that closes the
    // range. The second case puts a good pattern first, to show that the bad one after it is still
    // found. "-1e-9" must be taken as the option's value despite its dash, and "1e999" is too
    // large for a double.
    const std::vector<UsageCase> cases = {
        {{"-I", "a("}, "invalid pattern 'a(': missing closing parenthesis at offset 2"},
        {{"-I", "ok", "--ignore-matching-lines=[z-a]"},
         "invalid pattern '[z-a]': range out of order in character class at offset 3"},
        {{"--absolute-tolerance=x"},
         "invalid argument 'x' for '--absolute-tolerance' (a decimal number from 0 up)"},
        {{"--relative-tolerance", "-1e-9"},
         "invalid argument '-1e-9' for '--relative-tolerance' (a decimal number from 0 up)"},
        {{"--relative-tolerance=1e999"},
         "invalid argument '1e999' for '--relative-tolerance' (a decimal number from 0 up)"},
        {{"--absolute-tolerance=0.5x"},
         "invalid argument '0.5x' for '--absolute-tolerance' (a decimal number from 0 up)"},
        {{"--line-ends=lf"}, "invalid argument 'lf' for '--line-ends' (cr or all)"},
        {{"-I"}, "option requires an argument -- 'I'"},
        {{"--line-ends"}, "option '--line-ends' requires an argument"},
    };
    for (const UsageCase& c : cases) {
        const CliRun run = runIn(dir.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "twinlook-cli: " + c.message +
                               "\nTry 'twinlook-cli --help' for more information.\n");
    }
}

TEST(CliRules, TheTextReportSaysTheRulesAndWhatTheyMade) {
    TestDir dir;
    // The first lines differ in trailing blanks, in the line end and by 1e-10 in the number, so
    // the run below needs all three of its options to find them the same.
    dir.createFile("a.dat", "x 1.0  \r\ny 2\r\n");
    dir.createFile("temp/a.dat", "x 1.0000000001\ny 2\n");
    // Without options the same pair must differ; this shows that the status 0 further down is the
    // work of the rules.
    const CliRun plain = runIn(dir.path(), {});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.out.find("1, a.dat: 1: Long Source"), std::string::npos);
    const CliRun run = runIn(dir.path(), {"--line-ends=all", "-Z", "--relative-tolerance=1e-9"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The report is compared whole, so a changed word or an extra line fails here. The tolerance
    // given as 1e-9 is printed as 1e-09.
    EXPECT_EQ(run.out, "Working Directory: " + dir.dir() +
                           "\nTarget Directory: " + dir.dir("temp") +
                           "\nCompared with a lone LF as a line end; ignoring trailing white "
                           "space; numbers within 1e-09 relative\n"
                           "Different Files and Lines: 0 Files\n"
                           "Same Files and Lines: 1 Files\n"
                           "1, a.dat: 2 (same under the rules)\n"
                           "Not Exist Files in Target Dir.: 0 Files\n");
    const CliRun shown =
        runIn(dir.path(), {"--line-ends=all", "-Z", "--relative-tolerance=1e-9", "--show-lines"});
    // The difference is 1.0000000001 - 1.0 = 1e-10, and divided by 1.0 it stays 1e-10.
    EXPECT_NE(shown.out.find("1, a.dat: 2 (same under the rules; largest relative difference "
                             "1e-10, line 1)\n"),
              std::string::npos)
        << shown.out;
}

#ifndef _WIN32

// The exit status of a shell command, or -1.
int statusOf(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // std::system gives a wait status, which holds an exit code only if the shell exited. A
    // program that is not installed gives the shell's 127, so the callers' test for 0 skips in
    // that case too.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The report of each name ("same", "different") in twinlook-cli's CSV.
std::map<std::string, std::string> reportsOf(const std::string& csv) {
    // Keyed by file name: a name listed twice would leave one entry, which the callers' check for
    // 40 entries would catch.
    std::map<std::string, std::string> reports;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        // A plain split without CSV quoting, enough because the generated names hold no comma or
        // quote. In "100p.dat,same,..." the commas are at 8 and 13, so the report is the 4
        // characters from 9.
        const std::size_t comma = line.find(',');
        const std::size_t next = line.find(',', comma + 1);
        reports[line.substr(0, comma)] = line.substr(comma + 1, next - comma - 1);
    }
    return reports;
}

// All random choices come from one seeded engine, so a failing pair comes back on the next run.
// The order of the draws matters: one draw added or removed changes all the pairs after it.
class Words {
public:
    explicit Words(std::uint64_t seed) : random_(seed) {}
    // The distribution includes both bounds, hence n - 1; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }
    // Taking the array by reference lets the compiler deduce N, so a list can grow without a count
    // to update.
    template <typename T, std::size_t N> const T& of(const T (&items)[N]) {
        return items[pick(static_cast<int>(N))];
    }

private:
    std::mt19937_64 random_;
};

// Lines of words and white space, and a copy with some of them changed in
// white space, case or letters. LF line ends, a last line end always (GNU
// diff tells a missing one apart).
std::pair<std::string, std::string> spacedPair(Words& w) {
    static const char* const words[] = {"alpha", "Beta", "gamma", "x", "Y2", "delta;"};
    // Vertical tab and form feed are white space to isspace but are neither blanks nor line ends,
    // so both programs must class them alike.
    static const char* const spaces[] = {" ", "  ", "\t", " \t", "\v", "\f"};
    std::string a;
    std::string b;
    const int lines = 1 + w.pick(12);
    for (int k = 0; k < lines; ++k) {
        std::vector<std::string> tokens;
        for (int n = 1 + w.pick(4); n > 0; --n) {
            tokens.emplace_back(w.of(words));
        }
        std::string line = w.chance(15) ? w.of(spaces) : "";
        std::string copy = line;
        const bool change = w.chance(40);
        // Drawn for each line but used only when change is true, so each of the seven edits falls
        // on about 40 / 7, or 6, lines in 100.
        const int how = w.pick(7);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            std::string token = tokens[i];
            line += token;
            if (change && how == 0 && i == 0) {
                // Flips the ASCII case bit: 'a' (0x61) becomes 'A' (0x41). This holds only for
                // letters, so each entry in words must begin with one.
                token[0] = static_cast<char>(token[0] ^ 0x20); // the case of a letter
            }
            if (change && how == 1 && i == 0) {
                token += "q"; // a letter more
            }
            copy += token;
            // No space follows the last token, so white space at a line's end comes only from edit
            // 4.
            if (i + 1 < tokens.size()) {
                const std::string space = w.of(spaces);
                line += space;
                // Edit 2 draws another run of white space, which -b and -w forgive; edit 3 joins
                // the words, which only -w forgives. A line of one token has no gap and stays as
                // it was.
                copy += change && how == 2 ? w.of(spaces) : change && how == 3 ? "" : space;
            }
        }
        if (change && how == 4) {
            copy += w.of(spaces);
        }
        if (change && how == 5) {
            // This separates -b from -w: white space before a line that had none is a difference
            // to -b, while -w ignores it.
            copy.insert(0, w.of(spaces));
        }
        if (change && how == 6) {
            // Equal to the source line only under -i, and only where that line was the lone word
            // "alpha"; otherwise a plain difference.
            copy = "ALPHA";
        }
        a += line + "\n";
        b += copy + "\n";
    }
    return {a, b};
}

TEST(CliRulesPeers, VerdictsAgreeWithGnuDiffOnLfFiles) {
    if (statusOf("diff --version") != 0) {
        GTEST_SKIP() << "GNU diff is not installed";
    }
    const std::vector<std::vector<std::string>> optionSets = {
        {"-Z"}, {"-b"}, {"-w"}, {"-i"}, {"-i", "-b"}, {"-Z", "-i"}, {"-w", "-i"}};
    // Declared outside the loop, so each option set gets new pairs instead of the same 40 again.
    Words w(36);
    for (const std::vector<std::string>& options : optionSets) {
        TestDir dir;
        for (int k = 0; k < 40; ++k) {
            const auto [a, b] = spacedPair(w);
            const std::string name = std::to_string(100 + k) + "p.dat";
            dir.createFile(name, a);
            dir.createFile("temp/" + name, b);
        }
        std::vector<std::string> args = {"--line-ends=all", "--format=csv"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun run = runIn(dir.path(), args);
        // Status 0 and 1 are both fine here; after an error there would be no reports worth
        // comparing.
        ASSERT_NE(run.status, 2) << run.err;
        const std::map<std::string, std::string> reports = reportsOf(run.out);
        std::string flags;
        for (const std::string& o : options) {
            flags += " " + o;
        }
        int same = 0;
        for (const auto& [name, report] : reports) {
            const int diff = statusOf("diff -q" + flags + " '" + dir.path(name) + "' '" +
                                      dir.path("temp/" + name) + "'");
            ASSERT_NE(diff, -1);
            EXPECT_EQ(report == "same", diff == 0) << flags << " " << name;
            same += diff == 0 ? 1 : 0;
        }
        // The loop above visits only the names in the report, so a file left out of it would go
        // unnoticed without this count.
        EXPECT_EQ(reports.size(), 40u);
        // Both verdicts are met, so the agreement says something.
        EXPECT_GT(same, 0) << flags;
        EXPECT_LT(same, 40) << flags;
    }
}

// Lines of words and numbers, one space apart; the copy with numbers moved
// within, at and beyond the tolerances, or written otherwise (2.5 as 2.50).
std::pair<std::string, std::string> numberPair(Words& w) {
    static const char* const words[] = {"t", "value", "Sum", "n/a"};
    static const char* const numbers[] = {"2", "3", "12.5", "-3", "0.25", ".5", "1e3", "4", "0"};
    // Sums of these binary fractions and the numbers above are exact. Against a tolerance of 0.5,
    // 0.25 is within, 0.5 exactly at and 0.625 beyond, with no rounding to blur the limit.
    static const double steps[] = {0.25, 0.5, 0.625, 1.0, 2.0};
    std::string a;
    std::string b;
    const int lines = 1 + w.pick(10);
    for (int k = 0; k < lines; ++k) {
        std::string line;
        std::string copy;
        const int fields = 1 + w.pick(5);
        for (int f = 0; f < fields; ++f) {
            const std::string space = f == 0 ? "" : " ";
            if (w.chance(35)) {
                const std::string word = w.of(words);
                line += space;
                line += word;
                copy += space;
                // The added letter is a difference that no numeric tolerance can excuse.
                copy += w.chance(5) ? word + "s" : word;
                continue;
            }
            const std::string number = w.of(numbers);
            line += space + number;
            const double value = std::strtod(number.c_str(), nullptr);
            std::string moved = number;
            // Picks 4 and 5 reach the default, so about a third of the numbers are copied
            // unchanged.
            switch (w.pick(6)) {
            case 0:
                // std::to_string writes six decimals, enough for these values: 0.25 + 0.625 gives
                // "0.875000".
                moved = std::to_string(value + w.of(steps));
                break;
            case 1:
                moved = std::to_string(value - w.of(steps));
                break;
            case 2:
                // Moves a number in proportion to its size: 2 becomes 3, off by 0.5 relative to
                // the 2 but by a third relative to the 3. Zero stays zero.
                moved = std::to_string(value * 1.5);
                break;
            case 3:
                moved = number + (number.find('.') == std::string::npos ? ".0" : "0");
                break;
            default:
                break;
            }
            copy += space + moved;
        }
        a += line + "\n";
        b += copy + "\n";
    }
    return {a, b};
}

TEST(CliRulesPeers, VerdictsAgreeWithNumdiff) {
    if (statusOf("numdiff --version") != 0) {
        GTEST_SKIP() << "numdiff is not installed";
    }
    // One tolerance in two spellings, an argument list for runCli and shell text for numdiff;
    // change them together, or the two programs are asked different questions.
    struct Tolerances {
        std::vector<std::string> ours;
        std::string numdiff;
    };
    const std::vector<Tolerances> sets = {
        {{"--absolute-tolerance=0.5"}, "-a 0.5"},
        {{"--relative-tolerance=0.5"}, "-r 0.5"},
        {{"--absolute-tolerance=0.25", "--relative-tolerance=0.25"}, "-a 0.25 -r 0.25"},
        {{"--absolute-tolerance=0"}, "-a 0"},
    };
    Words w(1036);
    for (const Tolerances& t : sets) {
        TestDir dir;
        for (int k = 0; k < 40; ++k) {
            const auto [a, b] = numberPair(w);
            const std::string name = std::to_string(100 + k) + "n.dat";
            dir.createFile(name, a);
            dir.createFile("temp/" + name, b);
        }
        std::vector<std::string> args = {"--line-ends=all", "--format=csv"};
        args.insert(args.end(), t.ours.begin(), t.ours.end());
        const CliRun run = runIn(dir.path(), args);
        ASSERT_NE(run.status, 2) << run.err;
        const std::map<std::string, std::string> reports = reportsOf(run.out);
        int same = 0;
        for (const auto& [name, report] : reports) {
            const int numdiff = statusOf("numdiff -q " + t.numdiff + " '" + dir.path(name) + "' '" +
                                         dir.path("temp/" + name) + "'");
            // Only 0 and 1 are verdicts; another status means numdiff failed, and must not be
            // counted as "different".
            ASSERT_TRUE(numdiff == 0 || numdiff == 1) << numdiff;
            EXPECT_EQ(report == "same", numdiff == 0) << t.numdiff << " " << name;
            same += numdiff == 0 ? 1 : 0;
        }
        EXPECT_EQ(reports.size(), 40u);
        // With no pair the same, or all 40, a tolerance that was ignored could still seem to agree
        // with numdiff.
        EXPECT_GT(same, 0) << t.numdiff;
        EXPECT_LT(same, 40) << t.numdiff;
    }
}

#endif

} // namespace
} // namespace twinlook
