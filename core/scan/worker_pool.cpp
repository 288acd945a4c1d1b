#include "core/scan/worker_pool.h"

#include "core/scan/run_control.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace twinlook {

namespace {

constexpr std::size_t kPage = 4096;

} // namespace

ReadBuffers::~ReadBuffers() {
    ::operator delete[](data_, std::align_val_t{kPage});
}

std::size_t ReadBuffers::stride(std::size_t bytes) {
    return std::max<std::size_t>((bytes + kPage - 1) / kPage, 1) * kPage;
}

void ReadBuffers::release() {
    ::operator delete[](data_, std::align_val_t{kPage});
    data_ = nullptr;
    size_ = 0;
}

char* ReadBuffers::reserve(std::size_t count, std::size_t bytes) {
    const std::size_t need = count * stride(bytes);
    if (size_ < need) {
        release();
        data_ = static_cast<char*>(::operator new[](need, std::align_val_t{kPage}));
        size_ = need;
    }
    return data_;
}

WorkerPool::WorkerPool(unsigned threads) : threads_(std::max(threads, 1u)) {}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (PoolThread& t : workers_) {
        t.join();
    }
}

void WorkerPool::noteIdle() {
    idle_.store(capacity_ > claimed_ ? capacity_ - claimed_ : 0, std::memory_order_relaxed);
}

void WorkerPool::retireThreads() {
    std::vector<PoolThread> retired;
    {
        const std::lock_guard lock(mutex_);
        capacity_ = 0;
        quit_ = true; // each thread ends once the tasks handed out have run
        noteIdle();
        retired.swap(workers_);
    }
    wake_.notify_all();
    for (PoolThread& t : retired) {
        t.join();
    }
    const std::lock_guard lock(mutex_);
    quit_ = false;
}

#ifdef __linux__
StartPlace::StartPlace() {
    if (::sched_getaffinity(0, sizeof all_, &all_) != 0) {
        return;
    }
    starter_ = ::sched_getcpu();
    others_ = all_;
    if (starter_ >= 0 && starter_ < CPU_SETSIZE) {
        CPU_CLR(static_cast<std::size_t>(starter_), &others_);
    }
    apart_ = CPU_COUNT(&others_) > 0 && CPU_COUNT(&others_) < CPU_COUNT(&all_);
}

bool StartPlace::leaveTheStarter() const {
    if (!apart_ || ::sched_getcpu() != starter_) {
        return false;
    }
    const bool moved = ::sched_setaffinity(0, sizeof others_, &others_) == 0;
    ::sched_setaffinity(0, sizeof all_, &all_);
    return moved;
}
#else
StartPlace::StartPlace() = default;

bool StartPlace::leaveTheStarter() const {
    return false;
}
#endif

bool WorkerPool::startOne() {
    if (!place_) {
        place_.emplace();
    }
    try {
        workers_.emplace_back();
    } catch (const std::bad_alloc&) {
        capacity_ = static_cast<unsigned>(workers_.size()); // no room to keep one more
        return false;
    }
    if (!workers_.back().start([](void* pool) { threadMain(static_cast<WorkerPool*>(pool)); },
                               this)) {
        workers_.pop_back();
        capacity_ = static_cast<unsigned>(workers_.size()); // fewer threads, the same results
        return false;
    }
    return true;
}

void WorkerPool::threadMain(WorkerPool* pool) {
    (void)pool->place_->leaveTheStarter();
    ReadBuffers own;
    pool->serve(own);
}

void WorkerPool::serve(ReadBuffers& buffers) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return; // quit_, with nothing left to do
        }
        std::function<void(ReadBuffers&)> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task(buffers);
        task = nullptr;
        buffers.release(); // a thread with nothing to do holds no memory
        lock.lock();
        --claimed_;
        noteIdle();
    }
}

bool WorkerPool::tryHelp(std::function<void(ReadBuffers&)> task) {
    if (threads_ < 2) {
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        if (quit_ ||
            (claimed_ >= workers_.size() && (workers_.size() >= capacity_ || !startOne()))) {
            noteIdle();
            return false;
        }
        try {
            tasks_.push_back(std::move(task));
        } catch (const std::bad_alloc&) {
            return false; // as if every thread were busy
        }
        ++claimed_;
        noteIdle();
    }
    wake_.notify_one();
    return true;
}

unsigned WorkerPool::idleThreads() const {
    return idle_.load(std::memory_order_relaxed);
}

