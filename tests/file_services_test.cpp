/*
 * Exercises the directory and file access layer on real files built by TestDir, with separate
 * expectations where Windows and other systems differ. A path is opened as a Directory first; that
 * handle is then listed, asked about single names with probe, or passed to an InputFile, which
 * reads at offsets counted from the start of the file. Failures travel as error numbers kept by
 * the handle or the file, and reasonText or directoryProblem turns them into words. Path
 * resolution and line splitting are tested from tables of inputs and results.
 */
#include "core/files/file_services.h"
#include "reference_compare.h"
#include "system_words.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace twinlook {
namespace {

using testing::isADirectoryWords;
using testing::noSuchFileWords;
using testing::notADirectoryWords;
using testing::sorted;
using testing::TestDir;
#ifdef _WIN32
using testing::HeldFile;
using testing::sharingViolationWords;
using testing::windowsWords;
#endif
using namespace std::string_literals;

TEST(ListDirectory, OnlyOrdinaryFilesMatchingThePattern) {
    TestDir dir;
    dir.createFile("a.dat", "");
    dir.createFile("B.DAT", "");
    dir.createFile("c.txt", "");
    dir.createHiddenFile("hidden.dat");
    dir.createDir("temp");
    dir.createDir("sub.dat");
#ifdef _WIN32
    // There a dot starts an ordinary name; the attributes say what is hidden.
    dir.createFile(".dotted.dat", "");
    dir.createHiddenFile("system.dat", true);
    const std::vector<std::string> dats{".dotted.dat", "B.DAT", "a.dat"};
    const std::vector<std::string> all{".dotted.dat", "B.DAT", "a.dat", "c.txt"};
#else
    const std::vector<std::string> dats{"B.DAT", "a.dat"};
    const std::vector<std::string> all{"B.DAT", "a.dat", "c.txt"};
#endif
    const Directory handle(dir.dir());
    ASSERT_TRUE(handle.isOpen());

    // The same handle is listed twice in this test, so a listing has to start from the first entry
    // again and must not use the handle up.
    const Listing dat = listDirectory(handle, "*.dat", 500);
    EXPECT_EQ(sorted(dat.names), dats);
    EXPECT_EQ(dat.leftOut, 0u);
    EXPECT_EQ(dat.error, 0);
    EXPECT_EQ(sorted(listDirectory(handle, "*.*", 500).names), all);
}

TEST(ListDirectory, FollowsLinksAndLeavesOutFifos) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    TestDir dir;
    dir.createFile("a.dat", "");
    dir.createFile("c.txt", "");
    dir.createFifo("pipe.dat");
    // The pattern is held against the link's own name and the kind against its target: link.dat is
    // listed although it leads to c.txt, which *.dat would not select.
    dir.createSymlink(dir.path("c.txt"), "link.dat");
    dir.createSymlink(dir.path("nowhere"), "dangling.dat");
    const Listing dat = listDirectory(Directory(dir.dir()), "*.dat", 500);
    EXPECT_EQ(sorted(dat.names), (std::vector<std::string>{"a.dat", "link.dat"}));
    EXPECT_EQ(dat.error, 0);
}

TEST(ListDirectory, NamesOutsideTheAnsiCodePage) {
    // Greek, Japanese and an emoji (a surrogate pair in UTF-16) in one listing.
    TestDir dir;
    const std::vector<std::string> names{"\xce\xa9mega.dat", "\xe6\x97\xa5\xe6\x9c\xac.dat",
                                         "\xf0\x9f\x93\x84.dat"};
    for (const std::string& name : names) {
        dir.createFile(name, "x\r\n");
    }
    const Directory handle(dir.dir());
    EXPECT_EQ(sorted(listDirectory(handle, "*.dat", 500).names), sorted(names));
    for (const std::string& name : names) {
        EXPECT_EQ(handle.probe(name), Probe::Regular) << name;
        EXPECT_TRUE(InputFile(handle, name).isOpen()) << name;
    }
}

TEST(ListDirectory, CountsWhatTheLimitLeavesOut) {
    TestDir dir;
    for (int i = 0; i < 7; ++i) {
        dir.createFile(std::to_string(i) + ".dat", "");
    }
    dir.createFile("other.txt", "");
    dir.createHiddenFile("hidden.dat");
    const Directory handle(dir.dir());
    // Seven names match and three may be returned, so 7 - 3 = 4 are counted as left out. Which
    // three come back is not checked, as a directory has no fixed order.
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
        // Listing a handle that did not open is allowed: it gives no names and passes on the
        // handle's own error, so a caller can check the listing alone.
        const Listing listing = listDirectory(handle, "*.*", 500);
        EXPECT_TRUE(listing.names.empty()) << path;
        EXPECT_EQ(listing.error, handle.error()) << path;
    }
}

