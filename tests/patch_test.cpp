// twinlook-cli --patch with real clients: GNU patch -p0 --binary and git
// apply, run in a copy of the working directory, turn every source into its
// target byte for byte; pairs a patch cannot carry are left out and said. And
// -u's hunks read back by a checker of their own (written from the hunk format
// alone), which rebuilds the target from the source, context lines included.
#include "cli/cli.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace twinlook {
namespace {

using testing::TestDir;

struct Output {
    std::string out;
    std::string err;
    int status;
};

Output run(const TestDir& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, FoundPath(dir.path()), out, err);
    return {out.str(), err.str(), status};
}

// text followed by the number n.
std::string numbered(const char* text, std::uint64_t n) {
    std::string s = text;
    s += std::to_string(n);
    return s;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool shell(const std::string& command) {
#ifdef _WIN32
    static_cast<void>(command);
    return false;
#else
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

// Lines of CR LF, some pairs without a last line end, edited in every shape.
struct Pair {
    std::string source;
    std::string target;
};

std::vector<Pair> patchablePairs(std::mt19937& rng) {
    std::vector<Pair> pairs;
    const auto text = [](const std::vector<std::string>& lines, bool lastEnded) {
        std::string bytes;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            bytes += lines[i];
            if (lastEnded || i + 1 < lines.size()) {
                bytes += "\r\n";
            }
        }
        return bytes;
    };
    for (int round = 0; round < 24; ++round) {
        std::vector<std::string> a;
        const std::size_t n = rng() % 120;
        for (std::size_t i = 0; i < n; ++i) {
            a.push_back(rng() % 5 == 0 ? std::string("}") : numbered("row ", i));
        }
        std::vector<std::string> b;
        for (const std::string& line : a) {
            switch (rng() % 9) {
            case 0:
                break;
            case 1:
                b.push_back(numbered("new ", rng() % 1000) + std::string(rng() % 3000, 'y'));
                break;
            case 2:
                b.push_back("added");
                b.push_back(line);
                break;
            default:
                b.push_back(line);
            }
        }
        if (rng() % 4 == 0) {
            for (unsigned k = 0; k < 70; ++k) {
                b.push_back(numbered("tail ", k));
            }
        }
        Pair p{text(a, rng() % 3 != 0), text(b, rng() % 3 != 0)};
        if (p.source != p.target) {
            pairs.push_back(p);
        }
    }
    // The run calls an empty source, and a last line that lacks only its line
    // end, the same: those pairs are not in the patch. These differ.
    pairs.push_back({"one\r\ntwo\r\n", ""});
    pairs.push_back({"a\r\n", "a\r\nb"});
    pairs.push_back({"x\r\nend", "y\r\nend\r\n"});
    pairs.push_back({"x\r\nend\r\n", "y\r\nend"});
    return pairs;
}

class PatchClients : public ::testing::TestWithParam<const char*> {};

TEST_P(PatchClients, TurnEachSourceIntoItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "GNU patch and git run on the build machine only";
#endif
    std::mt19937 rng(11);
    const std::vector<Pair> pairs = patchablePairs(rng);
    for (const char* context : {"0", "1", "3", "7"}) {
        TestDir dir;
        std::vector<std::string> args{"--patch", "-U", context};
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::string name = numbered("p", i) + ".dat";
            dir.createFile(name, pairs[i].source);
            dir.createFile("temp/" + name, pairs[i].target);
            args.push_back(name);
        }
        dir.createFile("same.dat", "a\r\n");
        dir.createFile("temp/same.dat", "a\r\n");
        dir.createFile("nocopy.dat", "a\r\n");
        args.push_back("same.dat");
        args.push_back("nocopy.dat");
        const Output o = run(dir, args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out.find("nocopy.dat"), std::string::npos);
        EXPECT_EQ(o.out.find("same.dat"), std::string::npos);
        dir.createFile("x.patch", o.out);
        const std::string where = "cd '" + dir.path() + "' && ";
        const std::string client = GetParam();
        const std::string command = client == "patch" ? "patch -s -p0 --binary < x.patch"
                                                      : "git init -q . && git apply x.patch";
        if (client == "git" && std::string(context) == "0") {
            continue; // git apply places hunks without context lines only by guess
        }
        ASSERT_TRUE(shell(where + command + " > /dev/null 2>&1")) << client << " -U " << context;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::string name = numbered("p", i) + ".dat";
            // Compared whole, not shown: the lines run long.
            EXPECT_TRUE(readAll(dir.path(name)) == pairs[i].target)
                << client << " -U " << context << " " << name;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path("temp/nocopy.dat")));
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, PatchClients, ::testing::Values("patch", "git"),
                         [](const auto& row) { return std::string(row.param); });

TEST(Patch, HeadersNameBothFilesWithTheirTimes) {
    TestDir dir;
    dir.createFile("a.dat", "x\r\n");
    dir.createFile("temp/a.dat", "y\r\n");
    const Output o = run(dir, {"--patch", "a.dat"});
    EXPECT_EQ(o.out.rfind("--- a.dat\t", 0), 0U) << o.out;
    EXPECT_NE(o.out.find("\n+++ temp/a.dat\t"), std::string::npos) << o.out;
    // "2027-01-03 07:02:10.123456789 +0000", as diff -u writes a time.
    const std::string time = o.out.substr(o.out.find('\t') + 1, 35);
    EXPECT_EQ(time[4], '-');
    EXPECT_EQ(time[10], ' ');
    EXPECT_EQ(time[19], '.');
    EXPECT_EQ(time[29], ' ');
    EXPECT_TRUE(time[30] == '+' || time[30] == '-') << time;
    EXPECT_NE(o.out.find("\n@@ -1 +1 @@\n-x\r\n+y\r\n"), std::string::npos) << o.out;
}

