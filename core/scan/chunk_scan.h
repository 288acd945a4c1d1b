// What the two scans of a large pair share (core/scan/prefix_scan.h,
// core/scan/style_scan.h): the lock, a thread's chunk buffers, the helpers.
//
// Words the scans use:
// - side: one of the two files, the source or the target.
// - chunk: a stretch of a side that one thread reads and compares at once
//   (ParallelOptions::chunkSize); chunks are taken in turn by any thread.
// - settle: take a chunk's result into what is agreed so far, in the files'
//   order, whatever order the threads finished in.
// - form: a side's bytes without the LF of each CR LF. Two sides whose line
//   ends differ only as CR LF against CR have the same form, so the style
//   scan compares forms where byte offsets no longer match.
// - plain side: a side read as it is, because its first chunk holds no CR
//   LF: its bytes are its form until a CR LF in it stops the scan.
// - hand-over: where a scan stops and the sequential comparator takes over,
//   as a ResumePoint (offsets in both files, lines so far, line-end state).
// - lead: the thread that runs the pair (the caller); helpers: the pool's
//   threads that come to help it while the scan runs.
#pragma once

#include "core/scan/worker_pool.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

namespace twinlook::scan {

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

// The scans' lock is held for a few hundred cycles at a time by threads that
// come for it once or twice a chunk, so a thread that finds it taken tries
// again for a moment before it sleeps: sleeping at once cost a futex call or
// two a chunk on the scan of line ends of two forms, and a third of its time.
using ScanLock = std::unique_lock<std::mutex>;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

inline void relock(ScanLock& lock) {
    for (int i = 0; i < 200; ++i) {
        if (lock.try_lock()) {
            return;
        }
        pause();
    }
    lock.lock();
}

inline ScanLock lockScan(std::mutex& mutex) {
    ScanLock lock(mutex, std::defer_lock);
    relock(lock);
    return lock;
}

// A thread's buffers for one chunk of each file.
struct ChunkBuffers {
    ChunkBuffers(ReadBuffers& buffers, std::size_t chunk)
        : source(buffers.reserve(2, chunk)), target(source + ReadBuffers::stride(chunk)) {}
    char* source;
    char* target;
};

// The threads of the pool that help with one scan: asked for one at a time
// while the scan runs, each counted until its part returns, so that the scan
// can wait for all of them before it ends. Every member is called under the
// scan's lock.
class Helpers {
public:
    Helpers(WorkerPool& pool, std::mutex& mutex, std::condition_variable& wake, unsigned most)
        : pool_(pool), mutex_(mutex), wake_(wake), most_(most) {}

    bool wanted() const { return asked_ < most_; }

    // Hands part to a thread of the pool that has nothing to do, if there is
    // one; part runs without the lock.
    // No memory for the hand-over is no help: the scan goes on without it.
    void askOne(std::function<void(ReadBuffers&)> part) {
        ++running_;
        bool taken = false;
        try {
            taken = pool_.tryHelp([this, part = std::move(part)](ReadBuffers& own) {
                part(own);
                ScanLock lock = lockScan(mutex_);
                --running_;
                wake_.notify_all();
            });
        } catch (const std::bad_alloc&) {
        }
        if (taken) {
            ++asked_;
        } else {
            --running_;
        }
    }

    void waitForAll(ScanLock& lock) {
        wake_.wait(lock, [this] { return running_ == 0; });
    }

private:
    WorkerPool& pool_;
    std::mutex& mutex_;
    std::condition_variable& wake_;
    const unsigned most_;
    unsigned running_ = 0; // parts that have not returned
    unsigned asked_ = 0;
};

} // namespace twinlook::scan
