#include "cli/progress_line.h"

#include "core/report/progress_text.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

namespace twinlook {

namespace {

#ifdef _WIN32
long long writeSome(int fd, const char* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

// A console that takes the line's escape sequence (Windows 10 and later, once
// asked to); any other console gets no line rather than stray characters.
bool isTerminal(int fd) {
    if (::_isatty(fd) == 0) {
        return false;
    }
    const HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return ::GetConsoleMode(console, &mode) &&
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
#else
ssize_t writeSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}
#endif

constexpr auto kTick = std::chrono::milliseconds(200);
// Carriage return to the line's start; erase to its end.
constexpr char kClear[] = "\r\033[K";

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const auto n = writeSome(fd, data, size);
        if (n <= 0) {
            return; // a line that cannot be shown is not worth an error
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::unique_ptr<ProgressLine> ProgressLine::forTerminal(int fd) {
    if (!isTerminal(fd)) {
        return nullptr;
    }
    return std::make_unique<ProgressLine>(fd);
}

std::string ProgressLine::text(std::size_t done, std::size_t files, std::uint64_t bytes,
                               Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // A tree's run knows its files only once its walk has ended: files is 0 then.
    std::string line = "twinlook-cli: " + std::to_string(done) +
                       (files == 0 ? std::string() : " of " + std::to_string(files)) + " files, " +
                       byteCount(bytes);
    if (seconds > 0) {
        line += ", " + byteCount(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) +
                "/s";
    }
    return line;
}

void ProgressLine::start(std::size_t files, Clock::duration delay) {
    reset(files);
    const Clock::time_point begin = Clock::now();
#ifndef _WIN32
    // The ticker never takes the interrupt: its handler waits for the
    // terminal, which the ticker may hold, and must not wait for itself.
    sigset_t interrupt, before;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &before);
#endif
    ticker_ = std::thread([this, begin, delay] {
        std::unique_lock lock(lock_);
        if (wake_.wait_until(lock, begin + delay, [this] { return finished_; })) {
            return;
        }
        do {
            show(Clock::now() - begin);
        } while (!wake_.wait_for(lock, kTick, [this] { return finished_; }));
    });
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

void ProgressLine::finish() {
    if (ticker_.joinable()) {
        {
            const std::lock_guard lock(lock_);
            finished_ = true;
        }
        wake_.notify_all();
        ticker_.join();
    }
    clear();
    shown_ = false;
}

void ProgressLine::show(Clock::duration elapsed) {
    const ProgressCounts now = counts();
    const std::string line = kClear + text(now.done, now.files, now.bytes, elapsed);
    if (terminalTaken_.exchange(true)) {
        return; // the interrupt has it, to clear the line for good
    }
    shown_ = true;
    writeAll(fd_, line.data(), line.size());
    terminalTaken_.store(false);
}

void ProgressLine::clear() const {
    if (shown_) {
        writeAll(fd_, kClear, sizeof kClear - 1);
    }
}

void ProgressLine::clearFromSignal() const {
    // Waits out a line being written, then keeps the terminal: no line can
    // follow the clearing before the process ends.
    while (terminalTaken_.exchange(true)) {
    }
    clear();
}

} // namespace twinlook