void WorkerPool::forEachIndex(std::size_t count, RunControl* control,
                              const std::function<std::uint64_t(std::size_t, ReadBuffers&)>& body) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> anyGivenBack{false};
    std::exception_ptr error;
    std::mutex loopMutex; // over error, running, inLoop and givenBack
    std::condition_variable helpersDone;
    unsigned running = 0;
    // Threads that take indices or are about to, the caller's own among
    // them, and the indices given back by those that could not get their
    // buffers: the others take them, so a run fails for want of memory only
    // when its last thread cannot go on.
    unsigned inLoop = 1;
    std::vector<std::size_t> givenBack;
    // Room for an index given back by every thread at once: a give-back,
    // which comes when memory ran out, allocates nothing.
    givenBack.reserve(threads_);
    bool retired = false; // the caller's own: the pool's threads have ended

    // Under loopMutex: an index given back, if there is one.
    auto takeGivenBack = [&](std::size_t& i) {
        if (givenBack.empty()) {
            return false;
        }
        i = givenBack.back();
        givenBack.pop_back();
        anyGivenBack = !givenBack.empty();
        return true;
    };
    // The next index to run; false once there is none, and the thread is
    // out of the loop.
    auto take = [&](std::size_t& i, bool caller) {
        if (!failed.load(std::memory_order_relaxed) &&
            (control == nullptr || !control->stopRequested())) {
            if (!anyGivenBack.load(std::memory_order_relaxed)) {
                i = next.fetch_add(1, std::memory_order_relaxed);
                if (i < count) {
                    return true;
                }
            }
            // Leaving is decided under the lock, where indices are given
            // back: none is left behind by a thread that looked a moment
            // before.
            std::unique_lock lock(loopMutex);
            if (takeGivenBack(i)) {
                return true;
            }
            // The caller leaves last: an index that a helper gives back once
            // the caller has run out of its own is the caller's to run, so a
            // helper without memory never finds itself alone with it.
            if (caller) {
                helpersDone.wait(
                    lock, [&] { return running == 0 || !givenBack.empty() || failed.load(); });
                if (!failed.load() && takeGivenBack(i)) {
                    return true;
                }
            }
            --inLoop;
            return false;
        }
        const std::lock_guard lock(loopMutex);
        --inLoop;
        return false;
    };
    // Runs the next index; false once the thread is out of the loop. A
    // thread out of the loop gives its buffers back: the threads still in it
    // may need the memory, the last one above all.
    auto runNext = [&](ReadBuffers& buffers, std::uint64_t& read, bool caller) {
        std::size_t i = 0;
        if (!take(i, caller)) {
            buffers.release();
            return false;
        }
        try {
            read += body(i, buffers);
        } catch (const std::bad_alloc&) {
            if (caller && !retired) {
                // The caller keeps its buffers: what it lacks, the helpers
                // hold, in buffers and stacks. It gives the index back and
                // waits until the helpers have left the loop (having run
                // what they could); then the pool's threads end, and the
                // caller runs what is left alone, where one thread would.
                {
                    std::unique_lock lock(loopMutex);
                    givenBack.push_back(i);
                    anyGivenBack = true;
                    helpersDone.wait(lock, [&] { return running == 0; });
                }
                retireThreads();
                retired = true;
                return true;
            }
            const std::lock_guard lock(loopMutex);
            if (inLoop > 1) {
                buffers.release();
                givenBack.push_back(i);
                anyGivenBack = true;
                --inLoop;
                helpersDone.notify_all();
                return false;
            }
            if (!error) {
                error = std::current_exception();
            }
            failed = true;
            helpersDone.notify_all();
        } catch (...) {
            const std::lock_guard lock(loopMutex);
            if (!error) {
                error = std::current_exception();
            }
            failed = true;
            helpersDone.notify_all();
        }
        return true;
    };
    auto help = [&](ReadBuffers& buffers) {
        std::uint64_t read = 0;
        while (runNext(buffers, read, false)) {
        }
        // Under the lock: the caller may return as soon as it sees 0.
        const std::lock_guard lock(loopMutex);
        --running;
        helpersDone.notify_all();
    };

    std::uint64_t read = 0;
    std::uint64_t done = 0; // indices the caller has run
    unsigned helping = 0;   // threads handed the loop
    while (runNext(callerBuffers_, read, true)) {
        ++done;
        // Threads join once the caller has read kHelpFrom and the indices
        // left promise as much again at the caller's rate so far: the end of
        // a run of small pairs is not worth the threads' start. A thread may
        // still be busy with a large pair's chunks, or about to return from
        // them: it is asked again after the caller's next index, so that no
        // thread stays out of the loop for the rest of the run.
        const std::size_t taken = next.load(std::memory_order_relaxed);
        const std::uint64_t left = taken < count ? count - taken : 0;
        while (helping + 1 < threads_ && read >= kHelpFrom && left > 0 &&
               read / done * left >= kHelpFrom) {
            {
                const std::lock_guard lock(loopMutex);
                ++running;
                ++inLoop;
            }
            if (!tryHelp(help)) {
                const std::lock_guard lock(loopMutex);
                --running;
                --inLoop;
                break;
            }
            ++helping;
        }
    }
    std::unique_lock lock(loopMutex);
    helpersDone.wait(lock, [&] { return running == 0; });
    if (retired) {
        // Threads start by need again for whatever the pool is asked next.
        const std::lock_guard poolLock(mutex_);
        capacity_ = threads_ - 1;
        noteIdle();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

std::size_t PoolThread::stackSize() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return kStackSize * 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return kStackSize * 16;
#else
    return kStackSize;
#endif
#else
    return kStackSize;
#endif
}

