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
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace twinlook {

class RunControl;

// One thread's read buffers: page-aligned, grown on demand and kept from one
// pair to the next. Page-aligned, since copying from the page cache into a
// buffer that is not ran several times slower on some CPUs (16-byte-aligned
// malloc memory took 5x as long on AMD Zen 3); kept, since most pairs are
// small and a fresh buffer of this size costs an mmap, a munmap and page
// faults every time.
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
    // come to as much again, so that a run of small pairs starts no thread
    // (512 KiB: 1 MiB left a run of 500 pairs of 1..64 KiB 8% slower; 100
    // pairs of 4 KiB took 25% longer with seven threads started after 64).
    // Returns once every call has returned. After control asks to stop, no
    // index is started. A thread whose body throws std::bad_alloc (no memory
    // for its buffers) while other threads are still in the loop gives that
    // index back to them and leaves; body must be one that may run an index
    // again. Any other exception, or std::bad_alloc on the last thread, stops
    // the loop and is rethrown here.
    void forEachIndex(std::size_t count, RunControl* control,
                      const std::function<std::uint64_t(std::size_t, ReadBuffers&)>& body);

    // Hands task to a thread of the pool that has nothing to do now, starting
    // the threads if they are not yet; false, and task is not run, when every
    // thread is busy or there is no memory to hand it over. task must not
    // throw.
    bool tryHelp(std::function<void(ReadBuffers&)> task);

    // How many threads of the pool would take a task now (those not started
    // yet counted in). Read without the lock, as every pair of a run asks it:
    // a hint that may be a moment old.
    unsigned idleThreads() const;

    static constexpr std::uint64_t kHelpFrom = std::uint64_t{512} << 10;

private:
    void startThreads(); // under the lock
    void noteIdle();     // under the lock: idle_ from workers_ and claimed_
    void serve(ReadBuffers& buffers);

    const unsigned threads_;
    ReadBuffers callerBuffers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(ReadBuffers&)>> tasks_;
    std::vector<std::thread> workers_;
    unsigned claimed_ = 0;                     // threads handed a task that has not returned yet
    std::atomic<unsigned> idle_{threads_ - 1}; // the threads not claimed, as idleThreads() tells
    bool started_ = false;
    bool quit_ = false;
};

// Where a pool's new thread runs first. Linux may queue it on the core of
// the thread that started it and leave it there, the two taking turns, while
// another core stands idle: for all of a 50 ms run in a third of the runs on
// two cores (taskset, in a VM). Such a thread moves itself to the other
// cores once, then takes all of the process's cores back, so that where it
// runs later stays Linux's choice. A thread Linux placed apart, as on most
// runs, is left alone: moving every thread made a run on 13 cores take a
// third longer. Elsewhere nothing is done.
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

// The default number of threads of a run: the cores the process may use,
// capped where more threads stop paying (memory bandwidth is shared) and
// memory would grow.
inline constexpr unsigned kMaxDefaultJobs = 8;
unsigned defaultJobs();

} // namespace twinlook
