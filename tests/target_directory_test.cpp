#include "selection/target_directory.h"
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

void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectoryRulesTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryRulesTest, PlainChainAndTarget) {
    const DirectoryCase& c = GetParam();
    EXPECT_EQ(plainDirectory(c.path), c.plain);
    EXPECT_EQ(directoryChain(c.plain), c.chain);
    EXPECT_EQ(targetDirectoryFor(c.plain), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DirectoryRulesTest,
    ::testing::Values(
        DirectoryCase{"Root", "/", "/", {"/"}, "/"},
        DirectoryCase{"DoubledRoot", "//", "/", {"/"}, "/"},
        DirectoryCase{
            "Nested", "/data/ref", "/data/ref", {"/", "/data", "/data/ref"}, "/data/ref/"},
        DirectoryCase{
            "WorkDirText", "/data//ref/", "/data/ref", {"/", "/data", "/data/ref"}, "/data/ref/"}),
    [](const ::testing::TestParamInfo<DirectoryCase>& row) { return row.param.name; });

TEST(TargetDirectoryTest, AnEndingSeparatorIsKept) {
    EXPECT_EQ(targetDirectoryFor("/data/ref/"), "/data/ref/");
}

TEST(SubdirectoriesTest, ListsVisibleDirectoriesInByteOrderOnly) {
    TestDir dir;
    dir.createDir("b");
    dir.createDir("A");
    dir.createDir(".hidden");
    dir.createDir("\xff-not-utf8");
    dir.createFile("c.dat", "x");
    dir.createSymlink(dir.path("b"), "link-to-b");
    dir.createSymlink(dir.path("c.dat"), "link-to-file");

    EXPECT_EQ(listSubdirectories(dir.path()),
              (std::vector<std::string>{"A", "b", "link-to-b", "\xff-not-utf8"}));
}

TEST(SubdirectoriesTest, AnUnreadableDirectoryListsNothing) {
    TestDir dir;
    EXPECT_EQ(listSubdirectories(dir.path("missing")), std::nullopt);
    dir.createFile("file", "x");
    EXPECT_EQ(listSubdirectories(dir.path("file")), std::nullopt);
}

} // namespace
} // namespace twinlook
