/*
 * Checks how directory texts are normalized, split into their chain of parents and given an ending
 * separator, and which subdirectories a listing returns. The text rules run over a table of
 * made-up paths and touch no disk; the table differs by platform because roots and separators do.
 * The listing tests build real entries in a TestDir and compare names and order exactly.
 */
#include "selection/target_directory.h"

#include "core/files/file_services.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace twinlook {
namespace {

using testing::TestDir;

struct DirectoryCase {
    const char* name;
    std::string path;
    std::string plain;
    std::vector<std::string> chain;
    std::string target;
};

// gtest finds this by argument-dependent lookup, so it must stay in DirectoryCase's namespace; a
// failing case is then printed by its name.
void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectoryRulesTest : public ::testing::TestWithParam<DirectoryCase> {};

// The chain and the target are worked out from the expected plain text, not from
// plainDirectory()'s result, so a mistake there does not spread to the other two checks.
TEST_P(DirectoryRulesTest, PlainChainAndTarget) {
    const DirectoryCase& c = GetParam();
    EXPECT_EQ(plainDirectory(c.path), c.plain);
    EXPECT_EQ(directoryChain(c.plain), c.chain);
    EXPECT_EQ(withSeparator(c.plain), c.target);
}

// "/data//ref/" loses the doubled and the ending separator and gives "/data/ref"; its chain runs
// from the root down to the folder itself. A root keeps its separator, so its target text gains no
// second one.
const DirectoryCase kDirectoryCases[] = {
#ifdef _WIN32
    {"DriveRoot", "X:\\", "X:\\", {"X:\\"}, "X:\\"},
    {"DoubledDriveRoot", "X:\\\\", "X:\\", {"X:\\"}, "X:\\"},
    {"Nested",
     "X:\\data\\ref",
     "X:\\data\\ref",
     {"X:\\", "X:\\data", "X:\\data\\ref"},
     "X:\\data\\ref\\"},
    {"WorkDirText",
     "X:\\data\\\\ref\\",
     "X:\\data\\ref",
     {"X:\\", "X:\\data", "X:\\data\\ref"},
     "X:\\data\\ref\\"},
    {"SlashesFromADialog",
     "X:/data/ref/",
     "X:\\data\\ref",
     {"X:\\", "X:\\data", "X:\\data\\ref"},
     "X:\\data\\ref\\"},
    {"ShareRoot",
     "\\\\server\\share\\",
     "\\\\server\\share\\",
     {"\\\\server\\share\\"},
     "\\\\server\\share\\"},
    {"InAShare",
     "\\\\server\\share\\\\data\\",
     "\\\\server\\share\\data",
     {"\\\\server\\share\\", "\\\\server\\share\\data"},
     "\\\\server\\share\\data\\"},
#else
    {"Root", "/", "/", {"/"}, "/"},
    {"DoubledRoot", "//", "/", {"/"}, "/"},
    {"Nested", "/data/ref", "/data/ref", {"/", "/data", "/data/ref"}, "/data/ref/"},
    {"WorkDirText", "/data//ref/", "/data/ref", {"/", "/data", "/data/ref"}, "/data/ref/"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Paths, DirectoryRulesTest, ::testing::ValuesIn(kDirectoryCases),
                         [](const ::testing::TestParamInfo<DirectoryCase>& row) {
                             return row.param.name;
                         });

TEST(TargetDirectoryTest, AnEndingSeparatorIsKept) {
    EXPECT_EQ(withSeparator("/data/ref/"), "/data/ref/");
}

TEST(SubdirectoriesTest, ListsVisibleDirectoriesInByteOrderOnly) {
    TestDir dir;
    dir.createDir("b");
    dir.createDir("A");
    dir.createDir(".hidden");
    dir.createFile("c.dat", "x");
#ifdef _WIN32
    // Not UTF-8, and links: fixtures Windows cannot give; a name outside the
    // ANSI code page in their place. What is hidden there is an attribute.
    dir.createDir("\xe6\x97\xa5\xe6\x9c\xac");
    dir.createDir("marked");
    ASSERT_TRUE(
        ::SetFileAttributesW(pathFromBytes(dir.path("marked")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    dir.createDir("system");
    ASSERT_TRUE(
        ::SetFileAttributesW(pathFromBytes(dir.path("system")).c_str(), FILE_ATTRIBUTE_SYSTEM));
    const std::vector<std::string> expected{".hidden", "A", "b", "\xe6\x97\xa5\xe6\x9c\xac"};
#else
    // Byte 0xff sorts last only when bytes are compared as unsigned; as a signed char it would
    // come first.
    dir.createDir("\xff-not-utf8");
    // A link counts by what it leads to: the one to a directory is listed, those to a file or to
    // nothing are not.
    dir.createSymlink(dir.path("b"), "link-to-b");
    dir.createSymlink(dir.path("c.dat"), "link-to-file");
    dir.createSymlink(dir.path("gone"), "dangling");
    const std::vector<std::string> expected{"A", "b", "link-to-b", "\xff-not-utf8"};
#endif

    EXPECT_EQ(listSubdirectories(dir.path()), expected);
}

// The failure is told by nullopt, not by an empty list, both for a missing path and for a file.
TEST(SubdirectoriesTest, AnUnreadableDirectoryListsNothing) {
    TestDir dir;
    EXPECT_EQ(listSubdirectories(dir.path("missing")), std::nullopt);
    dir.createFile("file", "x");
    EXPECT_EQ(listSubdirectories(dir.path("file")), std::nullopt);
}

} // namespace
} // namespace twinlook
