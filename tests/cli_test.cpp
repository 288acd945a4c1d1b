/*
 * Checks the command-line tool by its observable result: exit status, standard output and standard
 * error. A test builds a small tree in a TestDir, then runs the command either in this process
 * through runCli with string streams, or as the real binary with its output sent to files that are
 * read back. Both ways give a CliRun, so the rows of kStatusCases can go through one check() for
 * either. In the statuses expected here, 0 means the same, 1 a difference or a missing copy, and 2
 * trouble. The tests after the table cover what needs a special setup: drives, held files, failing
 * output, links, permissions and odd names.
 */
#include "cli/cli.h"
#include "core/files/file_services.h"
#include "system_words.h"
#include "test_dir.h"
#include "twinlook_info.h"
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

using testing::isADirectoryWords;
using testing::noSuchFileWords;
using testing::notADirectoryWords;
using testing::numberedLines;
using testing::permissionDeniedWords;
using testing::TestDir;

// The result of a run, the same for both ways of running so that their checks can be shared. From
// runBinary, a status of -1 stands for a process that gave no exit status of its own, which no
// test expects.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// The current directory goes in as a value and this process stays where it is, so a test can use
// any directory, or an error in place of one. The arguments do not include a program name.
CliRun runIn(const FoundPath& currentDir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, currentDir, out, err);
    return {status, out.str(), err.str()};
}

// Binary mode keeps line ends as they were written, so a CR that the program should not have put
// out shows up in a comparison. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(pathFromBytes(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef _WIN32
// One argument as the command line carries it to a program's wmain: quoted,
// with the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& arg) {
    // The quotes are put on even when nothing needs them, so an empty argument arrives as ""
    // instead of vanishing from the line.
    std::wstring q = L"\"";
    // Backslashes are held back as a count, because how many must be written depends on the
    // character that follows them.
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1: the pairs stand for the backslashes and the
        // last one escapes the quote. One backslash and a quote thus go out as three backslashes
        // and a quote. Before another character the n are written unchanged, so C:\a stays as it
        // is.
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
    // The call returns the number of characters it wrote, so the resize cuts off the padding that
    // would otherwise be part of the path.
    self.resize(::GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    const std::filesystem::path program =
        std::filesystem::path(self).parent_path() / TWINLOOK_CLI_RELATIVE_PATH;
    // The program's own path comes first on the line, where the started process looks for its
    // name; the arguments follow from the second place on. CreateProcessW may write into this
    // buffer, so it is a string of our own and not a literal.
    std::wstring line = quoted(program.wstring());
    for (const std::string& a : args) {
        line += L" " + quoted(pathFromBytes(a).wstring());
    }
    // The handles must be marked inheritable here, and CreateProcessW be told to pass handles on,
    // or the started program could not write to them.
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
    // Stays at -1 when the process cannot be started, so the caller's check of the status fails
    // instead of passing by chance.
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
    // The output is read only after the process has ended and the handles are closed, so it is
    // complete.
    return {static_cast<int>(status), slurp(stdoutPath), slurp(stderrPath)};
}
#else
// The real twinlook-cli started in currentDir with its standard output sent
// to stdoutPath (a file, or a device such as /dev/full).
CliRun runBinary(const std::string& currentDir, const std::vector<std::string>& args,
                 const std::string& stdoutPath, const std::string& stderrPath) {
    // The program's path takes place 0, as execv passes the whole array on as the new program's
    // argv.
    std::vector<std::string> argv{TWINLOOK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // These point into the strings of argv, which therefore must not be changed or go away before
    // execv. The null pointer put at the end is how execv finds where the array stops.
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (std::string& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    // The argument array is finished before the fork, so the child has only system calls left to
    // make until the new program replaces it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Both files are opened before the change of directory, so a relative output path would
        // count from the test's directory and not from currentDir.
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any step that fails ends the child with 127, the shell's status for a command that
        // cannot be run, which is apart from the tool's 0, 1 and 2. The child leaves by _exit, so
        // it does not flush buffers or run exit handlers copied from the test program.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(currentDir.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    // A device is not read back: /dev/full gives zero bytes without end, so slurp would not
    // return. A process ended by a signal has no exit status and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            stdoutPath.rfind("/dev/", 0) == 0 ? std::string() : slurp(stdoutPath),
            slurp(stderrPath)};
}
#endif

// A tree with one file of each outcome for the default target temp/: a.dat is the same there,
// b.dat is missing and c.dat differs. In ref/ the three are the same, so naming that target must
// change the result. Each test gets a fresh tree.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.createFile("a.dat", numberedLines(5));
        dir.createFile("b.dat", numberedLines(5));
        dir.createFile("c.dat", numberedLines(5));
        dir.createFile("temp/a.dat", numberedLines(5));
        // Differs from the source first at its second line, which is the 2 that the report shows
        // in "1, c.dat: 2".
        dir.createFile("temp/c.dat", "line1\r\nline2 changed\r\nline3\r\n");
        dir.createFile("ref/a.dat", numberedLines(5));
        dir.createFile("ref/b.dat", numberedLines(5));
        dir.createFile("ref/c.dat", numberedLines(5));
    }
    // dir.dir() gives a directory with the separator at its end, as the reports print it;
    // dir.path() gives it without, as arguments are written here.
    TestDir dir;
};