// The name is borrowed, not copied, so a string it points into has to outlive the case.
struct ProbeCase {
    const char* name;
    Probe probe;
};

void expectProbes(const Directory& handle, const std::vector<ProbeCase>& cases) {
    for (const ProbeCase& c : cases) {
        EXPECT_EQ(handle.probe(c.name), c.probe) << '"' << c.name << '"';
    }
}

TEST(DirectoryProbe, ExactNameNoHiddenRule) {
    TestDir dir;
    dir.createFile("a.dat", "x");
    const std::string hidden = dir.createHiddenFile("hidden");
    dir.createDir("adir");
    const Directory handle(dir.dir());
    // A probe answers whether a regular file stands under exactly this name. The hidden file
    // counts although a listing leaves it out, while a directory, the empty name, the dot names
    // and a path leading through a file are Missing and not Unreadable.
    expectProbes(handle, {{"a.dat", Probe::Regular},
                          {hidden.c_str(), Probe::Regular},
                          {"adir", Probe::Missing},
                          {"missing", Probe::Missing},
                          {"", Probe::Missing},
                          {".", Probe::Missing},
                          {"..", Probe::Missing},
                          {"a.dat/x", Probe::Missing}});
    EXPECT_EQ(Directory(dir.dir("missing")).probe("a.dat"), Probe::Missing);
#ifdef _WIN32
    // Windows compares names ignoring case; device names are never files.
    dir.createHiddenFile("system.dat", true);
    // system.dat was created after the handle was opened and is still found: a probe looks at the
    // directory as it is now. A device name stays one with an extension added, as in nul.dat.
    expectProbes(handle, {{"A.DAT", Probe::Regular},
                          {"system.dat", Probe::Regular},
                          {"NUL", Probe::Missing},
                          {"nul.dat", Probe::Missing},
                          {"CON", Probe::Missing},
                          {"COM1.txt", Probe::Missing},
                          {"a.dat\\x", Probe::Missing}});
#else
    expectProbes(handle, {{"A.DAT", Probe::Missing}});
#endif
}

TEST(DirectoryProbe, LinksFollowedFifosMissing) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    TestDir dir;
    dir.createFile("a.dat", "x");
    dir.createFifo("fifo");
    dir.createSymlink(dir.path("a.dat"), "link");
    dir.createSymlink(dir.path("nowhere"), "dangling");
    dir.createSymlink("loop", "loop"); // it names itself: looked at, never found out
    expectProbes(Directory(dir.dir()), {{"link", Probe::Regular},
                                        {"fifo", Probe::Missing},
                                        {"dangling", Probe::Missing},
                                        {"loop", Probe::Unreadable}});
}

TEST(Directory, OpensPathsLongerThanTheLimit) {
    TestDir dir;
    // Well past the limit, so that the system would refuse the path if it were handed over in one
    // piece.
    const std::string deep = dir.createDeepDir(testing::kPathLimit + 300);
    testing::createFileIn(deep, "a.dat", "deep\r\n");
    const Directory handle(deep);
    ASSERT_TRUE(handle.isOpen()) << handle.error();
    EXPECT_EQ(handle.probe("a.dat"), Probe::Regular);
    EXPECT_EQ(listDirectory(handle, "*.*", 500).names, (std::vector<std::string>{"a.dat"}));
    InputFile file(handle, "a.dat");
    char buf[8];
    EXPECT_EQ(file.readFullAt(0, buf, sizeof buf), 6);
#ifdef _WIN32
    // There a whole path this long opens too, in its \\?\ form.
    EXPECT_TRUE(InputFile(deep + kSeparator + "a.dat").isOpen());
#endif
    const std::string missing = deep + kSeparator + "missing";
    EXPECT_FALSE(Directory(missing).isOpen());
    EXPECT_EQ(Directory(missing).error(), ENOENT);
    // The dot is dropped, the two dots step up to the parent, and the 200 letters d lead down
    // again into the last directory of deep, so the detour has to vanish from the result.
    const std::string again = deep + kSeparator + "." + kSeparator + ".." + kSeparator;
    EXPECT_EQ(resolveDirectory(again + std::string(200, 'd')).path, deep);
}

