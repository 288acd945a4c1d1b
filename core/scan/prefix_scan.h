// The scan of the byte-identical prefix of a large pair (see
// core/scan/chunk_scan.h for the words).
#pragma once

#include "core/files/file_services.h"
#include "core/scan/chunk_scan.h"
#include "core/scan/compare_pair.h"
#include "core/scan/line_scan.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace twinlook::scan {

// What one chunk showed: how many of its bytes agree, the CRs among them, and
// the last two of them (for the line-end state at a resume point).
struct ChunkResult {
    std::uint64_t equal = 0;
    std::int64_t crs = 0;
    bool whole = false; // every byte of the chunk agrees
    char tail[2] = {0, 0};
    unsigned tailLength = 0;
    bool firstLF = false; // the chunk starts with an LF (lone, unless a CR ends the chunk before)
};

// The byte-identical prefix of the two files' first `end` bytes, chunk by
// chunk, on the calling thread and the threads of the pool that are free.
// Its lines are the line ends passed: CRs, and lone LFs too where the rules
// in the options make them line ends.
class PrefixScan {
public:
    PrefixScan(InputFile& source, InputFile& target, std::uint64_t end, WorkerPool& pool,
               RunControl* control, const ParallelOptions& options)
        : source_(source), target_(target), end_(end), pool_(pool), control_(control),
          first_(std::min<std::uint64_t>(std::max<std::size_t>(options.firstChunkSize, 1), end)),
          chunk_(std::max<std::size_t>(options.chunkSize, 1)),
          chunks_(1 + (end - first_ + chunk_ - 1) / chunk_),
          maxHelpers_(
              static_cast<unsigned>(std::min<std::uint64_t>(pool.threads() - 1, chunks_ - 1))),
          window_(std::max<std::uint64_t>(kMinWindow, std::uint64_t{4} * (maxHelpers_ + 1))),
          lfEnds_(options.rules != nullptr && options.rules->rules().lineEnds == LineEnds::All),
          ring_(window_) {}

    // Runs the scan; false if it was stopped. Then resumePoint() tells where
    // the sequential comparator takes over.
    bool run(ReadBuffers& buffers) {
        // The first chunk alone: most pairs that differ, differ early.
        settle(0, scan(0, ChunkBuffers(buffers, static_cast<std::size_t>(first_))));
        if (!finished_ && chunks_ > 1) {
            next_ = 1;
            work(ChunkBuffers(buffers, static_cast<std::size_t>(std::min(chunk_, end_))), true);
            ScanLock lock = lockScan(mutex_);
            helpers_.waitForAll(lock);
        }
        return !stopped_;
    }

    ResumePoint resumePoint() const {
        ResumePoint at;
        at.sourceOffset = at.targetOffset = agreed_;
        at.lines = lines_;
        const char last = tail_[1];
        at.sourceAfterCR = at.targetAfterCR = agreed_ > 0 && last == CR;
        at.lineOpen = agreed_ > 0 && last != CR && !(last == LF && agreed_ > 1 && tail_[0] == CR) &&
                      !(lfEnds_ && last == LF);
        return at;
    }

private:
    std::uint64_t chunkStart(std::uint64_t i) const {
        return i == 0 ? 0 : first_ + (i - 1) * chunk_;
    }
    std::uint64_t chunkEnd(std::uint64_t i) const {
        return i == 0 ? first_ : std::min(end_, first_ + i * chunk_);
    }