TEST_F(CliTest, PrintsTheThreeReportsOfTheStartupSelection) {
    // With no arguments the command picks the .dat files of the current directory and compares
    // them with temp/. The status is 1 because c.dat differs and b.dat has no copy.
    const CliRun r = runIn(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // The whole text is compared, which fixes the order of the three reports and the numbering
    // that starts again at 1 in each. For a same file the number is its count of lines, 5 here.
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
    // The current directory is far from the tree, so the working directory shown can only come
    // from the named files. b.dat is not named and must not be counted: two files, not three.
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
    // b.dat is missing from temp/ but is the same in ref/, so status 0 also shows that the
    // relative target was used.
    EXPECT_EQ(rel.status, 0) << rel.err;
    EXPECT_NE(rel.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos);
    EXPECT_NE(rel.out.find("Target Directory: " + dir.dir("ref") + "\n"), std::string::npos);
}

TEST_F(CliTest, FilesInOneDirectoryAsThePlatformComparesNames) {
    std::string upper = dir.path();
    // Only ASCII letters are changed; other bytes of the path, which could be part of a longer
    // UTF-8 sequence, stay as they are.
    for (char& c : upper) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // A path without a lower-case letter would come out unchanged, and the test would then compare
    // a directory with itself and prove nothing.
    ASSERT_NE(upper, dir.path());
    const CliRun r = runIn(dir.path(), {dir.path("a.dat"), upper + kSeparator + "c.dat"});
#ifdef _WIN32
    // Windows ignores case in names: one directory, written two ways.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1, c.dat: 2\n"), std::string::npos) << r.out;
#else
    // Where case counts, the second name lies in another directory, so the command stops before
    // any report.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
#endif
}

TEST_F(CliTest, BadArgumentsAndEmptySelectionExitWithTwo) {
    // An existing but empty directory, so that the missing selection is the only trouble.
    TestDir empty;
    const CliRun none = runIn(empty.path(), {});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "twinlook-cli: You did not select any file !!!\n");
    EXPECT_EQ(none.out, "");

    // Both files exist, so it is their being in two directories that is refused and not a missing
    // name.
    const CliRun split = runIn(dir.path(), {dir.path("a.dat"), dir.path("ref/b.dat")});
    EXPECT_EQ(split.status, 2);
    EXPECT_NE(split.err.find("one directory"), std::string::npos);

    EXPECT_EQ(runIn(dir.path(), {"--target"}).status, 2);
    EXPECT_EQ(runIn(dir.path(), {"--bogus"}).status, 2);
}

TEST_F(CliTest, JobsSetsTheThreadsButNotTheReport) {
    // One thread is the plainest run; its report must match the default run byte for byte, so the
    // order of entries cannot depend on which comparison ends first.
    const CliRun oneThread = runIn(dir.path(), {"--jobs", "1"});
    EXPECT_EQ(oneThread.status, 1);
    EXPECT_EQ(oneThread.out, runIn(dir.path(), {}).out);
    // With two files, these counts stand for as many threads as files, more than files, and the
    // highest number taken.
    for (const char* jobs : {"2", "16", "1024"}) {
        const CliRun r = runIn(dir.path(), {"--jobs", jobs, dir.path("c.dat"), dir.path("a.dat")});
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, runIn(dir.path(), {dir.path("c.dat"), dir.path("a.dat")}).out) << jobs;
    }
    // The values lie just outside the range at both ends (0 and 1025 around 1 to 1024), or are
    // negative, far too large, empty, or a number with a letter after it. That "2x" is refused
    // shows that the whole word must be a number.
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
    // Also the last part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands. The order of the fields matters: some rows are filled by
    // position, and those with field names must still follow the order of declaration.
    const char* name = "";
    // Called for every row without a check, and an empty std::function throws when called, so a
    // row must give one even for an almost empty tree.
    std::function<void(const TestDir&)> setUp = {};
    // Placeholders are expanded here too, so a row can name a file by its absolute path, as in
    // {dir}/a.dat.
    std::vector<std::string> args = {};
    // A row that leaves this out keeps -1 and fails, instead of passing as a 0 that nobody wrote
    // down.
    int status = -1;
    std::string err = ""; // standard error, exactly ("{dir}" stands for the tree's root)
    // When this is false and out is empty, standard output must be empty as well.
    bool report = false;  // whether the report is printed
    // False in the rows whose current directory is missing or not a directory, as a process cannot
    // be started there.
    bool binary = true;   // also run through the real binary (which is given a real directory)
    // An errno value such as ENOENT, handed to runCli in place of a path. At 0 the path from cwd
    // is used.
    int cwdError = 0;     // the current directory cannot be found
    std::string cwd = ""; // below the tree's root, when not the root itself
    std::string out = ""; // the first line of standard output, when it matters
};

// Rows show by name in test listings.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

// The smallest tree that gives status 0. Rows add one thing to it, so that a different status can
// be put down to that one thing.
void sameFiles(const TestDir& d) {
    d.createFile("a.dat", numberedLines(3));
    d.createFile("temp/a.dat", numberedLines(3));
}

// Names n.dat, for 0 <= n < count, each with the same copy in temp/.
void numberedSameFiles(const TestDir& d, int count) {
    for (int i = 0; i < count; ++i) {
        d.createFile(std::to_string(i) + ".dat", "same\r\n");
        d.createFile("temp/" + std::to_string(i) + ".dat", "same\r\n");
    }
}

// Fits numberedSameFiles with the same count: the names as arguments, in the order of their
// numbers.
std::vector<std::string> numberedNames(int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        names.push_back(std::to_string(i) + ".dat");
    }
    return names;
}

// a.dat differs from its copy in temp/ and is the same as the one in ref/;
// sub/ holds a pair of its own.
void targets(const TestDir& d) {
    // The default run here gives 1, and a run against ref/ or inside sub/ gives 0. A row that
    // expects 0 therefore proves that its --target or -C was obeyed and not just accepted.
    d.createFile("a.dat", numberedLines(3));
    d.createFile("temp/a.dat", numberedLines(2));
    d.createFile("ref/a.dat", numberedLines(3));
    d.createFile("sub/b.dat", numberedLines(2));
    d.createFile("sub/temp/b.dat", numberedLines(2));
}

// Ends the messages about wrong options, not those about files or directories. It starts with the
// line end of the message before it, so rows append it directly.
constexpr const char* kTry = "\nTry 'twinlook-cli --help' for more information.\n";

// The rows are built before any tree exists, so they hold placeholders that are filled in here,
// once the tree's root is known. On a POSIX system with the root /x, "{dir}{sep}temp{sep}" becomes
// "/x/temp/".
std::string expand(std::string text, const TestDir& d) {
    // Each round searches again from the start until the placeholder is gone, so a replacement
    // must not contain the placeholder itself, or the loop would not end.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, d.path());
    }
    for (std::size_t at; (at = text.find("{version}")) != std::string::npos;) {
        text.replace(at, 9, kVersion);
    }
    for (std::size_t at; (at = text.find("{sep}")) != std::string::npos;) {
        // Puts one separator character in place of the five characters of the placeholder.
        text.replace(at, 5, 1, kSeparator);
    }
    // The system's words for a failure.
    const std::pair<const char*, std::string> reasons[] = {
        {"{no such file}", noSuchFileWords()},
        {"{not a directory}", notADirectoryWords()},
        {"{is a directory}", isADirectoryWords()},
        {"{permission denied}", permissionDeniedWords()},
    };
    // The words differ between platforms, so rows name the failure and the platform's own text is
    // put in here.
    for (const auto& [placeholder, words] : reasons) {
        const std::string_view name(placeholder);
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
            text.replace(at, name.size(), words);
        }
    }
    return text;
}