PoolThread::PoolThread(PoolThread&& other) noexcept
    :
#ifdef _WIN32
      handle_(std::exchange(other.handle_, nullptr)),
#else
      thread_(other.thread_), stack_(std::exchange(other.stack_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
#endif
      running_(std::exchange(other.running_, false)) {
}

PoolThread::~PoolThread() {
    join();
}

#ifdef _WIN32
namespace {

struct Start {
    void (*entry)(void*);
    void* arg;
};

DWORD WINAPI startThread(LPVOID start) {
    const Start s = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    s.entry(s.arg);
    return 0;
}

} // namespace

bool PoolThread::start(void (*entry)(void*), void* arg) {
    auto* s = new (std::nothrow) Start{entry, arg};
    if (s == nullptr) {
        return false;
    }
    handle_ = ::CreateThread(nullptr, stackSize(), startThread, s,
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle_ == nullptr) {
        delete s;
        return false;
    }
    running_ = true;
    return true;
}

void PoolThread::join() {
    if (running_) {
        ::WaitForSingleObject(handle_, INFINITE);
        ::CloseHandle(handle_);
        handle_ = nullptr;
        running_ = false;
    }
}
#else
namespace {

struct Start {
    void (*entry)(void*);
    void* arg;
};

extern "C" void* startThread(void* start) {
    const Start s = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    s.entry(s.arg);
    return nullptr;
}

} // namespace

bool PoolThread::start(void (*entry)(void*), void* arg) {
    // The stack and a guard page below it, which ends a thread that ran past
    // its stack instead of letting it write into whatever lies there.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t size = (stackSize() + page - 1) / page * page;
    void* mapped = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    if (::mprotect(mapped, page, PROT_NONE) != 0) {
        ::munmap(mapped, size + page);
        return false;
    }
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        ::munmap(mapped, size + page);
        return false;
    }
    auto* s = new (std::nothrow) Start{entry, arg};
    bool started = false;
    if (s != nullptr &&
        ::pthread_attr_setstack(&attributes, static_cast<char*>(mapped) + page, size) == 0) {
        started = ::pthread_create(&thread_, &attributes, startThread, s) == 0;
    }
    ::pthread_attr_destroy(&attributes);
    if (!started) {
        delete s;
        ::munmap(mapped, size + page);
        return false;
    }
    stack_ = mapped;
    mapped_ = size + page;
    running_ = true;
    return true;
}

void PoolThread::join() {
    if (running_) {
        ::pthread_join(thread_, nullptr);
        ::munmap(stack_, mapped_);
        stack_ = nullptr;
        mapped_ = 0;
        running_ = false;
    }
}
#endif

void boundMallocArenas() {
#if defined(__GLIBC__)
    // One arena for all threads: the pool's threads allocate little (their
    // buffers are large blocks, which glibc maps apart from any arena, and
    // small blocks come from each thread's cache first), so sharing costs
    // nothing measurable, while every further arena reserves 64 MiB.
    (void)::mallopt(M_ARENA_MAX, 1);
#endif
}

unsigned defaultJobs() {
#ifdef __linux__
    // The cores this process may run on (taskset, cgroups), not all there are;
    // asked first, since the count of all of them costs a read of sysfs.
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return std::clamp(static_cast<unsigned>(CPU_COUNT(&cpus)), 1u, kMaxDefaultJobs);
    }
#endif
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDefaultJobs);
}

} // namespace twinlook