#ifdef _WIN32
TEST(ResolveDirectory, AsWindowsResolvesIt) {
    // Windows takes ".." off the text first, so a missing directory before it
    // does not matter; '/' is a separator; a drive root keeps its backslash.
    TestDir dir;
    dir.createDir("real/sub");
    dir.createFile("file", "");
    const std::string root = dir.path();
    const std::string drive = root.substr(0, 3);
    struct Case {
        std::string path;
        std::string found; // empty when the error is expected
        int error;
    };
    // The row that goes through missing and back succeeds here, whereas the file system test below
    // expects ENOENT for the same shape. Above a drive root there is nothing, so its parent is the
    // root again.
    const Case cases[] = {
        {root, root, 0},
        {root + "\\", root, 0},
        {root + "\\\\real\\.\\sub\\", root + "\\real\\sub", 0},
        {root + "/real/sub/../../real", root + "\\real", 0},
        {root + "\\missing\\..", root, 0},
        {drive, drive, 0},
        {drive + "..", drive, 0},
        {root + "\\missing", "", ENOENT},
        {root + "\\file", "", ENOTDIR},
        {"", "", ENOENT},
    };
    for (const Case& c : cases) {
        const FoundPath found = resolveDirectory(c.path);
        EXPECT_EQ(found.error, c.error) << c.path;
        EXPECT_TRUE(sameNames(found.path, c.found)) << c.path << " gives " << found.path;
    }
}
#endif

TEST(ResolveDirectory, AsTheFileSystemResolvesIt) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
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
    // Two dots after a link lead to the parent of its target, not of the link: abs/.. is
    // real/sub/.. and so real, where cutting the text would give the root directory of the test.
    // In the same way chain/../sub goes to real/sub, up to real and down to real/sub. A missing
    // directory or a file before the dots is an error, as there is no way through it.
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

#ifndef _WIN32
TEST(ResolveDirectory, FollowsAsManyLinksOnAPathAsTheSystemDoes) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    // link1 -> real, link2 -> link1, ...: linkN takes N links to resolve.
    TestDir dir;
    dir.createDir("real");
    dir.createSymlink("real", "link1");
    for (int n = 2; n <= 41; ++n) {
        dir.createSymlink("link" + std::to_string(n - 1), "link" + std::to_string(n));
    }
    const std::string real = dir.path("real");
    for (const int n : {39, 40, 41}) {
        const std::string path = dir.path("link" + std::to_string(n));
        // The system's own open is the measure. errno is read at once, because a later call such
        // as close may overwrite it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        const int systemError = fd < 0 ? errno : 0;
        if (fd >= 0) {
            ::close(fd);
        }
        const FoundPath found = resolveDirectory(path);
        EXPECT_EQ(found.error, systemError) << n << " links";
        EXPECT_EQ(found.path, systemError == 0 ? real : "") << n << " links";
        // This checks the system and not resolveDirectory: where the limit is another, or where
        // the way to the test directory itself holds links that count too, this line fails and
        // shows why.
        EXPECT_EQ(systemError, n <= 40 ? 0 : ELOOP) << n << " links, by the system";
    }
}
#endif