// A device where a directory is expected is no directory, on either platform.
#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
// What the message shows for the device: NUL is taken as a relative name and made absolute below
// the tree's root, with a separator added.
constexpr const char* kNullDeviceTarget = "{dir}{sep}NUL{sep}";
#else
constexpr const char* kNullDevice = "/dev/null";
// Already absolute, so only the separator at the end is added in the message.
constexpr const char* kNullDeviceTarget = "/dev/null/";
#endif

// The contract of the command, one row a case. Every row goes through runCli, and those with
// binary left true through the real program too. Rows with a report and status 2 show that trouble
// does not always suppress the comparison, and that it outranks the 1 of a difference or a missing
// copy.
const StatusCase kStatusCases[] = {
    {"allSame", sameFiles, {}, 0, "", true},
    {"targetThatIsADevice",
     sameFiles,
     {"--target", kNullDevice},
     2,
     std::string("twinlook-cli: cannot open the target directory ") + kNullDeviceTarget +
         ": {not a directory}\n",
     true},
    {"differs",
     [](const TestDir& d) {
         // a.dat stays the same on both sides, so this row shows that one differing file is enough
         // for status 1.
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
         // The copy only has a line more than the source, so it is the length that must be
         // noticed.
         d.createFile("a.dat", numberedLines(3));
         d.createFile("temp/a.dat", numberedLines(4));
     },
     {},
     1,
     "",
     true},
    {"noNamesake",
     [](const TestDir& d) {
         // A copy that is missing is an ordinary result: status 1, an entry in the report and
         // nothing on standard error.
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
     std::string("twinlook-cli: unrecognized option '--bogus'") + kTry,
     false},
    {"targetWithoutDirectory",
     sameFiles,
     {"--target"},
     2,
     std::string("twinlook-cli: option '--target' requires an argument") + kTry,
     false},
    // The options as GNU tools take them.
    {.name = "targetWithEquals",
     .setUp = targets,
     .args = {"--target=ref"},
     .status = 0,
     .report = true},
    {.name = "targetWithItsOwnWord",
     .setUp = targets,
     .args = {"--target", "ref"},
     .status = 0,
     .report = true},
    {.name = "targetOnlyAbbreviated",
     .setUp = targets,
     .args = {"--target-o", "--target", "ref"},
     .status = 0,
     .report = true},
    // A beginning of --target is one of --target-only too.
    {.name = "targetAbbreviatedIsAmbiguous",
     .setUp = targets,
     .args = {"--tar", "ref"},
     .status = 2,
     .err = std::string("twinlook-cli: option '--tar' is ambiguous; possibilities: '--target' "
                        "'--target-only'") +
            kTry},
    {.name = "optionAfterTheFiles",
     .setUp = targets,
     .args = {"a.dat", "--target=ref"},
     .status = 0,
     .report = true},
    {.name = "jobsTakesTheNextWord",
     .setUp = sameFiles,
     .args = {"--jobs", "--help"},
     .status = 2,
     .err = std::string("twinlook-cli: invalid argument '--help' for '--jobs' (a number of "
                        "threads from 1 to 1024)") +
            kTry},
    {.name = "jobsZero",
     .setUp = sameFiles,
     .args = {"--jobs=0"},
     .status = 2,
     .err = std::string("twinlook-cli: invalid argument '0' for '--jobs' (a number of threads "
                        "from 1 to 1024)") +
            kTry},
    {.name = "jobsTooMany",
     .setUp = sameFiles,
     .args = {"--jo", "99999"},
     .status = 2,
     .err = std::string("twinlook-cli: invalid argument '99999' for '--jobs' (a number of "
                        "threads from 1 to 1024)") +
            kTry},
    {.name = "jobsOne", .setUp = sameFiles, .args = {"--jobs=1"}, .status = 0, .report = true},
    {.name = "directoryShort",
     .setUp = targets,
     .args = {"-C", "sub"},
     .status = 0,
     .report = true,
     .out = "Working Directory: {dir}{sep}sub{sep}"},
    {.name = "directoryLong",
     .setUp = targets,
     .args = {"--directory=sub", "b.dat"},
     .status = 0,
     .report = true,
     .out = "Working Directory: {dir}{sep}sub{sep}"},
    {.name = "directoryGluedAndTwice",
     .setUp = targets,
     .args = {"-Csub", "-C", "temp", "--target", "."},
     .status = 0,
     .err = "twinlook-cli: the target directory is the working directory: every file is "
            "compared with itself\n",
     .report = true,
     .out = "Working Directory: {dir}{sep}sub{sep}temp{sep}"},
    {.name = "directoryThenRelativeTarget",
     .setUp = targets,
     .args = {"-C", "sub", "--target", "../ref"},
     .status = 1,
     .report = true,
     .out = "Working Directory: {dir}{sep}sub{sep}"},
    {.name = "directoryThatDoesNotExist",
     .setUp = targets,
     .args = {"-C", "nosuch"},
     .status = 2,
     .err = "twinlook-cli: cannot change to directory nosuch: {no such file}\n"},
    {.name = "directoryWithoutTemp",
     .setUp = targets,
     .args = {"-C", "ref"},
     .status = 2,
     .err = "twinlook-cli: cannot open the target directory {dir}{sep}ref{sep}temp{sep}: {no such "
            "file}\n",
     .report = true},
    {.name = "directoryEmpty",
     .setUp = targets,
     .args = {"--directory="},
     .status = 2,
     .err =
         std::string("twinlook-cli: invalid argument '' for '--directory' (a directory)") + kTry},
    {.name = "directoryWithoutItsArgument",
     .setUp = targets,
     .args = {"-C"},
     .status = 2,
     .err = std::string("twinlook-cli: option requires an argument -- 'C'") + kTry},
    {.name = "quietSame", .setUp = sameFiles, .args = {"-s"}, .status = 0},
    {.name = "quietDifferent", .setUp = targets, .args = {"--quiet"}, .status = 1},
    {.name = "quietMissing",
     .setUp =
         [](const TestDir& d) {
             // The tree of the row noNamesake, now run with --silent: the status is still 1, but
             // nothing is printed.
             sameFiles(d);
             d.createFile("b.dat", "x");
         },
     .args = {"--silent"},
     .status = 1},
    {.name = "quietTrouble",
     .setUp = sameFiles,
     .args = {"-s", "--target", "nosuch"},
     .status = 2,
     .err =
         "twinlook-cli: cannot open the target directory {dir}{sep}nosuch{sep}: {no such file}\n"},
    {.name = "quietWithAnArgument",
     .setUp = sameFiles,
     .args = {"--quiet=yes"},
     .status = 2,
     .err = std::string("twinlook-cli: option '--quiet' doesn't allow an argument") + kTry},
    {.name = "silentWithAnArgument",
     .setUp = sameFiles,
     .args = {"--sil=yes"},
     .status = 2,
     .err = std::string("twinlook-cli: option '--silent' doesn't allow an argument") + kTry},
    {.name = "showLines", .setUp = targets, .args = {"--show-lines"}, .status = 1, .report = true},
    {.name = "showLinesAbbreviatedAmongFiles",
     .setUp = targets,
     .args = {"a.dat", "--sh", "--target=ref"},
     .status = 0,
     .report = true},
    {.name = "showLinesWithAnArgument",
     .setUp = targets,
     .args = {"--show-lines=yes"},
     .status = 2,
     .err = std::string("twinlook-cli: option '--show-lines' doesn't allow an argument") + kTry},
    {.name = "showLinesOrSilentAmbiguous",
     .setUp = targets,
     .args = {"--s"},
     .status = 2,
     .err = std::string("twinlook-cli: option '--s' is ambiguous; possibilities: "
                        "'--show-lines' '--silent'") +
            kTry},
    {.name = "quietWithShowLines", .setUp = targets, .args = {"-s", "--show-lines"}, .status = 1},
    {.name = "help",
     .setUp = sameFiles,
     .args = {"-h"},
     .status = 0,
     .out = "Usage: twinlook-cli [OPTION]... [FILE]..."},
    {.name = "helpAbbreviated",
     .setUp = sameFiles,
     .args = {"--he", "--bogus"},
     .status = 0,
     .out = "Usage: twinlook-cli [OPTION]... [FILE]..."},
    {.name = "badOptionBeforeHelp",
     .setUp = sameFiles,
     .args = {"--bogus", "--help"},
     .status = 2,
     .err = std::string("twinlook-cli: unrecognized option '--bogus'") + kTry},
    {.name = "version",
     .setUp = sameFiles,
     .args = {"-V"},
     .status = 0,
     .out = "twinlook-cli (Twinlook) {version}"},
    {.name = "shortOptionsBundled",
     .setUp = sameFiles,
     .args = {"-sV"},
     .status = 0,
     .out = "twinlook-cli (Twinlook) {version}"},
    {.name = "unknownShortOption",
     .setUp = sameFiles,
     .args = {"-Q"},
     .status = 2,
     .err = std::string("twinlook-cli: invalid option -- 'Q'") + kTry},
    {.name = "fileThatLooksLikeAnOption",
     .setUp =
         [](const TestDir& d) {
             // The name starts with two dashes, so without the "--" before it the command would
             // take it for an unknown option. After "--" it is a file.
             d.createFile("--odd-name.dat", "x\r\n");
             d.createFile("temp/--odd-name.dat", "x\r\n");
         },
     .args = {"--", "--odd-name.dat"},
     .status = 0,
     .report = true},
    {.name = "files500",
     .setUp = [](const TestDir& d) { numberedSameFiles(d, 500); },
     .args = numberedNames(500),
     .status = 0,
     .report = true},
    {.name = "files501",
     .setUp = [](const TestDir& d) { numberedSameFiles(d, 501); },
     .args = numberedNames(501),
     .status = 2,
     .err = "twinlook-cli: at most 500 files can be compared at once\n"},
    // The target directory: one that was named and cannot be used is trouble;
    // the default one missing is a run without copies.
    {.name = "targetThatDoesNotExist",
     .setUp = sameFiles,
     .args = {"--target", "nosuch"},
     .status = 2,
     .err =
         "twinlook-cli: cannot open the target directory {dir}{sep}nosuch{sep}: {no such file}\n",
     .report = true},
    {.name = "targetThatIsAFile",
     .setUp = sameFiles,
     .args = {"--target", "a.dat"},
     .status = 2,
     .err =
         "twinlook-cli: cannot open the target directory {dir}{sep}a.dat{sep}: {not a directory}\n",
     .report = true},
    {.name = "defaultTargetMissing",
     .setUp = [](const TestDir& d) { d.createFile("a.dat", "x"); },
     .status = 1,
     .err = "twinlook-cli: cannot open the target directory {dir}{sep}temp{sep}: {no such file}\n",
     .report = true},
    {"emptySelection",
     [](const TestDir& d) { d.createDir("temp"); },
     {},
     2,
     "twinlook-cli: You did not select any file !!!\n",
     false},
    {"fileThatDoesNotExist",
     sameFiles,
     {"typo.dat"},
     2,
     "twinlook-cli: typo.dat: {no such file}\n",
     false},
    {"fileInADirectoryThatDoesNotExist",
     sameFiles,
     {"nodir/a.dat"},
     2,
     "twinlook-cli: nodir/a.dat: {no such file}\n",
     false},
    {"fileThatIsADirectory",
     sameFiles,
     {"temp/"},
     2,
     "twinlook-cli: temp/: {is a directory}\n",
     false},
    {"emptyFileName", sameFiles, {""}, 2, "twinlook-cli: '': {no such file}\n", false},
    {"dotAndDotDot",
     sameFiles,
     {".", ".."},
     2,
     "twinlook-cli: .: {is a directory}\ntwinlook-cli: ..: {is a directory}\n",
     false},
#ifdef _WIN32
    {"datFileWithADeviceName",
     [](const TestDir& d) {
         // The listing meets CON.dat beside a good pair: the device name is reported as trouble,
         // yet a.dat is still compared and the report printed.
         sameFiles(d);
         testing::createFileIn(d.path(), "CON.dat", "x\r\n");
     },
     {},
     2,
     "twinlook-cli: CON.dat: a device name, not compared\n",
     true},
    {"onlyDatFilesWithDeviceNames",
     [](const TestDir& d) {
         d.createFile("notes.txt", "x\r\n"); // not the selection: there are .dat files
         d.createFile("temp/notes.txt", "x\r\n");
         // Once the device name is passed over nothing is left to compare, so both messages appear
         // and there is no report. notes.txt does not step in for it.
         testing::createFileIn(d.path(), "COM1.dat", "x\r\n");
     },
     {},
     2,
     "twinlook-cli: COM1.dat: a device name, not compared\n"
     "twinlook-cli: You did not select any file !!!\n",
     false},
    {"fileThatIsADeviceName",
     sameFiles,
     {"a.dat", "NUL.dat"},
     2,
     "twinlook-cli: NUL.dat: Not a regular file\n",
     false},
#else
    {"fileThatIsAFifo",
     [](const TestDir& d) {
         // A FIFO has no contents to compare, and opening one for reading waits for a writer. It
         // is refused by name before any report, although a.dat beside it is good.
         sameFiles(d);
         d.createFifo("pipe.dat");
     },
     {"a.dat", "pipe.dat"},
     2,
     "twinlook-cli: pipe.dat: Not a regular file\n",
     false},
    {"namesakeThatCannotBeRead",
     [](const TestDir& d) {
         sameFiles(d);
         // The source can be read and the name does exist in temp/, so this must count as a copy
         // that cannot be read, status 2, and not as a missing one, status 1.
         d.createFile("b.dat", "x");
         d.createSymlink("b.dat", "temp/b.dat"); // a loop: it names itself
     },
     {},
     2,
     "twinlook-cli: {dir}/temp/b.dat: Too many levels of symbolic links\n"
     "twinlook-cli: 1 file could not be read\n",
     true},
    {"sourceThatCannotBeRead",
     [](const TestDir& d) {
         sameFiles(d);
         d.createSymlink("/proc/sys/vm/drop_caches", "locked.dat"); // not even root reads it
         // The copy is an ordinary file, so the failure can only come from the source.
         d.createFile("temp/locked.dat", "x");
     },
     {},
     2,
     "twinlook-cli: {dir}/locked.dat: {permission denied}\n"
     "twinlook-cli: 1 file could not be read\n",
     true},
    {.name = "quietStopsAtTheFirstThatCannotBeRead",
     .setUp =
         [](const TestDir& d) {
             sameFiles(d);
             d.createSymlink("/proc/sys/vm/drop_caches", "locked.dat");
             d.createFile("temp/locked.dat", "x");
             // A second pair that cannot be read, named after locked.dat. Standard error must
             // speak of locked.dat alone and count one file, which shows that the quiet run
             // stopped there.
             d.createFile("b.dat", "x");
             d.createSymlink("b.dat", "temp/b.dat");
         },
     .args = {"-s", "a.dat", "locked.dat", "b.dat"},
     .status = 2,
     .err = "twinlook-cli: {dir}/locked.dat: {permission denied}\n"
            "twinlook-cli: 1 file could not be read\n"},
    {.name = "quietStopsAtTheFirstDifference",
     .setUp =
         [](const TestDir& d) {
             // a.dat differs in this tree. Had the run gone on to b.dat, there would be a message
             // and status 2; status 1 with empty standard error shows that it stopped at the
             // difference.
             targets(d);
             d.createFile("b.dat", "x");
             d.createSymlink("b.dat", "temp/b.dat"); // never reached
         },
     .args = {"-s", "a.dat", "b.dat"},
     .status = 1},
    {.name = "targetThatIsAFifo",
     .setUp =
         [](const TestDir& d) {
             // The target must be recognised as no directory without waiting for somebody to write
             // to the FIFO, or this row would hang.
             sameFiles(d);
             d.createFifo("fifo");
         },
     .args = {"--target", "fifo"},
     .status = 2,
     .err = "twinlook-cli: cannot open the target directory {dir}/fifo/: {not a directory}\n",
     .report = true},
#endif
    {"filesLeftOutOfTheListing",
     [](const TestDir& d) {
         // Three more than the limit of 500, so 500.dat, 501.dat and 502.dat are left out. That
         // the message starts at 500.dat needs a listing sorted by number: in plain text order
         // 99.dat would come last. Too many listed files still give a report, while 501 named ones
         // are refused outright.
         for (int i = 0; i < 503; ++i) {
             d.createFile(std::to_string(i) + ".dat", "same\r\n");
             d.createFile("temp/" + std::to_string(i) + ".dat", "same\r\n");
         }
     },
     {},
     2,
     "twinlook-cli: 3 files from 500.dat on were left out\n",
     true},
    {.name = "oneFileLeftOutOfTheListing",
     .setUp = [](const TestDir& d) { numberedSameFiles(d, 501); },
     .status = 2,
     .err = "twinlook-cli: 1 file, 500.dat, was left out\n",
     .report = true},
    {"workingDirectoryThatIsNotADirectory",
     sameFiles,
     {},
     2,
     "twinlook-cli: cannot list the working directory {dir}{sep}a.dat{sep}: {not a directory}\n",
     false,
     false,
     0,
     "a.dat"},
    {"currentDirectoryNotFound",
     sameFiles,
     {},
     2,
     "twinlook-cli: cannot find the current directory: {no such file}\n",
     false,
     false,
     ENOENT},
    {"currentDirectoryNotFoundForRelativeNames",
     sameFiles,
     {"--target", "t", "a.dat", "b.dat"},
     2,
     "twinlook-cli: cannot find the current directory: {no such file}\n",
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

// Runs one row in a fresh tree. The helpers turn the row into arguments and a current directory,
// and check() judges the result, whichever way the command was run.
class CliStatusTest : public ::testing::TestWithParam<StatusCase> {
protected:
    // Builds the row's tree before the test body runs, so the helpers can count on its files being
    // there.
    void SetUp() override { GetParam().setUp(dir); }
    std::vector<std::string> args() const {
        std::vector<std::string> args;
        for (const std::string& a : GetParam().args) {
            args.push_back(expand(a, dir));
        }
        return args;
    }
    // The result need not be a directory: one row gives a.dat here to see what listing it does.
    std::string cwd() const {
        return GetParam().cwd.empty() ? dir.path() : dir.path(GetParam().cwd);
    }
    // Status and standard error are compared exactly, with the placeholders filled in. Standard
    // output is only sampled, since the full text of the reports is checked in other tests.
    void check(const CliRun& r) const {
        EXPECT_EQ(r.status, GetParam().status);
        EXPECT_EQ(r.err, expand(GetParam().err, dir));
        // Only the first line is compared. For output without a line end, find gives npos and
        // substr then takes the whole text.
        if (!GetParam().out.empty()) {
            EXPECT_EQ(r.out.substr(0, r.out.find('\n')), expand(GetParam().out, dir));
        }
        // The report is known by its beginning and by the heading of its last part, so one cut off
        // before that part fails.
        if (GetParam().report) {
            EXPECT_EQ(r.out.rfind("Working Directory: ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("Not Exist Files in Target Dir.: "), std::string::npos) << r.out;
        } else if (GetParam().out.empty()) {
            // Reached when the row expects neither a report nor a first line; help and version
            // rows have a first line and skip this.
            EXPECT_EQ(r.out, "");
        }
    }
    TestDir dir;
};

TEST_P(CliStatusTest, ThroughRunCli) {
    const StatusCase& c = GetParam();
    // A row with an error gets a FoundPath without a path, so a lost current directory can be
    // tried without removing one.
    check(runIn(c.cwdError != 0 ? FoundPath{{}, c.cwdError} : FoundPath{cwd()}, args()));
}

// The rows whose current directory a started process can be given.
class CliBinaryStatusTest : public CliStatusTest {};

TEST_P(CliBinaryStatusTest, ThroughTheBinary) {
    // A tree apart from the compared one, so that the output files cannot turn up in the listing
    // of the working directory.
    TestDir io;
    check(runBinary(cwd(), args(), io.path("out"), io.path("err")));
}

// Leaves out the rows that only runCli can be given, so they are not listed as tests of the binary
// at all.
std::vector<StatusCase> binaryCases() {
    std::vector<StatusCase> cases;
    std::copy_if(std::begin(kStatusCases), std::end(kStatusCases), std::back_inserter(cases),
                 [](const StatusCase& c) { return c.binary; });
    return cases;
}

// The row's name becomes the end of the test's name, as in
// Contract/CliStatusTest.ThroughRunCli/allSame, so a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Contract, CliStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& row) { return std::string(row.param.name); });
// The derived fixture exists so that the binary can have this shorter list of rows while sharing
// the helpers and the check.
INSTANTIATE_TEST_SUITE_P(Contract, CliBinaryStatusTest, ::testing::ValuesIn(binaryCases()),
                         [](const auto& row) { return std::string(row.param.name); });

#ifdef _WIN32
// "C:a.dat" names a.dat in the current directory of drive C:, as "C:" does
// for --target.
TEST(CliWindows, ADriveRelativeFileIsInThatDrivesCurrentDirectory) {
    TestDir dir;
    sameFiles(dir);
    // The first two characters of the root, such as "C:" from "C:\", without the backslash that
    // would make the name absolute.
    const std::string drive = testing::rootOf(dir.path()).substr(0, 2);
    TestDir io;
    // Goes through a started process because its current directory is what a drive-relative name
    // counts from; the current directory of the test program stays as it is.
    const CliRun r = runBinary(dir.path(), {drive + "a.dat", "--target", drive + "temp"},
                               io.path("out"), io.path("err"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Working Directory: " + dir.dir() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Target Directory: " + dir.dir("temp") + "\n"), std::string::npos)
        << r.out;
}

// "twinlook-cli /?" is the help, with status 0, as Windows users ask for it.
TEST(CliWindows, SlashQuestionIsTheHelp) {
    // Left empty on purpose: without files an ordinary run would end with status 2, so status 0
    // shows that the help came first.
    TestDir dir;
    TestDir io;
    const CliRun r = runBinary(dir.path(), {"/?"}, io.path("out"), io.path("err"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: twinlook-cli [OPTION]... [FILE]...\n", 0), 0) << r.out;
    EXPECT_NE(r.out.find("temp\\ subdirectory"), std::string::npos) << r.out;
}

// A target that another program holds open with no sharing is in use, in
// Windows' own words, not a matter of permissions.
TEST(CliWindows, AHeldFileIsInUseByAnotherProcess) {
    TestDir dir;
    sameFiles(dir);
    dir.createFile("b.dat", "b\r\n");
    dir.createFile("temp/b.dat", "b\r\n");
    // Holds the file until the end of the test, so it is still in use while the program runs.
    const testing::HeldFile held(dir.path("temp/b.dat"));
    TestDir io;
    const CliRun r = runBinary(dir.path(), {}, io.path("out"), io.path("err"));
    EXPECT_EQ(r.status, 2);
    // Exactly one file is complained about, so the pair a.dat was compared as usual beside the
    // held one.
    EXPECT_EQ(r.err, "twinlook-cli: " + dir.dir("temp") +
                         "b.dat: " + testing::sharingViolationWords() +
                         "\ntwinlook-cli: 1 file could not be read\n");
    EXPECT_NE(r.out.find("b.dat: Cannot Read Target"), std::string::npos) << r.out;
}
#endif

TEST(CliWriteFailure, AFullDeviceOrAClosedOutputIsTrouble) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#else
    TestDir dir;
    sameFiles(dir);
    // Through runCli, onto the device itself.
    std::ofstream full("/dev/full");
    // Without this a system lacking the device would fail further down, for a reason that has
    // nothing to do with runCli.
    ASSERT_TRUE(full.is_open());
    std::ostringstream err;
    // A short report can sit in the stream's buffer, where the full device is not yet noticed. To
    // return 2, runCli has to get it written out and look at the stream before it returns.
    EXPECT_EQ(runCli({}, FoundPath{dir.path()}, full, err), 2);
    EXPECT_EQ(err.str(), "twinlook-cli: write error: No space left on device\n");

    // The binary, with its standard output on /dev/full: it would exit 0,
    // with the report and with the answers to --help and --version alike.
    TestDir io;
    // The first element is spelled out because the bare braces after it have no type of their own
    // from which the list could take one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--help"}, {"--version"}}) {
        // Standard error goes to a real file, so the message about the failed write can still be
        // read.
        const CliRun r = runBinary(dir.path(), args, "/dev/full", io.path("err"));
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err, "twinlook-cli: write error: No space left on device\n")
            << ::testing::PrintToString(args);
    }
#endif
}

TEST(CliWriteFailure, ClosedStandardOutputIsTrouble) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX shell to close the standard output";
#else
    TestDir dir;
    sameFiles(dir);
    TestDir io;
    for (const std::string args : {"", " --help", " --version"}) {
        // The shell closes the standard output with >&- before the program starts. Through exec
        // the program takes the shell's place, so the status that comes back is its own.
        const std::string cmd = "cd '" + dir.path() + "' && exec '" TWINLOOK_CLI_PATH "'" + args +
                                " >&- 2>'" + io.path("err") + "'";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, which must be taken apart; the exit status in it has
        // a meaning only if the process ended by itself.
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
        EXPECT_EQ(slurp(io.path("err")), "twinlook-cli: write error: Bad file descriptor\n")
            << args;
    }
#endif
}

TEST(CliResolution, ARemovedCurrentDirectoryIsTroubleForTheBinary) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not remove a directory that is a current directory";
#else
    TestDir dir;
    dir.createDir("gone");
    TestDir io;
    // The shell enters the directory, removes it from within and then becomes the program, which
    // so starts in a directory without a name. runBinary cannot do this, as nothing can run
    // between its change of directory and the start.
    const std::string cmd = "cd '" + dir.path("gone") + "' && rmdir ../gone && exec '" +
                            TWINLOOK_CLI_PATH + "' >'" + io.path("out") + "' 2>'" + io.path("err") +
                            "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Without a current directory there is nothing to list, so no part of a report may appear.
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
    // This pair is the same and the pair beside the link differs. Status 0 thus means that real/
    // was used; cutting "link/.." out of the text would lead to the decoy and give 1.
    dir.createFile("real/x.dat", "real\r\n");
    dir.createFile("real/temp/x.dat", "real\r\n");
    dir.createFile("x.dat", "decoy\r\n");
    dir.createFile("temp/x.dat", "other\r\n");
    dir.createSymlink(dir.path("real/sub"), "link");
    // The name is tried relative and absolute, since the two could be resolved by different steps.
    for (const std::string& file : {std::string("link/../x.dat"), dir.path("link/../x.dat")}) {
        const CliRun r = runIn(dir.path(), {file});
        EXPECT_EQ(r.status, 0) << file << r.err;
        // The inner find gives the first line end and the outer one the second, so the substr
        // takes exactly the first two lines, line ends included.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
                  "Working Directory: " + dir.dir("real") +
                      "\nTarget Directory: " + dir.dir("real/temp") + "\n")
            << file;
    }
    // A target that does not exist is made absolute on its text, and said.
    const CliRun missing = runIn(dir.path(), {"--target", "no/../where", "x.dat"});
    // As "no" does not exist, the system cannot resolve the path; shortening it to "where" would
    // show a directory the user did not name.
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "twinlook-cli: cannot open the target directory " + dir.path() +
                               "/no/../where/: No such file or directory\n");
    EXPECT_NE(missing.out.find("Target Directory: " + dir.path() + "/no/../where/\n"),
              std::string::npos)
        << missing.out;
    // One that does, through a link and "..", as the system resolves it.
    const CliRun linked = runIn(dir.path(), {"--target", "link/../temp", "x.dat"});
    // The status alone would not tell the directories apart: "decoy" differs from the x.dat in
    // real/temp as well as from the one in temp/. The line with the target directory decides.
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.out.find("Target Directory: " + dir.dir("real/temp") + "\n"),
              std::string::npos)
        << linked.out;
}

