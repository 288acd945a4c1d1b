// The threads of a run: every index once, threads free again after a loop,
// none started for small work, help only from threads with nothing to do, a
// stop request and an exception end a loop.
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#endif

namespace twinlook {
namespace {

class StopAfter : public RunControl {
public:
    explicit StopAfter(int calls) : left_(calls) {}
    bool stopRequested() const override { return left_.load() <= 0; }
    void fileDone(std::size_t) override { --left_; }

private:
    std::atomic<int> left_;
};

// How many tasks the pool's threads take at once: each task waits until the
// count is known. Every thread the pool has is free again afterwards.
unsigned freeThreads(WorkerPool& pool) {
    // A thread is free again a moment after its last task returned; a hang
    // guard, not a speed claim.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.idleThreads() < pool.threads() - 1 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<unsigned> running{0};
    unsigned taken = 0;
    while (taken <= pool.threads() && pool.tryHelp([&](ReadBuffers&) {
        ++running;
        {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        }
        --running; // the last touch of this frame's locals
    })) {
        ++taken;
    }
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    while ((running.load() > 0 || pool.idleThreads() < taken) &&
           std::chrono::steady_clock::now() < giveUp + std::chrono::seconds(30)) {
        std::this_thread::yield();
    }
    return taken;
}

TEST(ForEachIndex, CallsTheBodyOnceForEveryIndexOnSeveralThreads) {
    for (const unsigned threads : {1u, 2u, 7u}) {
        for (const std::size_t count :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{500}}) {
            WorkerPool pool(threads);
            std::vector<std::atomic<int>> calls(count);
            std::mutex mutex;
            std::set<std::thread::id> ids;
            pool.forEachIndex(count, nullptr, [&](std::size_t i, ReadBuffers&) {
                ++calls[i];
                const std::lock_guard lock(mutex);
                ids.insert(std::this_thread::get_id());
                return WorkerPool::kHelpFrom; // every index a large one
            });
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(calls[i].load(), 1) << "index " << i << ", " << threads << " threads";
            }
            EXPECT_LE(ids.size(), std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
            // Every thread is free again.
            EXPECT_EQ(freeThreads(pool), threads - 1) << threads << " threads, " << count;
        }
    }
}

TEST(ForEachIndex, UsesEveryThreadOnceTheWorkIsLarge) {
    // The first index reads much; each of the four after it waits until all
    // four run at once: only four threads make that possible.
    WorkerPool pool(4);
    std::atomic<int> arrived{0};
    std::atomic<int> together{0};
    pool.forEachIndex(5, nullptr, [&](std::size_t i, ReadBuffers&) -> std::uint64_t {
        if (i == 0) {
            return WorkerPool::kHelpFrom;
        }
        ++arrived;
        // A hang guard only: with four threads all arrive at once.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (arrived.load() < 4 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        together += arrived.load() == 4;
        return 0;
    });
    EXPECT_EQ(together.load(), 4);
}

TEST(ForEachIndex, AThreadBusyWhenTheLoopWantedItJoinsOnceFree) {
    // Index 0 reads much but first hands every other thread a task of its
    // own (a large pair's chunks), which lasts until index 1 has begun. The
    // threads are free from then on, and the four last indices, each waiting
    // until all four run at once, need them all.
    WorkerPool pool(4);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> held{0};
    std::atomic<int> arrived{0};
    std::atomic<int> together{0};
    // Hang guards only: with the threads joining, nobody waits for them.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pool.forEachIndex(6, nullptr, [&](std::size_t i, ReadBuffers&) -> std::uint64_t {
        if (i == 0) {
            while (pool.tryHelp([&](ReadBuffers&) {
                ++held;
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
                --held;
            })) {
            }
            return WorkerPool::kHelpFrom;
        }
        if (i == 1) {
            {
                const std::lock_guard lock(mutex);
                release = true;
            }
            released.notify_all();
            while (pool.idleThreads() < 3 && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::yield();
            }
            return 0;
        }
        ++arrived;
        while (arrived.load() < 4 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        together += arrived.load() == 4;
        return 0;
    });
    EXPECT_EQ(held.load(), 0);
    EXPECT_EQ(together.load(), 4);
}

