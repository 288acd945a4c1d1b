// The path and name rules: pure functions of their text, tested on every
// platform with the platform's own forms, and without the file system.
#include "core/files/path_rules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace twinlook {
namespace {

// The whole name has to match, so a.dat.bak fails *.dat, and the dot is literal, so adat fails
// too. The exception is *.*, which also takes noext, a name without a dot. A ? stands for exactly
// one character: x.d passes ?.d, xy.d does not.
TEST(MatchesPattern, BarePatternsIgnoreAsciiCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The \xe9 bytes in the last row are not valid UTF-8; * has to take them as they are.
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

TEST(NameRules, HiddenBaseAndSeparator) {
    EXPECT_TRUE(isHiddenName(".profile"));
    EXPECT_FALSE(isHiddenName("a.dat"));
    EXPECT_FALSE(isHiddenName(""));
    struct Case {
        const char* path;
        const char* base;
        const char* withSeparator;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"X:\\a\\b.dat", "b.dat", "X:\\a\\b.dat\\"},
        {"X:\\a/b.dat", "b.dat", "X:\\a/b.dat\\"},
        {"X:/a/", "", "X:/a/"},
        {"X:\\", "", "X:\\"},
        {"\\\\server\\share\\c.dat", "c.dat", "\\\\server\\share\\c.dat\\"},
        {"c.dat", "c.dat", "c.dat\\"},
        {"", "", "\\"},
#else
        {"/a/b/c.dat", "c.dat", "/a/b/c.dat/"},
        {"c.dat", "c.dat", "c.dat/"},
        {"/a/", "", "/a/"},
        {"a\\b", "a\\b", "a\\b/"},
        {"", "", "/"},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
        EXPECT_EQ(withSeparator(c.path), c.withSeparator) << c.path;
    }
}

TEST(NameRules, RootsAndNativeSeparators) {
    struct Case {
        const char* path;
        // Length of the root prefix, 0 for a relative path. The separator after a share counts:
        // \\server\share\dir gives 2 + 6 + 1 + 5 + 1 = 15, while //server/share has none and gives
        // 14.
        std::size_t root;
        const char* native;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"X:\\", 3, "X:\\"},
        {"x:/data", 3, "x:\\data"},
        {"X:", 2, "X:"},
        {"\\\\server\\share\\dir", 15, "\\\\server\\share\\dir"},
        {"//server/share", 14, "\\\\server\\share"},
        {"/data/a.dat", 1, "\\data\\a.dat"},
        {"data/a.dat", 0, "data\\a.dat"},
        {"", 0, ""},
#else
        {"/", 1, "/"},
        {"/data/a.dat", 1, "/data/a.dat"},
        {"data\\a.dat", 0, "data\\a.dat"},
        {"", 0, ""},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rootLength(c.path), c.root) << c.path;
        EXPECT_EQ(withNativeSeparators(c.path), c.native) << c.path;
    }
#ifdef _WIN32
    // Case is ignored beyond ASCII here: c3 89 and c3 a9 are É and é in UTF-8, swapped between the
    // two paths.
    EXPECT_TRUE(sameNames("C:\\Data\\\xc3\x89t\xc3\xa9\\", "c:\\DATA\\\xc3\xa9T\xc3\x89\\"));
    EXPECT_FALSE(sameNames("C:\\data\\", "C:\\date\\"));
#else
    EXPECT_TRUE(sameNames("/data/", "/data/"));
    EXPECT_FALSE(sameNames("/data/", "/DATA/"));
#endif
}

TEST(NameRules, DirectoryPart) {
    // The separator before the last name is dropped unless it belongs to the root: /a/b/c.dat
    // gives /a/b, but /c.dat gives /. After a trailing separator the last name is empty, so /a/b/
    // gives /a/b and not /a.
    const std::pair<const char*, const char*> cases[] = {
#ifdef _WIN32
        {"X:\\a\\b.dat", "X:\\a"},
        {"X:\\b.dat", "X:\\"},
        {"X:b.dat", "X:"},
        {"X:/a/b/", "X:/a/b"},
        {"\\\\server\\share\\c.dat", "\\\\server\\share\\"},
        {"a/b\\c.dat", "a/b"},
#else
        {"/a/b/c.dat", "/a/b"}, {"/c.dat", "/"}, {"/a/b/", "/a/b"}, {"a/b", "a"}, {"a\\b", ""},
#endif
        {"c.dat", ""},
        {"", ""},
    };
    for (const auto& [path, directory] : cases) {
        EXPECT_EQ(directoryPart(path), directory) << path;
    }
}

// glibc's words; Windows has its own (file_services_test.cpp).
#ifndef _WIN32
TEST(Reasons, GlibcWordsOnPosix) {
    // Two rows differ from glibc's strerror: ENXIO is worded for a file that is not regular, and 0
    // gives "Unknown error" instead of "Success".
    const std::pair<int, const char*> cases[] = {
        {EACCES, "Permission denied"},      {ENOENT, "No such file or directory"},
        {ENOTDIR, "Not a directory"},       {EISDIR, "Is a directory"},
        {ENXIO, "Not a regular file"},      {ELOOP, "Too many levels of symbolic links"},
        {EIO, "Input/output error"},        {ENAMETOOLONG, "File name too long"},
        {ENOMEM, "Cannot allocate memory"}, {ENOSPC, "No space left on device"},
        {EBADF, "Bad file descriptor"},     {0, "Unknown error"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(reasonText(error), text) << error;
    }
}
#endif

} // namespace
} // namespace twinlook