TEST(CliResolution, AWorkingDirectoryDeeperThanThePathLimit) {
    TestDir dir;
    // The 200 beyond the limit make the directory's own path too long to be handed to the system
    // in one piece, before a file name is even added.
    const std::string deep = dir.createDeepDir(testing::kPathLimit + 200);
    // Makes sure that the limit was really passed; below it the test would succeed without trying
    // anything.
    ASSERT_GT(deep.size(), testing::kPathLimit);
    testing::createFileIn(deep, "a.dat", numberedLines(4));
    testing::createFileIn(deep, "b.dat", numberedLines(4));
    testing::createFileIn(deep, "temp/a.dat", numberedLines(4));
    // One line shorter than its source: the report gives 3 and "Long Source", as the source goes
    // on after the copy has ended.
    testing::createFileIn(deep, "temp/b.dat", numberedLines(3));
    const std::string expected = "Working Directory: " + deep + kSeparator + "\n" +
                                 "Target Directory: " + deep + kSeparator + "temp" + kSeparator +
                                 "\n" +
                                 "Different Files and Lines: 1 Files\n"
                                 "1, b.dat: 3: Long Source\n"
                                 "Same Files and Lines: 1 Files\n"
                                 "1, a.dat: 4\n"
                                 "Not Exist Files in Target Dir.: 0 Files\n";
    // First the files are found by listing the directory, then the same two are named. Both ways
    // must cope with the long path and give the same text.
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
    // Lets another user enter the tree's root, so that the only obstacle left is the mode of
    // temp/.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // With read permission alone the names in temp/ can be listed but the files not reached. They
    // must be reported as unreadable and not as missing.
    ASSERT_EQ(::chmod(dir.path("temp").c_str(), 0644), 0); // readable, not searchable
    // Root is not held back by permission bits, so the run is made as a user without those rights.
    // The outcome comes back as a number, and no value at all means that there was no such user.
    const std::optional<int> failed = testing::runUnprivileged([&dir] {
        std::ostringstream out, err;
        const int status = runCli({}, FoundPath{dir.path()}, out, err);
        const std::string& o = out.str();
        const bool reported =
            o.find("Different Files and Lines: 2 Files\n") != std::string::npos &&
            o.find(", a.dat: Cannot Read Target\n") != std::string::npos &&
            o.find(", b.dat: Cannot Read Target\n") != std::string::npos &&
            o.find("Not Exist Files in Target Dir.: 0 Files\n") != std::string::npos;
        // One line a file, in the order of the report (the listing's).
        const bool aFirst = o.find(", a.dat: ") < o.find(", b.dat: ");
        // Builds the line expected for one file; dir.dir() already ends in the separator, so the
        // name follows directly.
        const auto line = [&dir](const char* name) {
            return "twinlook-cli: " + dir.dir("temp") + name + ": Permission denied\n";
        };
        // The test does not fix which file is listed first. It takes the order from the report and
        // asks for the same one on standard error, with the count at the end.
        const std::string reasons = line(aFirst ? "a.dat" : "b.dat") +
                                    line(aFirst ? "b.dat" : "a.dat") +
                                    "twinlook-cli: 2 files could not be read\n";
        // One bit for each check, so that a single number tells which failed: 0 is success, and 5
        // means a wrong status and wrong standard error.
        return (status == 2 ? 0 : 1) | (reported ? 0 : 2) | (err.str() == reasons ? 0 : 4);
    });
    ::chmod(dir.path("temp").c_str(), 0755);
    // The mode of temp/ is put back before this way out, because without search permission its
    // files could not be deleted with the tree.
    if (!failed) {
        GTEST_SKIP() << "no user without root's rights to run as: permissions do not apply";
    }
    EXPECT_EQ(*failed, 0) << "1: exit status, 2: report, 4: standard error";
#endif
}

