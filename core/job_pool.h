// Work spread over a few threads: a budget of threads that everything a run
// does at once draws on, and a loop over indices that runs its body on them.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace twinlook {

class RunControl;

// How many threads a run may keep busy, the caller's own among them. Threads
// are taken and given back one by one, so a large pair compared near the end
// of a run can take over the threads that the other pairs no longer need.
class ThreadBudget {
public:
    explicit ThreadBudget(unsigned threads);
    ThreadBudget(const ThreadBudget&) = delete;
    ThreadBudget& operator=(const ThreadBudget&) = delete;

    unsigned threads() const { return threads_; }

    // Takes up to n more threads beyond the caller's; returns how many it got.
    unsigned tryTake(unsigned n);
    void giveBack(unsigned n);

private:
    const unsigned threads_;
    std::atomic<unsigned> spare_;
};

// The default number of threads of a run: the cores the process may use,
// capped where more threads stop paying (memory bandwidth is shared) and
// memory would grow.
inline constexpr unsigned kMaxDefaultJobs = 8;
unsigned defaultJobs();

// Calls body(i) for every i in [0, count): on the calling thread and on as
// many more as the budget grants, each taking the next index in turn. Returns
// once every call has returned. After control asks to stop, no index is
// started. An exception thrown by body stops the loop and is rethrown here.
void forEachIndex(std::size_t count, ThreadBudget& budget, RunControl* control,
                  const std::function<void(std::size_t)>& body);

} // namespace twinlook
