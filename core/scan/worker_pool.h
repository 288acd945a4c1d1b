// The threads of one comparison run: started when the run turns out to need
// them, kept until it ends, each with read buffers of its own. They take the
// indices of a loop in turn, and a thread with nothing to do helps with a
// large pair that is still being compared.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif
#ifndef _WIN32
#include <pthread.h>
#endif

namespace twinlook {

class RunControl;

// One thread's read buffers: page-aligned (the page cache copies into them
// fastest so), grown on demand and kept from one pair to the next (most pairs
// are small, and a fresh buffer costs a mapping and its page faults); see
// docs/benchmarks.md, "Why the scans and the pool are as they are".
class ReadBuffers {
public:
    ReadBuffers() = default;
    ~ReadBuffers();
    ReadBuffers(const ReadBuffers&) = delete;
    ReadBuffers& operator=(const ReadBuffers&) = delete;

    // count buffers of at least bytes each, every one starting on a page of
    // its own, one after the other: the first at the pointer returned, the
    // next stride(bytes) further on. Valid until the next call.
    char* reserve(std::size_t count, std::size_t bytes);
    static std::size_t stride(std::size_t bytes);
    // Gives the memory back; the next reserve() takes it anew.
    void release();

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Where a pool's new thread runs first. Linux may queue it on the core of
// the thread that started it and leave it there, the two taking turns, while
// another core stands idle. Such a thread moves itself to the other cores
// once, then takes all of the process's cores back, so that where it runs
// later stays Linux's choice; a thread Linux placed apart is left alone.
// Elsewhere nothing is done.
class StartPlace {
public:
    StartPlace(); // on the starting thread
    // On the new thread; true when it was on the starter's core and moved.
    bool leaveTheStarter() const;
    int starter() const { return starter_; } // the starter's core, -1 if not known

private:
    int starter_ = -1;
#ifdef __linux__
    cpu_set_t all_{};    // the process's cores
    cpu_set_t others_{}; // those but the starter's
    bool apart_ = false; // there are others
#endif
};

// A thread with a small stack of its own size: a pool's thread compares
// through buffers on the heap and needs little stack, and the 8 MiB that
// threads get by default, times a thousand threads, would take a limited
// address space (ulimit -v) for stacks alone. Started through the platform's
// own call, as the standard thread cannot be given a stack size. On POSIX
// the stack is mapped here and unmapped after the join: the C library keeps
// the stacks of threads it mapped itself for reuse (glibc up to 40 MiB), so
// that a pool's ended threads would still hold the address space.
class PoolThread {
public:
    // kStackSize, more under the sanitizers, whose frames are larger.
    static std::size_t stackSize();

    PoolThread() = default;
    PoolThread(PoolThread&& other) noexcept;
    PoolThread& operator=(PoolThread&&) = delete;
    PoolThread(const PoolThread&) = delete;
    PoolThread& operator=(const PoolThread&) = delete;
    ~PoolThread(); // joins a thread that was started and not joined

    // Runs entry(arg) on a new thread; false, and nothing runs, when the
    // system cannot start one (no memory for its stack, too many threads).
    bool start(void (*entry)(void*), void* arg);
    void join();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    pthread_t thread_{};
    void* stack_ = nullptr; // mapped here, unmapped after the join
    std::size_t mapped_ = 0;
#endif
    bool running_ = false;
};

inline constexpr std::size_t kStackSize = std::size_t{256} << 10;

// Bounds the C library's per-thread heaps (glibc gives each thread an arena
// of 64 MiB of address space, reserved at its first allocation, more than a
// limited address space holds for a few threads): called first in main.
// Nothing where the C library has no such arenas.
void boundMallocArenas();

// How many threads a run keeps busy at most, the caller's own among them.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return threads_; }

    // The buffers of the thread that made the pool.
    ReadBuffers& callerBuffers() { return callerBuffers_; }

    // Calls body(i, buffers) for every i in [0, count), with the buffers of
    // the thread it runs on; body returns the bytes it read. The caller takes
    // indices first; the pool's threads join in once the caller has read
    // kHelpFrom bytes and the indices left, at the bytes an index so far,
    // come to as much again, so that a run of small pairs starts no thread.
    // Returns once every call has returned. After control asks to stop, no
    // index is started. A helper whose body throws std::bad_alloc (no memory
    // for its buffers) gives that index back and leaves; body must be one
    // that may run an index again. When the caller's body throws it, the
    // caller gives the index back too and waits until the helpers have left
    // the loop; then the pool's threads end (their stacks and buffers go
    // back) and the caller runs what is left alone: a loop fails for want of
    // memory only where one thread would. Any other exception, or
    // std::bad_alloc on the caller alone, stops the loop and is rethrown here.
    void forEachIndex(std::size_t count, RunControl* control,
                      const std::function<std::uint64_t(std::size_t, ReadBuffers&)>& body);

    // Hands task to a thread of the pool that has nothing to do now, starting
    // one more thread when every started one is busy and the pool may have
    // more; false, and task is not run, when every thread is busy, or no
    // thread could start, or there is no memory to hand it over. A thread
    // that cannot start lowers the pool's count for the rest of its life.
    // A thread gives its buffers back after each task, so that threads with
    // nothing to do hold no memory that another thread may need. task must
    // not throw.
    bool tryHelp(std::function<void(ReadBuffers&)> task);

    // How many threads of the pool would take a task now (those not started
    // yet counted in, less any that could not start). Read without the lock, as every pair of a run
    // asks it: a hint that may be a moment old.
    unsigned idleThreads() const;

    static constexpr std::uint64_t kHelpFrom = std::uint64_t{512} << 10;

private:
    bool startOne(); // under the lock: one more thread; false if it could not start
    // Ends every thread once the tasks handed out have run, and starts none
    // again until the loop ends. On the pool's maker, with no task of its
    // own outstanding.
    void retireThreads();
    void noteIdle(); // under the lock: idle_ from capacity_ and claimed_
    void serve(ReadBuffers& buffers);
    static void threadMain(WorkerPool* pool);

    const unsigned threads_;
    ReadBuffers callerBuffers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(ReadBuffers&)>> tasks_;
    std::vector<PoolThread> workers_;  // started, one at a time as tasks find no idle thread
    unsigned capacity_ = threads_ - 1; // threads the pool may have: lowered when one cannot start
    unsigned claimed_ = 0;             // threads handed a task that has not returned yet
    std::atomic<unsigned> idle_{capacity_}; // capacity_ less claimed_, as idleThreads() tells
    std::optional<StartPlace> place_;       // taken when the first thread starts
    bool quit_ = false;
};

// The default number of threads of a run: the cores the process may use,
// capped where more threads stop paying (memory bandwidth is shared) and
// memory would grow.
inline constexpr unsigned kMaxDefaultJobs = 8;
unsigned defaultJobs();

} // namespace twinlook