    ChunkResult scan(std::uint64_t i, const ChunkBuffers& buffers) const {
        const std::uint64_t at = chunkStart(i);
        const std::size_t length = static_cast<std::size_t>(chunkEnd(i) - at);
        const std::ptrdiff_t s = source_.readFullAt(at, buffers.source, length);
        const std::ptrdiff_t t = target_.readFullAt(at, buffers.target, length);
        if (control_ != nullptr) {
            control_->bytesRead(static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(s, 0)) +
                                static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(t, 0)));
        }
        ChunkResult r;
        if (s < 0 || t < 0) {
            return r; // the sequential comparator meets the error again and reports it
        }
        // A side that came up short has changed since it was opened: the
        // sequential comparator takes over where it ends.
        const std::size_t n = static_cast<std::size_t>(std::min(s, t));
        r.equal = equalPrefix(buffers.source, buffers.target, n, r.crs);
        if (lfEnds_) {
            r.crs += countLoneLFs(buffers.source, static_cast<std::size_t>(r.equal));
            r.firstLF = r.equal > 0 && buffers.source[0] == LF;
        }
        r.whole = r.equal == length;
        r.tailLength = static_cast<unsigned>(std::min<std::uint64_t>(r.equal, 2));
        for (unsigned k = 0; k < r.tailLength; ++k) {
            r.tail[k] = buffers.source[r.equal - r.tailLength + k];
        }
        return r;
    }

    // Takes chunk i's result into the agreed prefix; the chunks before it are
    // settled already. Called under the lock, or before any helper runs.
    void settle(std::uint64_t i, const ChunkResult& r) {
        // An LF at the chunk's start after a CR at the end of the chunk before
        // belongs to that CR's line end.
        if (r.firstLF && agreed_ > 0 && tail_[1] == CR) {
            --lines_;
        }
        agreed_ = chunkStart(i) + r.equal;
        lines_ += r.crs;
        for (unsigned k = 0; k < r.tailLength; ++k) {
            tail_[0] = tail_[1];
            tail_[1] = r.tail[k];
        }
        settled_ = i + 1;
        // Decided at the first chunk that differs, or after the last.
        finished_ = !r.whole || settled_ == chunks_;
    }

    // Takes chunks in turn until the prefix is decided; the lead thread also
    // asks the pool for help as its threads come free.
    void work(const ChunkBuffers& buffers, bool lead) {
        ScanLock lock = lockScan(mutex_);
        for (;;) {
            if (finished_ || stopped_ || next_ >= std::min(firstDifferent_, chunks_)) {
                return;
            }
            if (next_ >= settled_ + window_) {
                wake_.wait(lock);
                continue;
            }
            if (control_ != nullptr && control_->stopRequested()) {
                stopped_ = true;
                wake_.notify_all();
                return;
            }
            if (lead && helpers_.wanted()) {
                helpers_.askOne([this](ReadBuffers& own) {
                    try {
                        work(ChunkBuffers(own, static_cast<std::size_t>(std::min(chunk_, end_))),
                             false);
                    } catch (const std::bad_alloc&) {
                        // No buffers for this helper: the others take its chunks.
                    }
                });
            }
            const std::uint64_t i = next_++;
            lock.unlock();
            const ChunkResult r = scan(i, buffers);
            relock(lock);
            Slot& slot = ring_[i % window_];
            slot.result = r;
            slot.done = true;
            if (!r.whole) {
                firstDifferent_ = std::min(firstDifferent_, i);
            }
            while (!finished_ && settled_ < next_ && ring_[settled_ % window_].done) {
                Slot& ready = ring_[settled_ % window_];
                ready.done = false;
                settle(settled_, ready.result);
            }
            wake_.notify_all();
        }
    }

    struct Slot {
        ChunkResult result;
        bool done = false;
    };

    InputFile& source_;
    InputFile& target_;
    const std::uint64_t end_;
    WorkerPool& pool_;
    RunControl* const control_;
    const std::uint64_t first_;
    const std::uint64_t chunk_;
    const std::uint64_t chunks_;
    const unsigned maxHelpers_;
    // Chunks taken at most this far past the first unsettled one. Wide
    // enough that a thread the scheduler has put aside for a few time slices
    // does not hold the others up: with two chunks per thread, two threads
    // sharing their two cores with other work ran 10% slower than one.
    static constexpr std::uint64_t kMinWindow = 32;
    const std::uint64_t window_;
    const bool lfEnds_; // a lone LF ends a line too

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Slot> ring_;
    Helpers helpers_{pool_, mutex_, wake_, maxHelpers_};
    std::uint64_t next_ = 0;
    std::uint64_t settled_ = 0;
    std::uint64_t firstDifferent_ = UINT64_MAX;
    bool finished_ = false;
    bool stopped_ = false;
    // The agreed prefix so far: its length, its CRs, its last two bytes.
    std::uint64_t agreed_ = 0;
    std::int64_t lines_ = 0;
    char tail_[2] = {0, 0};
};

} // namespace twinlook::scan
