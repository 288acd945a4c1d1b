// twinlook-cli as a terminal user and a script see it: the progress line on a
// terminal's standard error and never elsewhere, Ctrl-C in a long run and in
// a shell loop, and runs under a limit of memory. The real program runs on a
// pseudo-terminal or on pipes; its long run is a pair of large sparse files,
// which take no disk but a minute or more to read.
#include "cli/progress_line.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace twinlook {
namespace {

using testing::TestDir;
using namespace std::chrono_literals;

struct TextCase {
    std::size_t done, files;
    std::uint64_t bytes;
    ProgressLine::Clock::duration elapsed;
    const char* expected;
};

TEST(ProgressLineText, FilesBytesAndRate) {
    const TextCase cases[] = {
        {0, 1, 0, 0s, "twinlook-cli: 0 of 1 files, 0 B"},
        {0, 12, 512, 1s, "twinlook-cli: 0 of 12 files, 512 B, 512 B/s"},
        {3, 12, 3ull << 30, 2s, "twinlook-cli: 3 of 12 files, 3.0 GiB, 1.5 GiB/s"},
        {499, 500, 150ull << 20, 1500ms, "twinlook-cli: 499 of 500 files, 150 MiB, 100 MiB/s"},
        // A tree's walk still going on: the files so far, with no total.
        {1234, 0, 4ull << 20, 2s, "twinlook-cli: 1234 files, 4.0 MiB, 2.0 MiB/s"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(ProgressLine::text(c.done, c.files, c.bytes, c.elapsed), c.expected);
    }
}

// A pipe whose read end collects what the line writes.
class Pipe {
public:
    Pipe() {
        if (::pipe(fds_) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    ~Pipe() {
        closeWrite();
        ::close(fds_[0]);
    }
    int writeEnd() const { return fds_[1]; }
    int readEnd() const { return fds_[0]; }
    void closeWrite() {
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
        }
    }
    std::string drain() {
        closeWrite();
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;) {
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

TEST(ProgressLineOutput, IsRewrittenInPlaceAndClearedAtTheEnd) {
    Pipe pipe;
    {
        ProgressLine line(pipe.writeEnd());
        line.start(2, 1h); // the test shows the line itself
        line.bytesRead(1024);
        line.show(1s);
        line.fileDone(0);
        line.show(2s);
        line.finish();
    }
    EXPECT_EQ(pipe.drain(), "\r\033[Ktwinlook-cli: 0 of 2 files, 1.0 KiB, 1.0 KiB/s"
                            "\r\033[Ktwinlook-cli: 1 of 2 files, 1.0 KiB, 512 B/s"
                            "\r\033[K");
}

TEST(ProgressLineOutput, AShortRunWritesNothing) {
    Pipe pipe;
    {
        ProgressLine line(pipe.writeEnd());
        line.start(1);
        line.fileDone(0);
        line.finish();
    }
    EXPECT_EQ(pipe.drain(), "");
}

// The line waits until the run has lasted a second: a line flashed over runs
// that end at once would only clutter the terminal.
TEST(ProgressLineOutput, ShowsOnceTheRunHasLastedASecond) {
    Pipe pipe;
    ProgressLine line(pipe.writeEnd());
    const auto begin = ProgressLine::Clock::now();
    line.start(1);
    pollfd readable{pipe.readEnd(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 20000), 1) << "no line within the hang guard";
    const auto shownAfter = ProgressLine::Clock::now() - begin;
    line.finish();
    EXPECT_GE(shownAfter, 1s)
        << std::chrono::duration_cast<std::chrono::milliseconds>(shownAfter).count() << " ms";
    EXPECT_NE(pipe.drain().find("twinlook-cli: 0 of 1 files"), std::string::npos);
}

TEST(ProgressLineOutput, OnlyForATerminal) {
    Pipe pipe;
    EXPECT_EQ(ProgressLine::forTerminal(pipe.writeEnd()), nullptr);
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(ProgressLine::forTerminal(slave), nullptr);
    ::close(master);
    ::close(slave);
}

// The program started on a long run, its standard output on a pipe, its
// standard error on a terminal or on a pipe.
class LongCliRun {
public:
    LongCliRun(const TestDir& dir, bool terminal) {
        int outPipe[2], errPipe[2] = {-1, -1};
        if (::pipe(outPipe) != 0) {
            throw std::runtime_error("pipe failed");
        }
        if (terminal) {
            if (::openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) != 0) {
                throw std::runtime_error("openpty failed");
            }
        } else if (::pipe(errPipe) != 0) {
            throw std::runtime_error("pipe failed");
        }
        const std::string workDir = dir.path();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(outPipe[1], STDOUT_FILENO);
            ::dup2(errPipe[1], STDERR_FILENO);
            if (::chdir(workDir.c_str()) != 0) {
                ::_exit(127);
            }
            ::execl(TWINLOOK_CLI, TWINLOOK_CLI, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    ~LongCliRun() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    pid_t pid() const { return pid_; }

    // Reads standard error until it holds what, or the hang guard ends it.
    bool waitForError(const std::string& what) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (err.find(what) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || readSome(err_, err, 100) == Read::End) {
                return false;
            }
        }
        return true;
    }
    // True once the program has the source file open: it is in its run.
    bool waitUntilReading(const std::string& path) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        const std::string fdDir = "/proc/" + std::to_string(pid_) + "/fd";
        while (std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            for (const auto& fd : std::filesystem::directory_iterator(fdDir, ec)) {
                if (std::filesystem::read_symlink(fd.path(), ec) == path) {
                    return true;
                }
            }
            ::poll(nullptr, 0, 5);
        }
        return false;
    }
    // Waits for the end (the hang guard kills it) and collects the rest; the
    // exit status.
    int exitStatus() {
        while (readSome(out_, out, 20000) == Read::Data || readSome(err_, err, 0) == Read::Data) {
        }
        if (::waitpid(pid_, &status_, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL); // it did not end: a hang guard, not a timing
            ::waitpid(pid_, &status_, 0);
        }
        // A death by signal is not an exit status: minus the signal.
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
    }

    std::string out, err;

private:
    enum class Read { Data, Nothing, End };
    // What came in within timeoutMs.
    static Read readSome(int fd, std::string& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return Read::Nothing;
        }
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            return Read::End; // a terminal whose other side closed reads as an error
        }
        into.append(buf, static_cast<std::size_t>(n));
        return Read::Data;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    int status_ = -1;
};

// big.dat and temp/big.dat, the same holes of 1 TiB each: no disk, and a
// minute or more of reading at the speed of memory, so that a test can wait
// for the run to show itself (its progress line, its open file) and still
// find it running. A file system that takes no file that large gets the
// largest of a few smaller sizes it does take.
void createLongPair(const TestDir& dir) {
    dir.createFile("big.dat", "");
    dir.createFile("temp/big.dat", "");
    for (const int shift : {40, 36, 34}) {
        std::error_code ec;
        std::filesystem::resize_file(dir.path("big.dat"), 1ull << shift, ec);
        std::filesystem::resize_file(dir.path("temp/big.dat"), 1ull << shift, ec);
        if (!ec) {
            return;
        }
    }
}

struct InterruptCase {
    const char* name;
    int signal;
    bool terminal;
};

class InterruptTest : public ::testing::TestWithParam<InterruptCase> {
protected:
    void SetUp() override { createLongPair(dir); }
    TestDir dir;
};

// Ctrl-C, a kill or a hang-up during a run ends the program by that signal
// (a shell says 130 for Ctrl-C) and no report; on a terminal the progress
// line was shown first and is cleared, on a pipe nothing at all is written
// to standard error.
TEST_P(InterruptTest, EndsTheRunByTheSignalWithoutAReport) {
    const InterruptCase& c = GetParam();
    LongCliRun run(dir, c.terminal);
    if (c.terminal) {
        ASSERT_TRUE(run.waitForError("twinlook-cli: 0 of 1 files, ")) << run.err;
    } else {
        ASSERT_TRUE(run.waitUntilReading(dir.path("big.dat")));
    }
    ASSERT_EQ(::kill(run.pid(), c.signal), 0);
    EXPECT_EQ(run.exitStatus(), -c.signal);
    EXPECT_EQ(run.out, "");
    if (c.terminal) {
        EXPECT_EQ(run.err.rfind("\r\033[K"), run.err.size() - 4) << "the line is left standing";
        EXPECT_EQ(run.err.find('\n'), std::string::npos) << "more than one line";
    } else {
        EXPECT_EQ(run.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(InterruptCase{"IntOnATerminal", SIGINT, true},
                                           InterruptCase{"IntOnAPipe", SIGINT, false},
                                           InterruptCase{"TermOnATerminal", SIGTERM, true},
                                           InterruptCase{"TermOnAPipe", SIGTERM, false},
                                           InterruptCase{"HupOnATerminal", SIGHUP, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The process whose parent is parent and that has path open, once there is
// one; -1 when none came before the hang guard.
pid_t childReading(pid_t parent, const std::string& path) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (comm) state ppid ...: the name may hold spaces, not ')'.
            const std::size_t close = line.rfind(')');
            std::istringstream rest(close == std::string::npos ? "" : line.substr(close + 1));
            std::string state;
            pid_t ppid = -1;
            rest >> state >> ppid;
            if (ppid != parent) {
                continue;
            }
            for (const auto& fd : std::filesystem::directory_iterator(entry.path() / "fd", ec)) {
                if (std::filesystem::read_symlink(fd.path(), ec) == path) {
                    return static_cast<pid_t>(std::stoi(name));
                }
            }
        }
        ::poll(nullptr, 0, 5);
    }
    return -1;
}

// Ctrl-C in a terminal goes to the whole foreground process group: to the
// shell that runs a loop as well as to the program. The shell ends the loop
// only when the program died of the signal; one that exits, even with 130,
// reads to it as a program that handled the signal, and the loop goes on.
TEST(InterruptInALoop, TheShellStopsAtTheFirstCtrlC) {
    TestDir dir;
    createLongPair(dir);
    TestDir io;
    const std::string log = io.path("log");
    const std::string workDir = dir.path();
    const pid_t shell = ::fork();
    if (shell == 0) {
        ::setpgid(0, 0);
        if (::chdir(workDir.c_str()) != 0 || !std::freopen(log.c_str(), "w", stdout)) {
            ::_exit(127);
        }
        ::execl("/bin/bash", "bash", "-c",
                "for i in 1 2 3; do \"$0\" >/dev/null; echo \"run $i ended with $?\"; done",
                TWINLOOK_CLI, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(shell, shell); // as the child does: whichever runs first
    const pid_t program = childReading(shell, dir.path("big.dat"));
    if (program < 0) {
        ::kill(-shell, SIGKILL);
        ::waitpid(shell, nullptr, 0);
        FAIL() << "the first run never opened its file";
    }
    ASSERT_EQ(::kill(-shell, SIGINT), 0); // the terminal's Ctrl-C
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    pid_t ended = 0;
    while ((ended = ::waitpid(shell, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
        ::poll(nullptr, 0, 10);
    }
    if (ended == 0) {
        ::kill(-shell, SIGKILL); // the loop went on: a hang guard, not a timing
        ::waitpid(shell, &status, 0);
    }
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "") << "the loop went on after the Ctrl-C";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        << "the shell did not end by the signal: status " << status;
}

// The address space the program's loadable segments span, read from its
// ELF program headers; 0 when they cannot be read.
std::uint64_t imageSpan(const char* program) {
    std::ifstream file(program, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) {
        return 0;
    }
    std::uint64_t low = UINT64_MAX, high = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) {
            return 0;
        }
        if (segment.p_type == PT_LOAD) {
            low = std::min<std::uint64_t>(low, segment.p_vaddr);
            high = std::max<std::uint64_t>(high, segment.p_vaddr + segment.p_memsz);
        }
    }
    return high > low ? high - low : 0;
}

// A run under a limit of address space: whatever the limit, either the whole
// report or one line on standard error and 2, never an abort.
TEST(CliUnderAMemoryLimit, OneMessageLineOrTheReport) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit here";
#endif
    // 64 MiB, the size from which a pair is always compared in chunks on
    // threads: the run takes all the memory it ever takes (its buffers do
    // not grow with the files), and each of the many runs below reads little.
    TestDir dir;
    dir.createFile("big.dat", "");
    dir.createFile("temp/big.dat", "");
    std::filesystem::resize_file(dir.path("big.dat"), 64ull << 20);
    std::filesystem::resize_file(dir.path("temp/big.dat"), 64ull << 20);
    const std::string report =
        "Working Directory: " + dir.dir() + "\nTarget Directory: " + dir.dir("temp") +
        "\nDifferent Files and Lines: 0 Files\n"
        "Same Files and Lines: 1 Files\n\n\n\n       All Files are SAME !!!\n"
        "Not Exist Files in Target Dir.: 0 Files\n";
    TestDir io;
    const std::string outPath = io.path("out"), errPath = io.path("err");
    const std::string workDir = dir.path();
    // Within half a MiB of the program's image, the kernel cannot map it and
    // its stack, or the C library's own start finds no room for its first
    // allocation: either ends the process by SIGSEGV before main (a program
    // linked whole has no loader to say so).
    const std::uint64_t cannotStartBelow = imageSpan(TWINLOOK_CLI) + (std::uint64_t{512} << 10);
    int started = 0, worked = 0;
    // Finely where a start is tight, coarsely past it.
    for (rlim_t kib = 2048; kib <= rlim_t{64} * 1024; kib += kib < 8192 ? kib / 16 : kib / 4) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit limit{kib * 1024, kib * 1024};
            if (::chdir(workDir.c_str()) != 0 || !std::freopen(outPath.c_str(), "w", stdout) ||
                !std::freopen(errPath.c_str(), "w", stderr) ||
                ::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(126);
            }
            ::execl(TWINLOOK_CLI, TWINLOOK_CLI, static_cast<char*>(nullptr));
            ::_exit(126);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::ifstream outFile(outPath), errFile(errPath);
        const std::string out((std::istreambuf_iterator<char>(outFile)), {});
        const std::string err((std::istreambuf_iterator<char>(errFile)), {});
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 126) << "no limit set";
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127 &&
            (err.find("error while loading shared libraries") != std::string::npos ||
             err.find("cannot allocate TLS data structures") != std::string::npos ||
             err.find("Cannot allocate TLS block") != std::string::npos)) {
            continue; // the system's loader could not map the program: nothing of it ran
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV && out.empty() && err.empty() &&
            kib * 1024 < cannotStartBelow) {
            continue; // the program could not start: nothing of it ran
        }
        ++started;
        ASSERT_TRUE(WIFEXITED(status)) << kib << " KiB: died by signal " << WTERMSIG(status);
        if (WEXITSTATUS(status) == 0) {
            ++worked;
            EXPECT_EQ(out, report) << kib << " KiB";
            EXPECT_EQ(err, "") << kib << " KiB";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 2) << kib << " KiB: " << err;
        EXPECT_EQ(out, "") << kib << " KiB";
        EXPECT_EQ(err.rfind("twinlook-cli: ", 0), 0u) << kib << " KiB: " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << kib << " KiB: not one line: " << err;
    }
    EXPECT_GT(started, 0) << "the program never started";
    EXPECT_GT(worked, 0) << "no limit let the run work";
}

} // namespace
} // namespace twinlook