// Trouble names the file and the system's reason on standard error: a source
// its user may not read, and a target directory that is a FIFO.
TEST(CliReasons, APermissionDeniedSourceAndAFifoAsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has neither POSIX permissions nor FIFOs";
#else
    TestDir dir;
    sameFiles(dir);
    dir.createFile("locked.dat", "x\r\n");
    dir.createFile("temp/locked.dat", "x\r\n");
    dir.createFifo("fifo");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Keeps the target readable for the other user, so that the source is the only thing denied.
    ASSERT_EQ(::chmod(dir.path("temp").c_str(), 0755), 0);
    // Even the owner may not read it now, but root still could, hence the run as another user
    // below.
    ASSERT_EQ(::chmod(dir.path("locked.dat").c_str(), 0), 0);

    const CliRun fifo = runIn(dir.path(), {"--target", "fifo"});
    EXPECT_EQ(fifo.status, 2);
    // One line only: without a usable target the locked source is not complained about.
    EXPECT_EQ(fifo.err, "twinlook-cli: cannot open the target directory " + dir.path() +
                            "/fifo/: Not a directory\n");
    // Both .dat files count as having no copy when the target cannot be opened, although copies
    // lie in temp/.
    EXPECT_NE(fifo.out.find("Not Exist Files in Target Dir.: 2 Files\n"), std::string::npos)
        << fifo.out;

    const std::string expected = "twinlook-cli: " + dir.path("locked.dat") +
                                 ": Permission denied\n"
                                 "twinlook-cli: 1 file could not be read\n";
    const std::optional<int> failed = testing::runUnprivileged([&dir, &expected] {
        std::ostringstream out, err;
        const int status = runCli({"a.dat", "locked.dat"}, FoundPath{dir.path()}, out, err);
        // The line end in front ties the match to the start of a line, and the 1 shows that
        // locked.dat heads its list: a.dat beside it is the same.
        const bool reported =
            out.str().find("\n1, locked.dat: Cannot Read Source\n") != std::string::npos;
        return (status == 2 ? 0 : 1) | (reported ? 0 : 2) | (err.str() == expected ? 0 : 4);
    });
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
    // Both pairs are the same, so the status is 0 whether or not the hidden file was listed. The
    // checks on the text that follow tell the two apart.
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
    // Made with "\r" where the source has the default, and still expected among the same files,
    // with 2 lines.
    dir.createFile("temp/" + name, numberedLines(2, "\r"));
    // Has no copy in temp/, which gives the status 1 and an entry in the last report.
    dir.createFile("other.dat", "x\r\n");
    TestDir io;
    const CliRun r = runBinary(dir.path(), {name, "other.dat"}, io.path("out"), io.path("err"));
    EXPECT_EQ(r.status, 1) << r.err;
    // slurp reads without translation, so this exact comparison also catches a changed byte in the
    // name or a CR before a line end.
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
    // A name as the system holds it, and the text that a report shows for it.
    struct Case {
        std::string name;
        std::string shown;
    };
    // Line feed, carriage return and tab have short forms; other control bytes and 0x7f become \x
    // and two digits. Where a name can hold a backslash it is doubled, so a real line feed, shown
    // as \n, differs from a backslash followed by n, shown as \\n. The name with a zero byte gives
    // its length, 5, because a plain literal would end at the zero.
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
    // Printed raw, this name would end its line after x and go on as "2, forged.dat", which looks
    // like another entry of the report.
    dir.createFile("x\n2, forged.dat", "x\r\n");
    dir.createFile("temp/x\n2, forged.dat", "x\r\n");
    // Has no copy, so it takes the escaping through the list of missing files, while the name
    // above goes through the list of same files.
    dir.createFile("y\r\n.dat", "y\r\n");
    const CliRun r = runIn(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    const std::string out = r.out;
    EXPECT_NE(out.find("\n1, y\\r\\n.dat\n"), std::string::npos) << out;
    // The number before the comma is left open, since the place of this name beside a.dat is not
    // what is tested.
    EXPECT_NE(out.find(", x\\n2, forged.dat: 1\n"), std::string::npos) << out;
    // The raw line end followed by the made-up entry must not occur anywhere in the output.
    EXPECT_EQ(out.find("\n2, forged"), std::string::npos) << out;
#endif
}

} // namespace
} // namespace twinlook
