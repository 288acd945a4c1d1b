/*
 * Shares a fixed number of threads out among loops that may run at the same time. A loop takes
 * spare threads from the budget without waiting, works on the calling thread too, and so still
 * finishes when it is granted none. Its threads draw indices from one atomic counter, and all of
 * them are joined before the loop returns or rethrows.
 */
#include "core/job_pool.h"

#include "core/run_control.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace twinlook {

// The caller's own thread is never in spare_: a budget of 4 starts with 3 to take, and 0 is raised
// to 1, which leaves none.
ThreadBudget::ThreadBudget(unsigned threads)
    : threads_(std::max(threads, 1u)), spare_(threads_ - 1) {}

unsigned ThreadBudget::tryTake(unsigned n) {
    unsigned spare = spare_.load(std::memory_order_relaxed);
    for (;;) {
        const unsigned got = std::min(spare, n);
        if (got == 0) {
            return 0;
        }
        // A failed exchange reloads spare, so the next round recomputes got from the current count
        // and spare_ cannot drop below zero.
        if (spare_.compare_exchange_weak(spare, spare - got, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
            return got;
        }
    }
}

void ThreadBudget::giveBack(unsigned n) {
    spare_.fetch_add(n, std::memory_order_release);
}

unsigned defaultJobs() {
    unsigned hardware = std::thread::hardware_concurrency();
#ifdef __linux__
    // The cores this process may run on (taskset, cgroups), not all there are.
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        hardware = static_cast<unsigned>(CPU_COUNT(&cpus));
    }
#endif
    // The lower bound also covers hardware_concurrency() returning 0 when it cannot tell: 0 gives
    // 1, 32 gives 8.
    return std::clamp(hardware, 1u, kMaxDefaultJobs);
}

void forEachIndex(std::size_t count, ThreadBudget& budget, RunControl* control,
                  const std::function<void(std::size_t)>& body) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto work = [&] {
        for (;;) {
            if (failed.load(std::memory_order_relaxed) ||
                (control != nullptr && control->stopRequested())) {
                return;
            }
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) {
                return;
            }
            // An exception must not leave a helper's thread, which would end the process. The
            // first one is kept for the caller; calls already running finish.
            try {
                body(i);
            } catch (...) {
                const std::lock_guard lock(errorMutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
            }
        }
    };

    // The caller takes one share itself: 3 indices on a budget of 8 ask for 2 helpers, and a count
    // of 0 or 1 asks for none.
    const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(
        count > 0 ? count - 1 : 0, budget.threads() > 0 ? budget.threads() - 1 : 0));
    std::vector<std::thread> helpers;
    const unsigned granted = budget.tryTake(wanted);
    helpers.reserve(granted);
    for (unsigned h = 0; h < granted; ++h) {
        try {
            // Each helper gives its thread back as soon as the indices run out,
            // for a pair still being compared to take.
            helpers.emplace_back([&] {
                work();
                budget.giveBack(1);
            });
        } catch (const std::system_error&) {
            budget.giveBack(granted - h); // fewer threads, same result
            break;
        }
    }
    work();
    // The helpers use this call's locals by reference, so they must end before it does; after the
    // joins, error can be read without the lock.
    for (std::thread& t : helpers) {
        t.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace twinlook
