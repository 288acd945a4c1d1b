// The loop over indices on a budget of threads: every index once, threads
// given back, a stop request and an exception end it.
#include "core/job_pool.h"
#include "core/run_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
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

TEST(ForEachIndex, CallsTheBodyOnceForEveryIndexOnSeveralThreads) {
    for (const unsigned threads : {1u, 2u, 7u}) {
        for (const std::size_t count :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{500}}) {
            ThreadBudget budget(threads);
            std::vector<std::atomic<int>> calls(count);
            std::mutex mutex;
            std::set<std::thread::id> ids;
            forEachIndex(count, budget, nullptr, [&](std::size_t i) {
                ++calls[i];
                const std::lock_guard lock(mutex);
                ids.insert(std::this_thread::get_id());
            });
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(calls[i].load(), 1) << "index " << i << ", " << threads << " threads";
            }
            EXPECT_LE(ids.size(), std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
            // Every thread taken is back.
            EXPECT_EQ(budget.tryTake(threads), threads - 1);
        }
    }
}

TEST(ForEachIndex, UsesTheThreadsTheBudgetGrants) {
    // Each of four calls waits until all four run at once: only four threads
    // make that possible.
    ThreadBudget budget(4);
    std::atomic<int> arrived{0};
    std::atomic<int> together{0};
    forEachIndex(4, budget, nullptr, [&](std::size_t) {
        ++arrived;
        // A hang guard only: with four threads all arrive at once.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (arrived.load() < 4 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        together += arrived.load() == 4;
    });
    EXPECT_EQ(together.load(), 4);
}

TEST(ForEachIndex, StartsNoIndexAfterAStopRequest) {
    ThreadBudget budget(3);
    StopAfter control(5);
    std::atomic<int> calls{0};
    forEachIndex(1000, budget, &control, [&](std::size_t i) {
        ++calls;
        control.fileDone(i);
    });
    // Each thread may have been inside one call when the fifth ended.
    EXPECT_GE(calls.load(), 5);
    EXPECT_LE(calls.load(), 5 + 2);
}

TEST(ForEachIndex, AnExceptionEndsTheLoopAndReachesTheCaller) {
    ThreadBudget budget(4);
    std::atomic<int> calls{0};
    EXPECT_THROW(forEachIndex(1000, budget, nullptr,
                              [&](std::size_t i) {
                                  ++calls;
                                  if (i == 10) {
                                      throw std::runtime_error("boom");
                                  }
                                  // Slow enough that the throw comes long
                                  // before the indices run out.
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              }),
                 std::runtime_error);
    EXPECT_LT(calls.load(), 1000);
    EXPECT_EQ(budget.tryTake(4), 3u);
}

TEST(ThreadBudget, GrantsNoMoreThanItHas) {
    ThreadBudget budget(5);
    EXPECT_EQ(budget.threads(), 5u);
    EXPECT_EQ(budget.tryTake(3), 3u);
    EXPECT_EQ(budget.tryTake(3), 1u);
    EXPECT_EQ(budget.tryTake(1), 0u);
    budget.giveBack(2);
    EXPECT_EQ(budget.tryTake(9), 2u);
    EXPECT_EQ(ThreadBudget(0).threads(), 1u);
    EXPECT_GE(defaultJobs(), 1u);
    EXPECT_LE(defaultJobs(), kMaxDefaultJobs);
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
#endif

} // namespace
} // namespace twinlook
