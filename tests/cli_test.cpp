#include "cli/cli.h"
#include "core/file_services.h"
#include "test_dir.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace twinlook {
namespace {

using testing::numberedLines;
using testing::TestDir;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun runIn(const FoundPath& currentDir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, currentDir, out, err);
    return {status, out.str(), err.str()};
}

std::string slurp(const std::string& path) {
    std::ifstream in(pathFromBytes(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef _WIN32
// One argument as the command line carries it to a program's wmain: quoted,
// with the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& arg) {
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(2 * backslashes, L'\\');
    return q + L"\"";
}

// The real twinlook-cli.exe, found beside this test program's build
// directory, started in currentDir with its output sent to the files given.
CliRun runBinary(const std::string& currentDir, const std::vector<std::string>& args,
                 const std::string& stdoutPath, const std::string& stderrPath) {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    const std::filesystem::path program =
        std::filesystem::path(self).parent_path() / TWINLOOK_CLI_RELATIVE_PATH;
    std::wstring line = quoted(program.wstring());
    for (const std::string& a : args) {
        line += L" " + quoted(pathFromBytes(a).wstring());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto create = [&inherit](const std::string& path) {
        return ::CreateFileW(pathFromBytes(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE out = create(stdoutPath), err = create(stderrPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    DWORD status = static_cast<DWORD>(-1);
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         pathFromBytes(currentDir).c_str(), &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
    return {static_cast<int>(status), slurp(stdoutPath), slurp(stderrPath)};
}
#else
// The real twinlook-cli started in currentDir with its standard output sent
// to stdoutPath (a file, or a device such as /dev/full).
CliRun runBinary(const std::string& currentDir, const std::vector<std::string>& args,
                 const std::string& stdoutPath, const std::string& stderrPath) {
    std::vector<std::string> argv{TWINLOOK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (std::string& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(currentDir.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            stdoutPath.rfind("/dev/", 0) == 0 ? std::string() : slurp(stdoutPath),
            slurp(stderrPath)};
}
#endif

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.createFile("a.dat", numberedLines(5));
        dir.createFile("b.dat", numberedLines(5));
        dir.createFile("c.dat", numberedLines(5));
        dir.createFile("temp/a.dat", numberedLines(5));
        dir.createFile("temp/c.dat", "line1\r\nline2 changed\r\nline3\r\n");
        dir.createFile("ref/a.dat", numberedLines(5));
        dir.createFile("ref/b.dat", numberedLines(5));
        dir.createFile("ref/c.dat", numberedLines(5));
    }
    TestDir dir;
};

TEST_F(CliTest, PrintsTheThreeReportsOfTheStartupSelection) {
    const CliRun r = runIn(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Working Directory: " + dir.dir() + "\n" +
                         "Target Directory: " + dir.dir("temp") + "\n" +
                         "Different Files and Lines: 1 Files\n"
                         "1, c.dat: 2\n"
                         "Same Files and Lines: 1 Files\n"
                         "1, a.dat: 5\n"
                         "Not Exist Files in Target Dir.: 1 Files\n"
                         "1, b.dat\n");
}

TEST_F(CliTest, NamedFilesAndTargetDirectory) {
    const CliRun r = runIn(std::string("/"),
                           {"--target", dir.path("ref"), dir.path("c.dat"), dir.path("a.dat")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("Target Directory: " + dir.dir("ref") + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("Same Files and Lines: 2 Files\n\n\n\n       All Files are SAME !!!\n"),
              std::string::npos)
        << r.out;

    // Relative names resolve against the current directory and are shown
    // absolute; a trailing separator on the target is not doubled.
    const CliRun rel = runIn(dir.path(), {"--target", "ref/", "b.dat"});
    EXPECT_EQ(rel.status, 0) << rel.err;
    EXPECT_NE(rel.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos);
    EXPECT_NE(rel.out.find("Target Directory: " + dir.dir("ref") + "\n"), std::string::npos);
}

TEST_F(CliTest, FilesInOneDirectoryAsThePlatformComparesNames) {
    std::string upper = dir.path();
    for (char& c : upper) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    ASSERT_NE(upper, dir.path());
    const CliRun r = runIn(dir.path(), {dir.path("a.dat"), upper + kSeparator + "c.dat"});
#ifdef _WIN32
    // Windows ignores case in names: one directory, written two ways.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1, c.dat: 2\n"), std::string::npos) << r.out;
#else
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
#endif
}

TEST_F(CliTest, BadArgumentsAndEmptySelectionExitWithTwo) {
    TestDir empty;
    const CliRun none = runIn(empty.path(), {});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "You did not select any file !!!\n");
    EXPECT_EQ(none.out, "");

    const CliRun split = runIn(dir.path(), {dir.path("a.dat"), dir.path("ref/b.dat")});
    EXPECT_EQ(split.status, 2);
    EXPECT_NE(split.err.find("one directory"), std::string::npos);

    EXPECT_EQ(runIn(dir.path(), {"--target"}).status, 2);
    EXPECT_EQ(runIn(dir.path(), {"--bogus"}).status, 2);
}

TEST_F(CliTest, JobsSetsTheThreadsButNotTheReport) {
    const CliRun oneThread = runIn(dir.path(), {"--jobs", "1"});
    EXPECT_EQ(oneThread.status, 1);
    EXPECT_EQ(oneThread.out, runIn(dir.path(), {}).out);
    for (const char* jobs : {"2", "16", "1024"}) {
        const CliRun r = runIn(dir.path(), {"--jobs", jobs, dir.path("c.dat"), dir.path("a.dat")});
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, runIn(dir.path(), {dir.path("c.dat"), dir.path("a.dat")}).out) << jobs;
    }
    for (const char* bad : {"0", "-1", "1025", "2x", "", "99999"}) {
        const CliRun r = runIn(dir.path(), {"--jobs", bad});
        EXPECT_EQ(r.status, 2) << "--jobs '" << bad << "'";
        EXPECT_NE(r.err.find("--jobs"), std::string::npos) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
    EXPECT_EQ(runIn(dir.path(), {"--jobs"}).status, 2);
}

// One row of the exit-status contract: a tree, a command, what it must give.
struct StatusCase {
    const char* name;
    std::function<void(const TestDir&)> setUp;
    std::vector<std::string> args;
    int status;
    std::string err;      // standard error, exactly ("{dir}" stands for the tree's root)
    bool report;          // whether the report is printed
    bool binary = true;   // also run through the real binary (which is given a real directory)
    int cwdError = 0;     // the current directory cannot be found
    std::string cwd = ""; // below the tree's root, when not the root itself
};

// Rows show by name in test listings.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

void sameFiles(const TestDir& d) {
    d.createFile("a.dat", numberedLines(3));
    d.createFile("temp/a.dat", numberedLines(3));
}

std::string expand(std::string text, const TestDir& d) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, d.path());
    }
    for (std::size_t at; (at = text.find("{sep}")) != std::string::npos;) {
        text.replace(at, 5, 1, kSeparator);
    }
    return text;
}

const StatusCase kStatusCases[] = {
    {"allSame", sameFiles, {}, 0, "", true},
    {"differs",
     [](const TestDir& d) {
         sameFiles(d);
         d.createFile("b.dat", "x\r\n");
         d.createFile("temp/b.dat", "y\r\n");
     },
     {},
     1,
     "",
     true},
    {"longer",
     [](const TestDir& d) {
         d.createFile("a.dat", numberedLines(3));
         d.createFile("temp/a.dat", numberedLines(4));
     },
     {},
     1,
     "",
     true},
    {"noNamesake",
     [](const TestDir& d) {
         sameFiles(d);
         d.createFile("b.dat", "x");
     },
     {},
     1,
     "",
     true},
    {"badOption",
     sameFiles,
     {"--bogus"},
     2,
     "twinlook-cli: unknown option --bogus\nusage: twinlook-cli [--target DIR] [--jobs N] "
     "[FILE...]\n",
     false},
    {"targetWithoutDirectory",
     sameFiles,
     {"--target"},
     2,
     "twinlook-cli: --target needs a directory\nusage: twinlook-cli [--target DIR] [--jobs N] "
     "[FILE...]\n",
     false},
    {"emptySelection",
     [](const TestDir& d) { d.createDir("temp"); },
     {},
     2,
     "You did not select any file !!!\n",
     false},
    {"fileThatDoesNotExist",
     sameFiles,
     {"typo.dat"},
     2,
     "twinlook-cli: typo.dat: No such file or directory\n",
     false},
    {"fileInADirectoryThatDoesNotExist",
     sameFiles,
     {"nodir/a.dat"},
     2,
     "twinlook-cli: nodir/a.dat: No such file or directory\n",
     false},
    {"fileThatIsADirectory",
     sameFiles,
     {"temp/"},
     2,
     "twinlook-cli: temp/: Is a directory\n",
     false},
    {"emptyFileName", sameFiles, {""}, 2, "twinlook-cli: : No such file or directory\n", false},
    {"dotAndDotDot",
     sameFiles,
     {".", ".."},
     2,
     "twinlook-cli: .: Is a directory\ntwinlook-cli: ..: Is a directory\n",
     false},
#ifdef _WIN32
    {"fileThatIsADeviceName",
     sameFiles,
     {"a.dat", "NUL.dat"},
     2,
     "twinlook-cli: NUL.dat: not a regular file\n",
     false},
#else
    {"fileThatIsAFifo",
     [](const TestDir& d) {
         sameFiles(d);
         d.createFifo("pipe.dat");
     },
     {"a.dat", "pipe.dat"},
     2,
     "twinlook-cli: pipe.dat: not a regular file\n",
     false},
    {"namesakeThatCannotBeRead",
     [](const TestDir& d) {
         sameFiles(d);
         d.createFile("b.dat", "x");
         d.createSymlink("b.dat", "temp/b.dat"); // a loop: it names itself
     },
     {},
     2,
     "twinlook-cli: 1 file could not be read\n",
     true},
    {"sourceThatCannotBeRead",
     [](const TestDir& d) {
         sameFiles(d);
         d.createSymlink("/proc/sys/vm/drop_caches", "locked.dat"); // not even root reads it
         d.createFile("temp/locked.dat", "x");
     },
     {},
     2,
     "twinlook-cli: 1 file could not be read\n",
     true},
#endif
    {"filesLeftOutOfTheListing",
     [](const TestDir& d) {
         for (int i = 0; i < 503; ++i) {
             d.createFile(std::to_string(i) + ".dat", "same\r\n");
             d.createFile("temp/" + std::to_string(i) + ".dat", "same\r\n");
         }
     },
     {},
     2,
     "twinlook-cli: 3 files beyond the first 500 were left out\n",
     true},
    {"workingDirectoryThatIsNotADirectory",
     sameFiles,
     {},
     2,
     "twinlook-cli: cannot list the working directory {dir}{sep}a.dat{sep}: Not a directory\n",
     false,
     false,
     0,
     "a.dat"},
    {"currentDirectoryNotFound",
     sameFiles,
     {},
     2,
     "twinlook-cli: cannot find the current directory: No such file or directory\n",
     false,
     false,
     ENOENT},
    {"currentDirectoryNotFoundForRelativeNames",
     sameFiles,
     {"--target", "t", "a.dat", "b.dat"},
     2,
     "twinlook-cli: cannot find the current directory: No such file or directory\n",
     false,
     false,
     ENOENT},
    {"currentDirectoryNotFoundButNotNeeded",
     sameFiles,
     {"{dir}/a.dat"},
     0,
     "",
     true,
     false,
     ENOENT},
};

class CliStatusTest : public ::testing::TestWithParam<StatusCase> {
protected:
    void SetUp() override { GetParam().setUp(dir); }
    std::vector<std::string> args() const {
        std::vector<std::string> args;
        for (const std::string& a : GetParam().args) {
            args.push_back(expand(a, dir));
        }
        return args;
    }
    std::string cwd() const {
        return GetParam().cwd.empty() ? dir.path() : dir.path(GetParam().cwd);
    }
    void check(const CliRun& r) const {
        EXPECT_EQ(r.status, GetParam().status);
        EXPECT_EQ(r.err, expand(GetParam().err, dir));
        if (GetParam().report) {
            EXPECT_EQ(r.out.rfind("Working Directory: ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("Not Exist Files in Target Dir.: "), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
    TestDir dir;
};

TEST_P(CliStatusTest, ThroughRunCli) {
    const StatusCase& c = GetParam();
    check(runIn(c.cwdError != 0 ? FoundPath{{}, c.cwdError} : FoundPath{cwd()}, args()));
}

// The rows whose current directory a started process can be given.
class CliBinaryStatusTest : public CliStatusTest {};

TEST_P(CliBinaryStatusTest, ThroughTheBinary) {
    TestDir io;
    check(runBinary(cwd(), args(), io.path("out"), io.path("err")));
}

std::vector<StatusCase> binaryCases() {
    std::vector<StatusCase> cases;
    std::copy_if(std::begin(kStatusCases), std::end(kStatusCases), std::back_inserter(cases),
                 [](const StatusCase& c) { return c.binary; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Contract, CliStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Contract, CliBinaryStatusTest, ::testing::ValuesIn(binaryCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CliWriteFailure, AFullDeviceOrAClosedOutputIsTrouble) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#else
    TestDir dir;
    sameFiles(dir);
    // Through runCli, onto the device itself.
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    std::ostringstream err;
    EXPECT_EQ(runCli({}, FoundPath{dir.path()}, full, err), 2);
    EXPECT_EQ(err.str(), "twinlook-cli: write error: No space left on device\n");

    // The binary, with its standard output on /dev/full: it would exit 0.
    TestDir io;
    const CliRun r = runBinary(dir.path(), {}, "/dev/full", io.path("err"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "twinlook-cli: write error: No space left on device\n");
#endif
}

TEST(CliWriteFailure, ClosedStandardOutputIsTrouble) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX shell to close the standard output";
#else
    TestDir dir;
    sameFiles(dir);
    TestDir io;
    const std::string cmd =
        "cd '" + dir.path() + "' && exec '" TWINLOOK_CLI_PATH "' >&- 2>'" + io.path("err") + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(slurp(io.path("err")), "twinlook-cli: write error: Bad file descriptor\n");
#endif
}

TEST(CliResolution, ARemovedCurrentDirectoryIsTroubleForTheBinary) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not remove a directory that is a current directory";
#else
    TestDir dir;
    dir.createDir("gone");
    TestDir io;
    const std::string cmd = "cd '" + dir.path("gone") + "' && rmdir ../gone && exec '" +
                            TWINLOOK_CLI_PATH + "' >'" + io.path("out") + "' 2>'" + io.path("err") +
                            "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(slurp(io.path("out")), "");
    EXPECT_EQ(slurp(io.path("err")),
              "twinlook-cli: cannot find the current directory: No such file or directory\n");
#endif
}

TEST(CliResolution, TheDirectoryOfAFileIsTheOneTheSystemOpensItIn) {
    TWINLOOK_SKIP_WITHOUT_FIFOS_AND_LINKS();
    TestDir dir;
    // link/.. is real, not the directory holding link.
    dir.createDir("real/sub");
    dir.createFile("real/x.dat", "real\r\n");
    dir.createFile("real/temp/x.dat", "real\r\n");
    dir.createFile("x.dat", "decoy\r\n");
    dir.createFile("temp/x.dat", "other\r\n");
    dir.createSymlink(dir.path("real/sub"), "link");
    for (const std::string& file : {std::string("link/../x.dat"), dir.path("link/../x.dat")}) {
        const CliRun r = runIn(dir.path(), {file});
        EXPECT_EQ(r.status, 0) << file << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
                  "Working Directory: " + dir.dir("real") +
                      "\nTarget Directory: " + dir.dir("real/temp") + "\n")
            << file;
    }
    // A target that does not exist is made absolute on its text.
    const CliRun missing = runIn(dir.path(), {"--target", "no/../where", "x.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("Target Directory: " + dir.path() + "/no/../where/\n"),
              std::string::npos)
        << missing.out;
    // One that does, through a link and "..", as the system resolves it.
    const CliRun linked = runIn(dir.path(), {"--target", "link/../temp", "x.dat"});
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.out.find("Target Directory: " + dir.dir("real/temp") + "\n"),
              std::string::npos)
        << linked.out;
}

TEST(CliResolution, AWorkingDirectoryDeeperThanThePathLimit) {
    TestDir dir;
    const std::string deep = dir.createDeepDir(testing::kPathLimit + 200);
    ASSERT_GT(deep.size(), testing::kPathLimit);
    testing::createFileIn(deep, "a.dat", numberedLines(4));
    testing::createFileIn(deep, "b.dat", numberedLines(4));
    testing::createFileIn(deep, "temp/a.dat", numberedLines(4));
    testing::createFileIn(deep, "temp/b.dat", numberedLines(3));
    const std::string expected = "Working Directory: " + deep + kSeparator + "\n" +
                                 "Target Directory: " + deep + kSeparator + "temp" + kSeparator +
                                 "\n" +
                                 "Different Files and Lines: 1 Files\n"
                                 "1, b.dat: 3: Long Source\n"
                                 "Same Files and Lines: 1 Files\n"
                                 "1, a.dat: 4\n"
                                 "Not Exist Files in Target Dir.: 0 Files\n";
    const CliRun listed = runIn(deep, {});
    EXPECT_EQ(listed.status, 1) << listed.err;
    EXPECT_EQ(listed.out, expected);
    const CliRun named = runIn(deep, {"a.dat", "b.dat"});
    EXPECT_EQ(named.status, 1) << named.err;
    EXPECT_EQ(named.out, expected);
}

TEST(CliResolution, ATargetWithoutSearchPermissionCannotBeRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permissions to take away";
#else
    TestDir dir;
    sameFiles(dir);
    dir.createFile("b.dat", "b\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.path("temp").c_str(), 0644), 0); // readable, not searchable
    const std::optional<int> failed = testing::runUnprivileged([&dir] {
        std::ostringstream out, err;
        const int status = runCli({}, FoundPath{dir.path()}, out, err);
        const std::string& o = out.str();
        const bool reported =
            o.find("Different Files and Lines: 2 Files\n") != std::string::npos &&
            o.find(", a.dat: Cannot Read Target\n") != std::string::npos &&
            o.find(", b.dat: Cannot Read Target\n") != std::string::npos &&
            o.find("Not Exist Files in Target Dir.: 0 Files\n") != std::string::npos;
        return (status == 2 ? 0 : 1) | (reported ? 0 : 2) |
               (err.str() == "twinlook-cli: 2 files could not be read\n" ? 0 : 4);
    });
    ::chmod(dir.path("temp").c_str(), 0755);
    if (!failed) {
        GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
    }
    EXPECT_EQ(*failed, 0) << "1: exit status, 2: report, 4: standard error";
#endif
}

TEST(CliNames, DotNamesAreComparedWhenNamed) {
    TestDir dir;
    dir.createFile(".hidden.dat", numberedLines(2));
    dir.createFile("temp/.hidden.dat", numberedLines(2));
    dir.createFile("a.dat", numberedLines(2));
    dir.createFile("temp/a.dat", numberedLines(2));
    const CliRun named = runIn(dir.path(), {".hidden.dat"});
    EXPECT_EQ(named.status, 0) << named.out;
    EXPECT_NE(named.out.find("Same Files and Lines: 1 Files\n"), std::string::npos);
    const CliRun listed = runIn(dir.path(), {});
    EXPECT_EQ(listed.status, 0);
#ifdef _WIN32
    // There a dot starts an ordinary name, which the listing keeps.
    EXPECT_NE(listed.out.find("Same Files and Lines: 2 Files\n"), std::string::npos) << listed.out;
#else
    // The startup listing still leaves it out.
    EXPECT_EQ(listed.out.find(".hidden"), std::string::npos);
#endif
}

TEST(CliNames, NamesOutsideTheAnsiCodePageThroughTheBinary) {
    // On Windows: the argument goes over as UTF-16, the report comes back as
    // UTF-8, with no CR put before its line ends.
    const std::string name = "\xe6\x97\xa5\xe6\x9c\xac-\xce\xa9.dat";
    TestDir dir;
    dir.createFile(name, numberedLines(2));
    dir.createFile("temp/" + name, numberedLines(2, "\r"));
    dir.createFile("other.dat", "x\r\n");
    TestDir io;
    const CliRun r = runBinary(dir.path(), {name, "other.dat"}, io.path("out"), io.path("err"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Working Directory: " + dir.dir() + "\n" +
                         "Target Directory: " + dir.dir("temp") + "\n" +
                         "Different Files and Lines: 0 Files\n"
                         "Same Files and Lines: 1 Files\n"
                         "1, " +
                         name +
                         ": 2\n"
                         "Not Exist Files in Target Dir.: 1 Files\n"
                         "1, other.dat\n");
}

TEST(CliNames, ControlBytesAndBackslashesAreEscaped) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain.dat", "plain.dat"},
        {"a\nb.dat", "a\\nb.dat"},
        {"a\rb", "a\\rb"},
        {"tab\t", "tab\\t"},
#ifdef _WIN32
        {"back\\slash", "back\\slash"}, // the separator: no name can hold it
#else
        {"back\\slash", "back\\\\slash"},
#endif
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"\xe9t\xe9 \x80\xff", "\xe9t\xe9 \x80\xff"}, // other bytes as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeName(c.name), c.shown) << c.shown;
    }
}

TEST(CliNames, ANameWithLineEndsStaysOneEntry) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold control characters";
#else
    TestDir dir;
    sameFiles(dir);
    dir.createFile("x\n2, forged.dat", "x\r\n");
    dir.createFile("temp/x\n2, forged.dat", "x\r\n");
    dir.createFile("y\r\n.dat", "y\r\n");
    const CliRun r = runIn(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    const std::string out = r.out;
    EXPECT_NE(out.find("\n1, y\\r\\n.dat\n"), std::string::npos) << out;
    EXPECT_NE(out.find(", x\\n2, forged.dat: 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n2, forged"), std::string::npos) << out;
#endif
}

} // namespace
} // namespace twinlook
