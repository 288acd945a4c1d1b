#include "core/file_services.h"
#include "core/reference_compare.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>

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
    const Directory handle(dir.dir());
    ASSERT_TRUE(handle.isOpen());

    const Listing dat = listDirectory(handle, "*.dat", 500);
    EXPECT_EQ(sorted(dat.names), (std::vector<std::string>{"B.DAT", "a.dat", "link.dat"}));
    EXPECT_EQ(dat.leftOut, 0u);
    EXPECT_EQ(dat.error, 0);
    EXPECT_EQ(sorted(listDirectory(handle, "*.*", 500).names),
              (std::vector<std::string>{"B.DAT", "a.dat", "c.txt", "link.dat"}));
}

TEST(ListDirectory, CountsWhatTheLimitLeavesOut) {
    TestDir dir;
    for (int i = 0; i < 7; ++i) {
        dir.createFile(std::to_string(i) + ".dat", "");
    }
    dir.createFile("other.txt", "");
    dir.createFile(".hidden.dat", "");
    const Directory handle(dir.dir());
    const Listing listing = listDirectory(handle, "*.dat", 3);
    EXPECT_EQ(listing.names.size(), 3u);
    EXPECT_EQ(listing.leftOut, 4u); // neither the .txt nor the hidden file counts
    EXPECT_EQ(listing.error, 0);
}

TEST(ListDirectory, ADirectoryThatCannotBeOpenedIsAnError) {
    TestDir dir;
    dir.createFile("file.dat", "");
    for (const std::string& path : {dir.dir("missing"), dir.path("file.dat")}) {
        const Directory handle(path);
        EXPECT_FALSE(handle.isOpen()) << path;
        EXPECT_NE(handle.error(), 0) << path;
        const Listing listing = listDirectory(handle, "*.*", 500);
        EXPECT_TRUE(listing.names.empty()) << path;
        EXPECT_EQ(listing.error, handle.error()) << path;
    }
}

TEST(DirectoryProbe, ExactNameLinksFollowedNoHiddenRule) {
    TestDir dir;
    dir.createFile("a.dat", "x");
    dir.createFile(".hidden", "x");
    dir.createDir("adir");
    dir.createFifo("fifo");
    dir.createSymlink(dir.path("a.dat"), "link");
    dir.createSymlink(dir.path("nowhere"), "dangling");
    dir.createSymlink("loop", "loop"); // it names itself: looked at, never found out
    const Directory handle(dir.dir());
    struct Case {
        const char* name;
        Probe probe;
    };
    const Case cases[] = {
        {"a.dat", Probe::Regular},    {".hidden", Probe::Regular}, {"link", Probe::Regular},
        {"A.DAT", Probe::Missing},    {"adir", Probe::Missing},    {"fifo", Probe::Missing},
        {"dangling", Probe::Missing}, {"missing", Probe::Missing}, {"", Probe::Missing},
        {".", Probe::Missing},        {"..", Probe::Missing},      {"a.dat/x", Probe::Missing},
        {"loop", Probe::Unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handle.probe(c.name), c.probe) << '"' << c.name << '"';
    }
    EXPECT_EQ(Directory(dir.dir("missing")).probe("a.dat"), Probe::Missing);
}

TEST(Directory, OpensPathsLongerThanTheLimit) {
    TestDir dir;
    const std::string deep = dir.createDeepDir(PATH_MAX + 300);
    testing::createFileIn(deep, "a.dat", "deep\r\n");
    const Directory handle(deep);
    ASSERT_TRUE(handle.isOpen()) << handle.error();
    EXPECT_EQ(handle.probe("a.dat"), Probe::Regular);
    EXPECT_EQ(listDirectory(handle, "*.*", 500).names, (std::vector<std::string>{"a.dat"}));
    InputFile file(handle, "a.dat");
    char buf[8];
    EXPECT_EQ(file.readFull(buf, sizeof buf), 6);
    EXPECT_FALSE(Directory(deep + "/missing").isOpen());
    EXPECT_EQ(Directory(deep + "/missing").error(), ENOENT);
    EXPECT_EQ(resolveDirectory(deep + "/./../" + std::string(200, 'd')).path, deep);
}

TEST(ResolveDirectory, AsTheFileSystemResolvesIt) {
    TestDir dir;
    dir.createDir("real/sub");
    dir.createFile("file", "");
    dir.createSymlink(dir.path("real/sub"), "abs");
    dir.createSymlink("real/sub", "rel");
    dir.createSymlink("rel", "chain");
    dir.createSymlink("loop", "loop");
    const std::string root = dir.path();
    struct Case {
        std::string path;
        std::string found; // empty when the error is expected
        int error;
    };
    const Case cases[] = {
        {root, root, 0},
        {root + "/", root, 0},
        {root + "//real/./sub/", root + "/real/sub", 0},
        {root + "/abs/..", root + "/real", 0},
        {root + "/rel/..", root + "/real", 0},
        {root + "/chain/../sub", root + "/real/sub", 0},
        {root + "/real/sub/../../real", root + "/real", 0},
        {"/", "/", 0},
        {"/..", "/", 0},
        {"/../..", "/", 0},
        {root + "/missing/..", "", ENOENT},
        {root + "/file", "", ENOTDIR},
        {root + "/file/..", "", ENOTDIR},
        {root + "/loop", "", ELOOP},
        {"", "", ENOENT},
    };
    for (const Case& c : cases) {
        const FoundPath found = resolveDirectory(c.path);
        EXPECT_EQ(found.error, c.error) << c.path;
        EXPECT_EQ(found.path, c.found) << c.path;
    }
}

TEST(InputFile, OpensRelativeToTheHandleAndReadsAtOffsets) {
    TestDir dir;
    dir.createFile("sub/a.dat", "0123456789");
    dir.createFifo("sub/fifo");
    const Directory handle(dir.dir("sub"));
    InputFile file(handle, "a.dat");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10u);

    char buf[16] = {};
    EXPECT_EQ(file.readFullAt(4, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(file.readFullAt(8, buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(file.readFullAt(10, buf, sizeof buf), 0);
    // Positional reads leave the sequential position where it was.
    EXPECT_EQ(file.readFull(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(file.readFull(buf, sizeof buf), 6);
    EXPECT_EQ(file.readFull(buf, sizeof buf), 0);

    for (const char* refused : {"fifo", "missing", ".", ""}) {
        const InputFile other(handle, refused);
        EXPECT_FALSE(other.isOpen()) << refused;
        EXPECT_NE(other.error(), 0) << refused;
        char c = 0;
        EXPECT_EQ(other.readFullAt(0, &c, 1), -1) << refused;
    }
}

TEST(NameRules, HiddenBaseAndSeparator) {
    EXPECT_TRUE(isHiddenName(".profile"));
    EXPECT_FALSE(isHiddenName("a.dat"));
    EXPECT_FALSE(isHiddenName(""));
    EXPECT_EQ(baseName("/a/b/c.dat"), "c.dat");
    EXPECT_EQ(baseName("c.dat"), "c.dat");
    EXPECT_EQ(baseName("/a/"), "");
    EXPECT_EQ(withSeparator("/a"), "/a/");
    EXPECT_EQ(withSeparator("/a/"), "/a/");
    EXPECT_EQ(withSeparator(""), "/");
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