// Lines a patch tool would split otherwise: left out, with the reason, and
// trouble; the pairs it can carry are still in the patch.
TEST(Patch, PairsItCannotCarryAreLeftOutAndSaid) {
    struct Case {
        const char* source;
        const char* target;
        const char* reason;
    };
    const Case cases[] = {{"a\rb\r", "a\rc\r", "CR alone"},
                          {"a\r\nb\r\n", "a\r\nc\r", "CR alone"},
                          {"a\nb\r\n", "a\nc\r\n", "LF alone"},
                          {"a\r\nb\r\n", "a\r\nc\n", "LF alone"}};
    for (const Case& c : cases) {
        TestDir dir;
        dir.createFile("bad.dat", c.source);
        dir.createFile("temp/bad.dat", c.target);
        dir.createFile("good.dat", "x\r\n");
        dir.createFile("temp/good.dat", "y\r\n");
        const Output o = run(dir, {"--patch", "bad.dat", "good.dat"});
        EXPECT_EQ(o.status, 2) << c.target;
        EXPECT_NE(o.err.find("bad.dat: left out of the patch: "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("bad.dat"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("--- good.dat"), std::string::npos) << o.out;
    }
}

// The hunks of -u, read as the format says: "@@ -s,n +t,m @@", then lines
// marked ' ' (in both), '-' (source only) and '+' (target only). Applied to
// the source's lines they must give the target's, every context line equal to
// the source's line it stands on, and the counts as the header says.
std::vector<std::string> applyHunks(const std::vector<std::string>& source,
                                    const std::string& printed, bool& ok) {
    std::vector<std::string> result;
    std::size_t at = 0; // source lines taken
    std::istringstream in(printed);
    std::string line;
    std::int64_t sLeft = 0;
    std::int64_t tLeft = 0;
    ok = true;
    while (std::getline(in, line)) {
        if (line.rfind("    ", 0) != 0) {
            continue;
        }
        line = line.substr(4);
        if (line.rfind("@@ -", 0) == 0) {
            if (sLeft != 0 || tLeft != 0) {
                ok = false;
            }
            std::int64_t s = 0, sc = 1, t = 0, tc = 1;
            const std::string head = line.substr(4);
            const std::size_t plus = head.find(" +");
            const auto parse = [](const std::string& r, std::int64_t& start, std::int64_t& count) {
                const std::size_t comma = r.find(',');
                start = std::stoll(r.substr(0, comma));
                count = comma == std::string::npos ? 1 : std::stoll(r.substr(comma + 1));
            };
            parse(head.substr(0, plus), s, sc);
            parse(head.substr(plus + 2, head.find(" @@") - plus - 2), t, tc);
            const std::size_t first = static_cast<std::size_t>(sc == 0 ? s : s - 1);
            if (first < at || first > source.size()) {
                ok = false;
                return result;
            }
            for (; at < first; ++at) {
                result.push_back(source[at]);
            }
            sLeft = sc;
            tLeft = tc;
            continue;
        }
        const char mark = line.empty() ? '?' : line[0];
        const std::string text = line.substr(1);
        if (mark == ' ' || mark == '-') {
            if (at >= source.size() || source[at] != text) {
                ok = false;
                return result;
            }
            ++at;
            --sLeft;
        }
        if (mark == ' ' || mark == '+') {
            result.push_back(text);
            --tLeft;
        }
        if (mark != ' ' && mark != '-' && mark != '+') {
            ok = false; // a note: none is expected here
        }
    }
    for (; at < source.size(); ++at) {
        result.push_back(source[at]);
    }
    ok = ok && sLeft == 0 && tLeft == 0;
    return result;
}

TEST(UnifiedChecked, HunksRebuildTheTargetWithTheirContext) {
    std::mt19937 rng(23);
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> a;
        const std::size_t n = rng() % 400;
        const unsigned values = 2 + static_cast<unsigned>(rng() % 300);
        for (std::size_t i = 0; i < n; ++i) {
            a.push_back(numbered("v", rng() % values) +
                        (rng() % 50 == 0 ? std::string(1500, 'w') : std::string()));
        }
        std::vector<std::string> b;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const unsigned r = static_cast<unsigned>(rng() % 40);
            if (r == 0) { // a block removed
                i += rng() % 90;
            } else if (r == 1) { // a block added
                for (unsigned k = 0; k < rng() % 90; ++k) {
                    b.push_back(numbered("new", rng() % values));
                }
            } else if (r < 4) {
                b.push_back("changed " + a[i]);
            } else {
                b.push_back(a[i]);
            }
        }
        if (a == b) {
            continue; // the same lines: no hunk to check
        }
        std::string sa, sb;
        for (const std::string& l : a) {
            sa += l + "\r\n";
        }
        for (const std::string& l : b) {
            sb += l + (rng() % 2 ? "\r\n" : "\r");
        }
        TestDir dir;
        dir.createFile("x.dat", sa);
        dir.createFile("temp/x.dat", sb);
        for (const char* context : {"0", "2", "5", "200"}) {
            const Output o = run(dir, {"-U", context});
            bool ok = false;
            const std::vector<std::string> rebuilt = applyHunks(a, o.out, ok);
            EXPECT_TRUE(ok) << "round " << round << " -U " << context << "\n" << o.out;

            EXPECT_EQ(rebuilt, b) << "round " << round << " -U " << context;
        }
    }
}

} // namespace
} // namespace twinlook