TEST(ForEachIndex, ARunOfSmallPairsStartsNoThread) {
    // 60 pairs read less than kHelpFrom in all; 100 read more, but once the
    // first 64 have, the 36 left promise too little to start threads for.
    // Each takes a moment, so that threads, if started, would take some.
    for (const std::size_t count : {std::size_t{60}, std::size_t{100}}) {
        WorkerPool pool(8);
        std::mutex mutex;
        std::set<std::thread::id> ids;
        const std::uint64_t small = WorkerPool::kHelpFrom / 64;
        pool.forEachIndex(count, nullptr, [&](std::size_t, ReadBuffers& buffers) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard lock(mutex);
            ids.insert(std::this_thread::get_id());
            EXPECT_EQ(&buffers, &pool.callerBuffers());
            return small;
        });
        EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()}) << count;
    }
}

TEST(ForEachIndex, EachThreadKeepsItsBuffers) {
    // The buffers a body gets belong to its thread, from one index to the next.
    WorkerPool pool(4);
    std::mutex mutex;
    std::map<std::thread::id, std::set<ReadBuffers*>> seen;
    pool.forEachIndex(400, nullptr, [&](std::size_t, ReadBuffers& buffers) {
        buffers.reserve(2, 1000);
        const std::lock_guard lock(mutex);
        seen[std::this_thread::get_id()].insert(&buffers);
        return WorkerPool::kHelpFrom;
    });
    std::set<ReadBuffers*> all;
    for (const auto& [id, buffers] : seen) {
        EXPECT_EQ(buffers.size(), 1u);
        all.insert(buffers.begin(), buffers.end());
    }
    EXPECT_EQ(all.size(), seen.size()); // no two threads share buffers
}

TEST(ForEachIndex, StartsNoIndexAfterAStopRequest) {
    WorkerPool pool(3);
    StopAfter control(5);
    std::atomic<int> calls{0};
    pool.forEachIndex(1000, &control, [&](std::size_t i, ReadBuffers&) {
        ++calls;
        control.fileDone(i);
        return WorkerPool::kHelpFrom;
    });
    // Each thread may have been inside one call when the fifth ended.
    EXPECT_GE(calls.load(), 5);
    EXPECT_LE(calls.load(), 5 + 2);
}

TEST(ForEachIndex, AnExceptionEndsTheLoopAndReachesTheCaller) {
    WorkerPool pool(4);
    std::atomic<int> calls{0};
    EXPECT_THROW(pool.forEachIndex(1000, nullptr,
                                   [&](std::size_t i, ReadBuffers&) {
                                       ++calls;
                                       if (i == 10) {
                                           throw std::runtime_error("boom");
                                       }
                                       // Slow enough that the throw comes long
                                       // before the indices run out.
                                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                       return WorkerPool::kHelpFrom;
                                   }),
                 std::runtime_error);
    EXPECT_LT(calls.load(), 1000);
    EXPECT_EQ(freeThreads(pool), 3u);
}

// A thread that cannot get its buffers gives its index back and leaves the
// loop; the others run it. The caller waits for the helpers to leave, and
// once the pool's threads have ended (their memory back) runs what is left
// alone; only when it fails then does the failure end the loop. The body
// throws what a reserve that finds no memory throws (a real one is run under
// ulimit by bench/memory_limit.sh: a sanitizer ends the process on it).
struct NoMemoryCase {
    const char* name;
    bool callerFails; // from its second index on (the first one brings the helpers in)
    bool helpersFail; // on every index
    bool runFails;
    bool callerFailsOnlyBesideHelpers = false; // once alone, it has memory again
};

class ForEachIndexNoMemory : public ::testing::TestWithParam<NoMemoryCase> {};

