#include "core/tree_run.h"

#include "core/files/file_services.h"
#include "core/rules/line_rules.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"
#include "core/tree_selection.h"
#include "core/until_not_same.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace twinlook {

namespace {

// from into to, from's blocks freed as they empty: both at full size at once
// would double the memory a large tree's run needs.
template <typename T> void moveOut(std::deque<T>& from, std::vector<T>& to) {
    to.clear();
    to.reserve(from.size());
    while (!from.empty()) {
        to.push_back(std::move(from.front()));
        from.pop_front();
    }
    from.shrink_to_fit();
}

// The names the walk has taken so far and their findings, shared between the
// walk and the threads that compare. A deque: taking a name keeps every
// earlier one (and its finding) where it is, so a thread compares its entry
// outside the lock.
class Entries {
public:
    // A name taken by the walk; how many names wait to be compared then.
    std::size_t add(std::string&& name) {
        std::size_t pending = 0;
        {
            const std::lock_guard lock(mutex_);
            names_.push_back(std::move(name));
            findings_.emplace_back();
            pending = names_.size() - next_;
        }
        // A waiting thread is woken for a batch, not for every name: a
        // wake-up a name, while the walk is slower than the threads, costs
        // more than the names' comparisons; the last names wake it at close().
        if (pending >= kBatch && waiting_.load(std::memory_order_relaxed) > 0) {
            ready_.notify_one();
        }
        return pending;
    }

    // The walk is done: every name is known.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    // One entry to compare: its index, name and finding.
    struct Taken {
        std::size_t index = 0;
        const std::string* name = nullptr;
        Finding* finding = nullptr;
    };
    static constexpr std::size_t kBatch = 8;

    // The next entries to compare, up to kBatch of them in a row (mostly of
    // one folder, whose handles the thread then opens once), waiting for the
    // walk if need be; none when there are none and will be none.
    std::size_t take(Taken (&batch)[kBatch]) {
        std::unique_lock lock(mutex_);
        ++waiting_;
        ready_.wait(lock, [this] { return next_ < names_.size() || closed_ || failed_; });
        --waiting_;
        if (failed_) {
            return 0;
        }
        std::size_t count = 0;
        while (count < kBatch && next_ < names_.size()) {
            batch[count++] = {next_, &names_[next_], &findings_[next_]};
            ++next_;
        }
        return count;
    }

    // An exception of a comparing thread: the run ends and throws it.
    void fail(std::exception_ptr error) {
        {
            const std::lock_guard lock(mutex_);
            if (!error_) {
                error_ = std::move(error);
            }
            failed_ = true;
        }
        ready_.notify_all();
    }

    // A thread that compares starts or stops; the last to stop wakes finish().
    void joined() {
        const std::lock_guard lock(mutex_);
        ++running_;
    }
    void left() {
        // Under the lock: finish() may return, and the entries go, as soon as
        // it sees the last one leave.
        const std::lock_guard lock(mutex_);
        --running_;
        done_.notify_all();
    }

    // Once every thread has stopped: the names and findings, or the exception.
    void finish(std::vector<std::string>& names, std::vector<Finding>& findings) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        if (error_) {
            std::rethrow_exception(error_);
        }
        moveOut(names_, names);
        moveOut(findings_, findings);
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable done_;
    std::deque<std::string> names_;
    std::deque<Finding> findings_;
    std::size_t next_ = 0;
    // Threads waiting for a name: changed under the lock, read by add() after
    // it, whose lock orders the two.
    std::atomic<unsigned> waiting_{0};
    unsigned running_ = 0;
    bool closed_ = false;
    bool failed_ = false;
    std::exception_ptr error_;
};

// What the threads that compare share.
struct Comparing {
    Entries& entries;
    const EntryPlace& place; // of the root folders
    const RunRequest& request;
    RunControl* control; // the watcher's, may be null
    RunControl* stop;    // the watcher's or the stop rule of -s
    UntilNotSame* until;
};

// The handles of the folder of the entries a thread compares, kept while its
// entries are in that folder: each file is then opened by its name alone, not
// by its whole path from the root.
class FolderHandles {
public:
    explicit FolderHandles(const EntryPlace& root) : root_(root) {}