TEST(InputFile, OpensRelativeToTheHandleAndReadsAtOffsets) {
    TestDir dir;
    dir.createFile("sub/a.dat", "0123456789");
    dir.createDir("sub/adir");
    const Directory handle(dir.dir("sub"));
    InputFile file(handle, "a.dat");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10u);

    char buf[16] = {};
    EXPECT_EQ(file.readFullAt(4, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "456");
    // Sixteen bytes are wanted and two remain after offset 8, so the count is 2. At offset 10, the
    // end, it is 0: running out of file is no error.
    EXPECT_EQ(file.readFullAt(8, buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(file.readFullAt(10, buf, sizeof buf), 0);
    EXPECT_EQ(file.readFullAt(0, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");

    std::vector<std::string> refused{"missing", ".", "", "adir"};
#ifdef _WIN32
    refused.insert(refused.end(), {"NUL", "nul.dat", "CON", "CONOUT$", "LPT1", "AUX.txt"});
#else
    // An ordinary open of a FIFO for reading waits for a writer. None comes here, so the open has
    // to refuse the FIFO without waiting, or the test would hang.
    dir.createFifo("sub/fifo");
    refused.push_back("fifo");
#endif
    for (const std::string& name : refused) {
        const InputFile other(handle, name);
        EXPECT_FALSE(other.isOpen()) << name;
        EXPECT_NE(other.error(), 0) << name;
        char c = 0;
        // A file that did not open answers -1, which sets it apart from the 0 of an end of file.
        EXPECT_EQ(other.readFullAt(0, &c, 1), -1) << name;
    }
}

// Why a file or directory could not be used, as the system says it, in words.
struct ReasonCase {
    const char* name;
    std::function<std::string(const TestDir&)> failure; // the reason the failure gives
    std::string reason;
};

std::string openReason(const TestDir& dir, const std::string& name) {
    return reasonText(InputFile(Directory(dir.dir()), name).error());
}

#ifndef _WIN32
std::string probeReason(const TestDir& dir, const std::string& name) {
    int error = 0;
    const Probe probe = Directory(dir.dir()).probe(name, error);
    return probe == Probe::Unreadable ? reasonText(error) : "a probe that did not fail";
}
#endif

TEST(Reasons, EachFailureSaysWhy) {
    // The table is built before the directory exists, so a row holds a function and not a finished
    // text; the functions run in the loop below, once the files are in place.
    std::vector<ReasonCase> cases{
        {"missingFile", [](const TestDir& d) { return openReason(d, "missing.dat"); },
         noSuchFileWords()},
        {"directoryAsFile", [](const TestDir& d) { return openReason(d, "adir"); },
         isADirectoryWords()},
        {"missingDirectory",
         [](const TestDir& d) { return directoryProblem(d.dir("missing")).value_or("none"); },
         noSuchFileWords()},
        {"fileAsDirectory",
         [](const TestDir& d) { return directoryProblem(d.path("a.dat")).value_or("none"); },
         notADirectoryWords()},
        {"directory", [](const TestDir& d) { return directoryProblem(d.dir()).value_or("none"); },
         "none"},
#ifdef _WIN32
        {"deviceName", [](const TestDir& d) { return openReason(d, "NUL.dat"); },
         "Not a regular file"},
        // Held open by another program with no sharing: Windows' own words,
        // not those of a permission.
        {"heldOpen",
         [](const TestDir& d) {
             // The hold has to last while the file is being opened. It does: the text to return is
             // made before held is destroyed.
             const HeldFile held(d.path("held.dat"));
             return openReason(d, "held.dat");
         },
         sharingViolationWords()},
#else
        {"fifo", [](const TestDir& d) { return openReason(d, "fifo"); }, "Not a regular file"},
        {"fifoAsDirectory",
         [](const TestDir& d) { return directoryProblem(d.path("fifo")).value_or("none"); },
         "Not a directory"},
        {"loopProbed", [](const TestDir& d) { return probeReason(d, "loop"); },
         "Too many levels of symbolic links"},
        // A regular file that even root may not read.
        {"writeOnly", [](const TestDir& d) { return openReason(d, "drop_caches"); },
         "Permission denied"},
        // A regular file whose first read fails: memory at address 0 is not mapped.
        {"readFails",
         [](const TestDir& d) {
             InputFile file(Directory(d.dir()), "mem");
             char c = 0;
             // The open has to succeed and the read to fail, which shows that error() carries a
             // read's reason as well. If either goes otherwise, the returned text matches no
             // reason and the case fails.
             const bool failed = file.isOpen() && file.readFullAt(0, &c, 1) < 0;
             return failed ? reasonText(file.error()) : std::string("read");
         },
         "Input/output error"},
#endif
    };
    TestDir dir;
    dir.createFile("a.dat", "x");
    dir.createDir("adir");
#ifdef _WIN32
    dir.createFile("held.dat", "x");
#else
    dir.createFifo("fifo");
    dir.createSymlink("loop", "loop");
    dir.createSymlink("/proc/sys/vm/drop_caches", "drop_caches");
    dir.createSymlink("/proc/self/mem", "mem");
#endif
    for (const ReasonCase& c : cases) {
        EXPECT_EQ(c.failure(dir), c.reason) << c.name;
    }
    // A file that opened and read well has no reason to give.
    InputFile fine(Directory(dir.dir()), "a.dat");
    char buf[4];
    EXPECT_EQ(fine.readFullAt(0, buf, sizeof buf), 1);
    EXPECT_EQ(fine.error(), 0);
}

#ifdef _WIN32
// Windows' own message for each error, also for those the C runtime or the
// program itself would otherwise name; only "Not a regular file" is ours.
TEST(Reasons, WindowsOwnWords) {
    const std::pair<int, DWORD> mapped[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_DIRECTORY},
        {EACCES, ERROR_ACCESS_DENIED},  {ENOSPC, ERROR_DISK_FULL},
        {EIO, ERROR_IO_DEVICE},         {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EPIPE, ERROR_NO_DATA},         {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto& [error, code] : mapped) {
        const std::string words = windowsWords(code);
        ASSERT_FALSE(words.empty()) << code;
        EXPECT_EQ(reasonText(error), words) << error;
        EXPECT_NE(words.back(), '.') << words;
    }
    EXPECT_EQ(reasonText(ENXIO), "Not a regular file");
    EXPECT_EQ(reasonText(0), "Unknown error");
    // A lock and a denied permission are two reasons, in two texts.
    EXPECT_NE(sharingViolationWords(), reasonText(EACCES));
}

// A held file is there, as the probe finds it, and cannot be opened.
TEST(Reasons, AHeldFileIsThereButInUse) {
    TestDir dir;
    dir.createFile("held.dat", "x");
    // held is declared after dir and so destroyed before it, which frees the file before the
    // directory goes.
    const HeldFile held(dir.path("held.dat"));
    const InputFile opened(Directory(dir.dir()), "held.dat");
    ASSERT_FALSE(opened.isOpen());
    EXPECT_EQ(reasonText(opened.error()), sharingViolationWords());
    // The existence probe does not open the file: a held file is there.
    EXPECT_EQ(Directory(dir.dir()).probe("held.dat"), Probe::Regular);
}
#endif

// The 17 bytes hold a zero byte, so the literal needs its s suffix to keep the full length. It is
// split after the second \x1a because the first letter of the next word would otherwise be taken
// as one more hex digit.
TEST(InputFile, ReadsEveryByteAsData) {
    // CR LF stays two bytes and Ctrl-Z ends nothing: no text mode anywhere.
    const std::string data = "a\r\nb\x1a\r\n\x1a"
                             "after\n\r\x00z"s;
    TestDir dir;
    dir.createFile("raw.dat", data);
    // The handle is a temporary that is gone after this line, and the reads still work: an open
    // file no longer needs its directory handle.
    InputFile file(Directory(dir.dir()), "raw.dat");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), data.size());
    std::string got(64, '\0');
    // The buffer of 64 leaves room for bytes that should not be there. A failed read, -1, would
    // turn into a huge size and make resize throw, so it cannot pass unseen.
    got.resize(static_cast<std::size_t>(file.readFullAt(0, got.data(), got.size())));
    EXPECT_EQ(got, data);
    InputFile byPath(dir.path("raw.dat"));
    std::string again(64, '\0');
    again.resize(static_cast<std::size_t>(byPath.readFullAt(0, again.data(), again.size())));
    EXPECT_EQ(again, data);
}

TEST(InputFile, NeverBlocksOtherPrograms) {
    // While a comparison reads a file, others may still write, rename and
    // delete it.
    TestDir dir;
    dir.createFile("a.dat", "12345");
    const Directory handle(dir.dir());
    InputFile file(handle, "a.dat");
    ASSERT_TRUE(file.isOpen());
    {
        std::ofstream writer(pathFromBytes(dir.path("a.dat")), std::ios::binary | std::ios::app);
        writer << "678";
        EXPECT_TRUE(writer.flush().good());
    }
    std::error_code ec;
    // With an error code given, a refusal is reported by the test and not thrown. On Windows,
    // renaming and deleting work here only if the reader opened the file with sharing for
    // deletion.
    std::filesystem::rename(pathFromBytes(dir.path("a.dat")), pathFromBytes(dir.path("b.dat")), ec);
    EXPECT_FALSE(ec) << ec.message();
    std::filesystem::remove(pathFromBytes(dir.path("b.dat")), ec);
    EXPECT_FALSE(ec) << ec.message();
    char buf[16];
    // Five bytes at the start and three appended make 8: the open file still reads its content
    // after the name is gone, and the read is not cut at the size the file had when it was opened.
    EXPECT_EQ(file.readFullAt(0, buf, sizeof buf), 8);
}

TEST(TextInput, LineRules) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> lines;
    };
    // CR LF and a lone CR end a line, while a lone LF is text. A line end closes a line and opens
    // none, so two ended lines give a and b without an empty third. A second line end right after
    // the first does give an empty line, and an empty file gives no line.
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