TEST_P(ForEachIndexNoMemory, GivesTheIndexToAThreadThatHasItsBuffers) {
#ifdef _WIN32
    // Under Wine, with the whole suite running at once, the threads did not
    // always meet in the loop as the case needs (seen in one full run of
    // two, never when run alone). The loop is the same code on every
    // platform; its rule is checked where threads start on time.
    GTEST_SKIP() << "needs threads that start while the caller is in the loop";
#endif
    const NoMemoryCase& c = GetParam();
    constexpr std::size_t kCount = 200;
    WorkerPool pool(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> ran(kCount);
    std::atomic<int> callerRan{0};
    std::atomic<int> refused{0};
    std::atomic<int> callerRefused{0};
    std::atomic<bool> helperIn{false};
    auto body = [&](std::size_t i, ReadBuffers& buffers) -> std::uint64_t {
        const bool onCaller = std::this_thread::get_id() == caller;
        // The threads meet in the loop whatever their pace (Wine starts threads
        // late and sleeps long): the caller goes on past its first index once
        // a helper is in, and a helper that can run stays in until the caller
        // has been refused, so that there is a thread to take its index.
        const auto waitFor = [](const auto& ready) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!ready() && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
        };
        if (!onCaller) {
            helperIn = true;
            if (c.callerFails && !c.helpersFail) {
                waitFor([&] { return refused.load() > 0; });
            }
        } else if (callerRan.load() == 1) {
            waitFor([&] { return helperIn.load(); });
        }
        const bool fails = onCaller
                               ? c.callerFails && callerRan.load() > 0 &&
                                     !(c.callerFailsOnlyBesideHelpers && callerRefused.load() > 0)
                               : c.helpersFail;
        callerRefused += onCaller && fails;
        if (fails) {
            ++refused;
            throw std::bad_alloc();
        }
        buffers.reserve(1, 4096);
        ++ran[i];
        callerRan += onCaller;
        // Slow enough that the helpers are in the loop while indices are left.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return WorkerPool::kHelpFrom;
    };
    if (c.runFails) {
        EXPECT_THROW(pool.forEachIndex(kCount, nullptr, body), std::bad_alloc);
    } else {
        EXPECT_NO_THROW(pool.forEachIndex(kCount, nullptr, body));
        for (std::size_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(ran[i].load(), 1) << "index " << i;
        }
    }
    EXPECT_GT(refused.load(), 0) << "no thread was refused its buffers: the case shows nothing";
    EXPECT_EQ(freeThreads(pool), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForEachIndexNoMemory,
    ::testing::Values(NoMemoryCase{"TheHelpersHaveNone", false, true, false},
                      NoMemoryCase{"TheCallerHasNone", true, false, false},
                      NoMemoryCase{"NoThreadHasAny", true, true, true},
                      NoMemoryCase{"TheCallerAloneHasEnough", true, true, false, true}),
    [](const ::testing::TestParamInfo<NoMemoryCase>& row) { return row.param.name; });

TEST(WorkerPool, HelpGoesOnlyToThreadsWithNothingToDo) {
    for (const unsigned threads : {1u, 2u, 5u}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        EXPECT_EQ(freeThreads(pool), threads - 1);
        EXPECT_EQ(pool.idleThreads(), threads - 1);
        // The same threads serve again, task after task.
        std::atomic<int> done{0};
        for (int round = 0; round < 50; ++round) {
            while (threads > 1 && !pool.tryHelp([&](ReadBuffers&) { ++done; })) {
                std::this_thread::yield();
            }
        }
        while (threads > 1 && done.load() < 50) {
            std::this_thread::yield();
        }
        EXPECT_EQ(done.load(), threads > 1 ? 50 : 0);
    }
    EXPECT_EQ(WorkerPool(0).threads(), 1u);
    EXPECT_GE(defaultJobs(), 1u);
    EXPECT_LE(defaultJobs(), kMaxDefaultJobs);
}

#ifdef __linux__
// A pool starts a thread only when a task finds every started thread busy,
// and gives each the small stack it asks for.
TEST(WorkerPool, StartsAThreadOnlyForATaskThatFindsNoneFree) {
    const auto threadsNow = [] {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    // A thread started and joined first: a sanitizer's own helper thread,
    // which comes with the process's first thread, is then in the count.
    std::thread([] {}).join();
    const std::size_t before = threadsNow();
    WorkerPool pool(64);
    EXPECT_EQ(threadsNow(), before) << "a pool with no task started threads";
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool release = false;
    std::vector<std::size_t> stacks;
    const auto task = [&](ReadBuffers&) {
        pthread_attr_t attributes;
        std::size_t stack = 0;
        if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
            ::pthread_attr_getstacksize(&attributes, &stack);
            ::pthread_attr_destroy(&attributes);
        }
        std::unique_lock lock(mutex);
        stacks.push_back(stack);
        ++running;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        --running;
        changed.notify_all();
    };
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(pool.tryHelp(task));
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running == n; });
        lock.unlock();
        EXPECT_EQ(threadsNow(), before + static_cast<std::size_t>(n)) << n << " tasks running";
    }
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running == 0; });
    }
    EXPECT_EQ(freeThreads(pool), 63u);
#ifndef __SANITIZE_THREAD__ // ThreadSanitizer gives each thread a stack of its own size
    for (const std::size_t stack : stacks) {
        EXPECT_EQ(stack, PoolThread::stackSize());
    }
#endif
    EXPECT_LE(PoolThread::stackSize(), std::size_t{4} << 20);
}