    // The place of entry name, and its name there.
    EntryPlace placeOf(const std::string& name, const RunRequest& request, std::string_view& base) {
        base = baseName(name);
        const std::string_view folder = directoryPart(name);
        if (folder.empty()) {
            return root_;
        }
        if (!work_ || folder != folder_) {
            folder_.assign(folder);
            // By the whole path, so that a folder deeper than one open may
            // reach is walked to one part at a time (file_services).
            work_.emplace(withSeparator(request.workDir) + folder_);
            target_.emplace(withSeparator(request.targetDir) + folder_);
        }
        return {*work_,      *target_,      root_.pool,      root_.control,
                root_.until, root_.options, root_.wholePairs};
    }

private:
    const EntryPlace& root_;
    std::string folder_;
    std::optional<Directory> work_;
    std::optional<Directory> target_;
};

// Compares entries until there are none; the thread has joined already. A
// batch is compared to its end: under -s's rule its entries before the first
// not the same must end, and the later ones stop at once by themselves.
void compareEntries(const Comparing& run, ReadBuffers& buffers) {
    try {
        FolderHandles folders(run.place);
        Entries::Taken batch[Entries::kBatch];
        std::size_t count = 0;
        while ((run.stop == nullptr || !run.stop->stopRequested()) &&
               (count = run.entries.take(batch)) > 0) {
            for (std::size_t j = 0; j < count; ++j) {
                const Entries::Taken& e = batch[j];
                if (run.control != nullptr) {
                    run.control->fileStarted(e.index, *e.name);
                }
                std::string_view base;
                const EntryPlace place = folders.placeOf(*e.name, run.request, base);
                compareEntry(place, e.index, std::string(base), *e.finding, buffers);
                if (run.until != nullptr) {
                    run.until->found(e.index, *e.finding);
                }
                if (run.control != nullptr) {
                    run.control->fileDone(e.index);
                }
            }
        }
    } catch (...) {
        run.entries.fail(std::current_exception());
    }
    run.entries.left();
}

// The walk of the selection, handing each name on as it is taken, and
// starting another thread to compare whenever the names waiting outrun those
// comparing.
class FeedingWalk final : public TreeVisitor {
public:
    FeedingWalk(const SelectionRules& rules, Entries& entries, WorkerPool& pool,
                const Comparing& run)
        : selection(rules, [this](std::string&& name) { take(std::move(name)); }),
          entries_(entries), pool_(pool), run_(run) {}

    void file(const std::string& path) override { selection.file(path); }
    void device(const std::string& path) override { selection.device(path); }
    bool enter(const std::string& path) override { return selection.enter(path); }
    void notice(WalkNotice n) override { selection.notice(std::move(n)); }
    bool stopRequested() const override {
        return run_.stop != nullptr && run_.stop->stopRequested();
    }

    SelectionWalk selection;

private:
    void take(std::string&& name) {
        const std::size_t pending = entries_.add(std::move(name));
        // A thread more once the names waiting are more than a few a thread:
        // a small tree starts none.
        if (helpers_ + 1 < pool_.threads() && pending > std::size_t{4} * (helpers_ + 1)) {
            entries_.joined();
            const Comparing* run = &run_;
            if (pool_.tryHelp([run](ReadBuffers& buffers) { compareEntries(*run, buffers); })) {
                ++helpers_;
            } else {
                entries_.left();
            }
        }
    }

    Entries& entries_;
    WorkerPool& pool_;
    const Comparing& run_;
    unsigned helpers_ = 0;
};

} // namespace

RunReports listAndCompare(CompareState& state, const RunRequest& request, RunControl* control,
                          unsigned jobs) {
    PatternError badPattern;
    const std::shared_ptr<const LineRules> rules = LineRules::compile(request.rules, &badPattern);
    if (rules == nullptr) {
        RunReports reports;
        reports.badPattern = badPattern;
        reports.stopped = true;
        return reports;
    }
    const Directory work(request.workDir);
    const Directory target(request.targetDir);
    WorkerPool pool(jobs == 0 ? defaultJobs() : jobs);
    std::optional<UntilNotSame> until;
    if (request.untilNotSame) {
        until.emplace(control);
    }
    // The pairs' options as computeReports makes them for request: one run,
    // whether it lists first or while it compares.
    ParallelOptions pairs;
    pairs.rules = rules.get();
    const EntryPlace place{work, target, pool, control, until ? &*until : nullptr, pairs, true};
    Entries entries;
    const Comparing run{
        entries, place, request, control, until ? &*until : control, until ? &*until : nullptr};
    FeedingWalk walk(state.selection, entries, pool, run);
    WalkOptions options;
    options.recursive = state.selection.recursive;
    options.skip = target.identity();
    entries.joined(); // the caller, once the walk is done
    try {
        state.listingError = walkTree(work, options, walk);
        walk.selection.finish();
    } catch (...) {
        entries.fail(std::current_exception());
    }
    entries.close();
    compareEntries(run, pool.callerBuffers());

    RunReports reports;
    entries.finish(state.fileNames, reports.findings);
    state.listingLeftOut = 0;
    state.listingFirstLeftOut.clear();
    state.listingDeviceNames = std::move(walk.selection.deviceNames);
    state.listingNotices = std::move(walk.selection.notices);
    // A stop leaves entries not started or cut short: none of them is kept.
    reports.stopped = control != nullptr && control->stopRequested();
    return reports;
}

} // namespace twinlook
