#include "core/file_services.h"
#include "core/reference_compare.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace twinlook {
namespace {

using testing::sorted;
using testing::TestDir;

TEST(MatchesPattern, BarePatternsIgnoreAsciiCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"a.dat", "*.dat", true},      {"A.DAT", "*.dat", true},         {"run.Dat", "*.dat", true},
        {"a.dat.bak", "*.dat", false}, {"a.data", "*.dat", false},       {"adat", "*.dat", false},
        {"noext", "*.*", true},        {"a.b.c", "*.*", true},           {"x.d", "?.d", true},
        {"xy.d", "?.d", false},        {"\xe9t\xe9.dat", "*.dat", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(ListDirectory, OnlyOrdinaryFilesMatchingThePattern) {
    TestDir dir;
    dir.createFile("a.dat", "");
    dir.createFile("B.DAT", "");
    dir.createFile("c.txt", "");
    dir.createFile(".hidden.dat", "");
    dir.createDir("temp");
    dir.createDir("sub.dat");
    dir.createFifo("pipe.dat");
    dir.createSymlink(dir.path("c.txt"), "link.dat");
    dir.createSymlink(dir.path("nowhere"), "dangling.dat");

    EXPECT_EQ(sorted(listDirectory(dir.dir(), "*.dat", 500)),
              (std::vector<std::string>{"B.DAT", "a.dat", "link.dat"}));
    EXPECT_EQ(sorted(listDirectory(dir.dir(), "*.*", 500)),
              (std::vector<std::string>{"B.DAT", "a.dat", "c.txt", "link.dat"}));
    EXPECT_EQ(listDirectory(dir.dir(), "*.dat", 2).size(), 2u);
    EXPECT_TRUE(listDirectory(dir.dir("missing"), "*.*", 500).empty());
}

TEST(IsOrdinaryFile, ExistenceProbeOfOneExactPath) {
    TestDir dir;
    dir.createFile("a.dat", "x");
    dir.createFile(".hidden", "x");
    dir.createDir("adir");
    dir.createFifo("fifo");
    EXPECT_TRUE(isOrdinaryFile(dir.path("a.dat")));
    EXPECT_FALSE(isOrdinaryFile(dir.path("A.DAT"))); // exact path, not a pattern
    EXPECT_FALSE(isOrdinaryFile(dir.path(".hidden")));
    EXPECT_FALSE(isOrdinaryFile(dir.path("adir")));
    EXPECT_FALSE(isOrdinaryFile(dir.path("fifo")));
    EXPECT_FALSE(isOrdinaryFile(dir.path("missing")));
    EXPECT_FALSE(isOrdinaryFile(dir.path("nodir/a.dat")));
    EXPECT_FALSE(isOrdinaryFile(""));
}

TEST(TextInput, LineRules) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"crOnly", "a\rb", {"a", "b"}},
        {"lfIsText", "a\nb", {"a\nb"}},
        {"emptyLastLine", "a\r\n\r\n", {"a", ""}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        TestDir dir;
        dir.createFile("f", c.data);
        TextInput in(dir.path("f"));
        ASSERT_TRUE(in.isOpen());
        std::vector<std::string> lines;
        while (!in.atEnd()) {
            lines.push_back(in.readLine());
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

} // namespace
} // namespace twinlook