// Threads start one at a time, as tasks find every started thread busy, each
// with a small stack; under a limit of address space too small for all of
// them, those that cannot start lower the pool's count and every index still
// runs. In a child process, whose limit leaves this one alone.
TEST(WorkerPoolDeathTest, ThreadsThatCannotStartLowerTheCount) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a limit of address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        // The address space in use now, and room for a few dozen small stacks
        // more: not for 1023 of them.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        const rlim_t inUse = static_cast<rlim_t>(pages) * 4096;
        const rlimit limit{inUse + (rlim_t{24} << 20), inUse + (rlim_t{24} << 20)};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            std::_Exit(3);
        }
        boundMallocArenas(); // as the programs do first
        constexpr std::size_t kCount = 4000;
        std::vector<std::atomic<int>> calls(kCount);
        std::atomic<unsigned> most{0};
        std::mutex mutex;
        std::set<std::thread::id> ids;
        try {
            WorkerPool pool(1024);
            pool.forEachIndex(kCount, nullptr, [&](std::size_t i, ReadBuffers& buffers) {
                buffers.reserve(1, 4096);
                ++calls[i];
                {
                    const std::lock_guard lock(mutex);
                    ids.insert(std::this_thread::get_id());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                return WorkerPool::kHelpFrom;
            });
            most = pool.idleThreads();
        } catch (const std::bad_alloc&) {
            std::_Exit(6);
        }
        for (const std::atomic<int>& c : calls) {
            if (c.load() != 1) {
                std::_Exit(4);
            }
        }
        // Some threads helped, fewer than asked for: the count was lowered.
        std::_Exit(ids.size() > 1 && ids.size() < 1024 && most.load() + 1 < 1024 ? 0 : 5);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(ReadBuffers, PageAlignedAndKept) {
    ReadBuffers buffers;
    char* const first = buffers.reserve(2, 5000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 4096, 0u);
    EXPECT_EQ(ReadBuffers::stride(5000), 8192u);
    EXPECT_EQ(ReadBuffers::stride(1), 4096u);
    std::fill(first, first + 2 * ReadBuffers::stride(5000), 'x'); // all of it is there
    EXPECT_EQ(buffers.reserve(1, 4096), first);                   // a smaller request keeps them
    char* const larger = buffers.reserve(2, 1 << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(larger) % 4096, 0u);
    std::fill(larger, larger + (2 << 20), 'y');
}

#ifdef __linux__
TEST(DefaultJobs, CountsOnlyTheCoresTheProcessMayUse) {
    // A thread pinned to one core, as under taskset -c 0.
    unsigned jobs = 0;
    std::thread pinned([&] {
        cpu_set_t allowed;
        ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        std::size_t first = 0;
        while (!CPU_ISSET(first, &allowed)) {
            ++first;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0) {
            jobs = defaultJobs();
        }
    });
    pinned.join();
    EXPECT_EQ(jobs, 1u);
}

// Where a thread of the pool runs first; needs two cores.
class StartPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::sched_getaffinity(0, sizeof process, &process), 0);
        if (CPU_COUNT(&process) < 2) {
            GTEST_SKIP() << "one core";
        }
    }

    cpu_set_t process{};
};

TEST_F(StartPlaceTest, AThreadOnTheStartersCoreMovesOffItAndKeepsEveryCore) {
    // The starter on two cores; the new thread held on the starter's own, as
    // Linux may queue it.
    bool moved = false;
    bool heldOnOne = false;
    cpu_set_t two;
    cpu_set_t after;
    CPU_ZERO(&two);
    CPU_ZERO(&after);
    std::thread starter([&] {
        for (std::size_t cpu = 0, picked = 0; picked < 2; ++cpu) {
            if (CPU_ISSET(cpu, &process)) {
                CPU_SET(cpu, &two);
                ++picked;
            }
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
        const StartPlace place;
        ASSERT_GE(place.starter(), 0);
        std::thread started([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(static_cast<std::size_t>(place.starter()), &one);
            heldOnOne = ::sched_setaffinity(0, sizeof one, &one) == 0;
            moved = place.leaveTheStarter();
            ::sched_getaffinity(0, sizeof after, &after);
        });
        started.join();
    });
    starter.join();
    ASSERT_TRUE(heldOnOne);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(CPU_EQUAL(&after, &two)) << "the thread must end with every core it may use";
}

TEST_F(StartPlaceTest, AThreadElsewhereIsLeftAlone) {
    bool moved = true;
    bool elsewhere = false;
    std::thread starter([&] {
        const StartPlace place;
        std::thread started([&] {
            cpu_set_t others = process;
            CPU_CLR(static_cast<std::size_t>(place.starter()), &others);
            elsewhere = ::sched_setaffinity(0, sizeof others, &others) == 0;
            moved = place.leaveTheStarter();
        });
        started.join();
    });
    starter.join();
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(moved);
}
#endif

} // namespace
} // namespace twinlook
