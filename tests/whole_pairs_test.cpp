// Small pairs opened and read whole (openWholePair, io_uring on Linux) against
// the common way of opening files: the same bytes, the same verdicts, and the
// same reasons for what cannot be read; and a tree's run that takes them gives
// what it gives with them switched off, at every thread count.
#include "core/compare_state.h"
#include "core/files/file_services.h"
#include "core/run_comparison.h"
#include "core/scan/compare_pair.h"
#include "core/scan/worker_pool.h"
#include "core/tree_run.h"
#include "test_dir.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace twinlook {
namespace {

using testing::TestDir;

// Switches whole pairs off for its lifetime.
class WholePairsOff {
public:
    WholePairsOff() { setWholePairsEnabled(false); }
    ~WholePairsOff() { setWholePairsEnabled(true); }
    WholePairsOff(const WholePairsOff&) = delete;
    WholePairsOff& operator=(const WholePairsOff&) = delete;
};

class ReadFaultSet {
public:
    explicit ReadFaultSet(ReadFault fault) { setReadFault(fault); }
    ~ReadFaultSet() { setReadFault(nullptr); }
    ReadFaultSet(const ReadFaultSet&) = delete;
    ReadFaultSet& operator=(const ReadFaultSet&) = delete;
};

// Whether this system reads pairs whole at all (Linux with io_uring allowed).
bool wholePairsHere() {
    TestDir dir;
    dir.createFile("p.dat", "1\r\n");
    dir.createFile("temp/p.dat", "1\r\n");
    const Directory work(dir.dir());
    const Directory target(dir.dir("temp"));
    return openWholePair(work, target, "p.dat").has_value();
}

std::string bytesOf(const InputFile& file) {
    std::string bytes(static_cast<std::size_t>(file.size()) + 16, '\0');
    const std::ptrdiff_t n = file.readFullAt(0, bytes.data(), bytes.size());
    bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return bytes;
}

enum class Kind { File, Missing, Folder, Fifo };

struct Side {
    Kind kind = Kind::File;
    std::string bytes;
};

struct PairCase {
    const char* name;
    Side source;
    Side target;
    bool whole; // read whole where the system can
};

const std::string kMax(static_cast<std::size_t>(kWholeFileMax), 'm');

const PairCase kPairs[] = {
    {"same", {Kind::File, "a\r\nb\r\n"}, {Kind::File, "a\r\nb\r\n"}, true},
    {"differ", {Kind::File, "a\r\nb\r\n"}, {Kind::File, "a\r\nc\r\n"}, true},
    {"line ends", {Kind::File, "a\r\nb"}, {Kind::File, "a\rb\r"}, true},
    {"longer target", {Kind::File, "a\r\n"}, {Kind::File, "a\r\nb\r\n"}, true},
    {"both empty", {Kind::File, ""}, {Kind::File, ""}, true},
    {"empty source", {Kind::File, ""}, {Kind::File, "x\r\n"}, true},
    {"at the largest", {Kind::File, kMax}, {Kind::File, kMax + "\r"}, false},
    {"the largest", {Kind::File, kMax}, {Kind::File, kMax}, true},
    {"no target", {Kind::File, "a\r\n"}, {Kind::Missing, ""}, false},
    {"folder target", {Kind::File, "a\r\n"}, {Kind::Folder, ""}, false},
    {"folder source", {Kind::Folder, ""}, {Kind::File, "a\r\n"}, false},
    {"fifo target", {Kind::File, "a\r\n"}, {Kind::Fifo, ""}, false},
};

void make(const TestDir& dir, const std::string& path, const Side& side) {
    switch (side.kind) {
    case Kind::File:
        dir.createFile(path, side.bytes);
        break;
    case Kind::Missing:
        break;
    case Kind::Folder:
        dir.createFile(path + "/inside.dat", "x\r\n");
        break;
    case Kind::Fifo:
#ifndef _WIN32
        std::filesystem::create_directories(std::filesystem::path(dir.path(path)).parent_path());
        ASSERT_EQ(::mkfifo(dir.path(path).c_str(), 0644), 0);
#endif
        break;
    }
}

class WholePairTable : public ::testing::TestWithParam<PairCase> {};

// A pair read whole holds the bytes of its files and compares to the verdict
// of the files opened the common way; a pair that is not taken whole is left
// to the common way, whose opens give the reasons.
TEST_P(WholePairTable, ReadsWhatTheFilesHoldOrLeavesThePairAlone) {
    const PairCase& c = GetParam();
#ifdef _WIN32
    if (c.source.kind == Kind::Fifo || c.target.kind == Kind::Fifo) {
        GTEST_SKIP() << "no FIFOs on Windows";
    }
#endif
    const bool here = wholePairsHere();
    TestDir dir;
    make(dir, "x.dat", c.source);
    make(dir, "temp/x.dat", c.target);
    const Directory work(dir.dir());
    const Directory target(dir.dir("temp"));
    std::optional<WholePair> whole = openWholePair(work, target, "x.dat");
    EXPECT_EQ(whole.has_value(), c.whole && here) << c.name;
    if (whole) {
        EXPECT_TRUE(whole->first.isWhole());
        EXPECT_EQ(whole->first.size(), c.source.bytes.size());
        EXPECT_EQ(whole->second.size(), c.target.bytes.size());
        EXPECT_EQ(bytesOf(whole->first), c.source.bytes);
        EXPECT_EQ(bytesOf(whole->second), c.target.bytes);
        const char* view = nullptr;
        const std::ptrdiff_t n = whole->second.viewAt(1, c.target.bytes.size(), view);
        EXPECT_EQ(n, static_cast<std::ptrdiff_t>(
                         c.target.bytes.size() > 0 ? c.target.bytes.size() - 1 : 0));
        if (n > 0) {
            EXPECT_EQ(std::string(view, static_cast<std::size_t>(n)), c.target.bytes.substr(1));
        }
        InputFile source(work, "x.dat");
        InputFile namesake(target, "x.dat");
        ReadBuffers a, b;
        EXPECT_EQ(comparePair(whole->first, whole->second, a, 3),
                  comparePair(source, namesake, b, 3))
            << c.name;
    }
    const WholePairsOff off;
    EXPECT_FALSE(openWholePair(work, target, "x.dat").has_value()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, WholePairTable, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<PairCase>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.name)) {
                                 name += ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

#ifndef _WIN32
// A child of fork() shares the memory of its parent's ring: it reads its pairs
// the common way and leaves the ring as it was, which the parent goes on using.
TEST(WholePairs, AForkedChildLeavesItsParentsRingAlone) {
    if (!wholePairsHere()) {
        GTEST_SKIP() << "this system reads no pair whole";
    }
    TestDir dir;
    const std::vector<std::string> names = {"a.dat", "b.dat", "c.dat"};
    for (const std::string& name : names) {
        dir.createFile(name, name + " source\r\n");
        dir.createFile("temp/" + name, name + " target, longer\r\n");
    }
    const Directory work(dir.dir());
    const Directory target(dir.dir("temp"));
    ASSERT_TRUE(openWholePair(work, target, "a.dat")); // this thread's ring is made
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool whole = openWholePair(work, target, "b.dat").has_value();
        ::_exit(whole ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child used the ring";
    for (int round = 0; round < 3; ++round) {
        for (const std::string& name : names) {
            std::optional<WholePair> whole = openWholePair(work, target, name);
            ASSERT_TRUE(whole) << name;
            EXPECT_EQ(bytesOf(whole->first), name + " source\r\n");
            EXPECT_EQ(bytesOf(whole->second), name + " target, longer\r\n");
        }
    }
}
#endif

// Reads of the files of 777 bytes fail, wherever they are read.
int failFilesOf777(std::uint64_t fileSize, std::uint64_t, std::size_t) {
    return fileSize == 777 ? EIO : 0;
}

// A tree of every kind of pair, run with whole pairs and without, at several
// thread counts: the same findings and reasons, read errors (through the
// read-error seam) among them.
TEST(WholePairs, ATreesRunFindsTheSameWithAndWithout) {
    if (!wholePairsHere()) {
        GTEST_SKIP() << "this system reads no pair whole: only the common way runs";
    }
    TestDir dir;
    for (int d = 0; d < 12; ++d) {
        std::string folder = "d";
        folder += std::to_string(d);
        folder += '/';
        for (int f = 0; f < 30; ++f) {
            const std::string path = folder + "f" + std::to_string(f) + ".dat";
            std::string data;
            for (int line = 0; line <= (d * 7 + f) % 13; ++line) {
                data += std::to_string(d * 100 + f * 3 + line);
                data += f % 4 == 0 ? "\r" : "\r\n";
            }
            dir.createFile(path, data);
            switch ((d + f) % 9) {
            case 0:
                break; // no copy
            case 1:
                dir.createFile("temp/" + path, std::string(data).append("more\r\n"));
                break;
            case 2:
                dir.createFile("temp/" + path + "/inside.dat", data); // a folder of its name
                break;
            case 3: {
                std::string other = data;
                other[0] = 'x';
                dir.createFile("temp/" + path, other);
                break;
            }
            default:
                dir.createFile("temp/" + path, data);
                break;
            }
        }
    }
    dir.createFile("big/large.dat", std::string(static_cast<std::size_t>(kWholeFileMax) + 3, 'q'));
    dir.createFile("temp/big/large.dat",
                   std::string(static_cast<std::size_t>(kWholeFileMax) + 3, 'q'));
    dir.createFile("bad/source.dat", std::string(775, 's') + "\r\n");
    dir.createFile("temp/bad/source.dat", "s\r\n");
    dir.createFile("bad/target.dat", "t\r\n");
    dir.createFile("temp/bad/target.dat", std::string(775, 't') + "\r\n");
    const ReadFaultSet fault(&failFilesOf777);

    CompareState base;
    base.workDir = dir.dir();
    base.targetDir = dir.dir("temp");
    base.selection.recursive = true;
    RunRequest request;
    request.workDir = base.workDir;
    request.targetDir = base.targetDir;
    std::vector<Finding> expected;
    std::vector<std::string> names;
    {
        const WholePairsOff off;
        CompareState state = base;
        expected = listAndCompare(state, request, nullptr, 4).findings;
        names = state.fileNames;
    }
    ASSERT_EQ(names.size(), 12u * 30u + 3u);
    for (const unsigned jobs : {2u, 4u, 8u}) {
        CompareState state = base;
        const RunReports reports = listAndCompare(state, request, nullptr, jobs);
        ASSERT_EQ(state.fileNames, names) << jobs;
        ASSERT_EQ(reports.findings.size(), expected.size()) << jobs;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Finding& f = reports.findings[i];
            EXPECT_EQ(f, expected[i]) << jobs << " " << names[i];
            EXPECT_EQ(f.missing, expected[i].missing) << jobs << " " << names[i];
            EXPECT_EQ(f.reason, expected[i].reason) << jobs << " " << names[i];
        }
    }
    // What the seam and the kinds of entries gave, as the common way gives it.
    const auto at = [&](const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return expected[i];
            }
        }
        ADD_FAILURE() << "no " << name;
        return Finding{};
    };
    EXPECT_EQ(at("bad/source.dat").pair.verdict, PairVerdict::CannotReadSource);
    EXPECT_EQ(at("bad/source.dat").reason, reasonText(EIO));
    EXPECT_EQ(at("bad/target.dat").pair.verdict, PairVerdict::CannotReadTarget);
    EXPECT_EQ(at("bad/target.dat").reason, reasonText(EIO));
    EXPECT_EQ(at("big/large.dat").pair.verdict, PairVerdict::Same);
    EXPECT_TRUE(at("d0/f0.dat").missing);
    EXPECT_EQ(at("d0/f1.dat").pair.verdict, PairVerdict::LongTarget);
}

} // namespace
} // namespace twinlook
