// Small pairs read whole: on Linux through an io_uring of the calling thread
// whose opens land in its own table of direct descriptors, so that the threads
// of a run never take the lock of the process's descriptor table (which a run
// of many small files on eight threads spent half its time waiting for), and
// the open, read and close of both files go to the system in one call.
// Elsewhere, and wherever the ring cannot answer alone, the callers' own way.
#include "core/files/file_services.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <cerrno>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace twinlook {

namespace {

std::atomic<bool> switchedOff{false};

bool offInTheEnvironment() {
    const char* value = std::getenv("TWINLOOK_IO_URING");
    return value != nullptr && std::strcmp(value, "0") == 0;
}

} // namespace

bool wholePairsEnabled() {
    static const bool environmentOff = offInTheEnvironment();
    return !environmentOff && !switchedOff.load(std::memory_order_relaxed);
}

void setWholePairsEnabled(bool on) {
    switchedOff.store(!on, std::memory_order_relaxed);
}

#ifdef __linux__

namespace {

// Set once a ring could not be made or the system refused one of its
// operations: no thread tries again.
std::atomic<bool> unavailable{false};

bool refusal(int error) {
    return error == ENOSYS || error == EPERM || error == EINVAL || error == EOPNOTSUPP ||
           error == EBADF;
}

// One thread's ring: six entries, the open, read and close of each file of
// a pair, and two slots of direct descriptors.
class Ring {
public:
    Ring() = default;
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    ~Ring() {
        if (sqes_ != nullptr) {
            ::munmap(sqes_, sqesBytes_);
        }
        if (cqMap_ != nullptr && cqMap_ != sqMap_) {
            ::munmap(cqMap_, cqBytes_);
        }
        if (sqMap_ != nullptr) {
            ::munmap(sqMap_, sqBytes_);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    static constexpr unsigned kEntries = 8;
    static constexpr unsigned kSlots = 2;

    // The ring and its slots; false, with the errno value, when the system
    // gives none.
    bool setUp(int& error) {
        io_uring_params p{};
        // One thread submits and reaps, and completions wait for it: the
        // kernel does no work for the ring behind the thread's back.
        p.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        fd_ = static_cast<int>(::syscall(__NR_io_uring_setup, kEntries, &p));
        if (fd_ < 0 && errno == EINVAL) {
            p = io_uring_params{}; // a kernel before 6.1
            fd_ = static_cast<int>(::syscall(__NR_io_uring_setup, kEntries, &p));
        }
        if (fd_ < 0) {
            error = errno;
            return false;
        }
        sqBytes_ = p.sq_off.array + p.sq_entries * sizeof(unsigned);
        cqBytes_ = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
        const bool single = (p.features & IORING_FEAT_SINGLE_MMAP) != 0;
        if (single) {
            sqBytes_ = cqBytes_ = std::max(sqBytes_, cqBytes_);
        }
        sqMap_ = map(sqBytes_, IORING_OFF_SQ_RING);
        cqMap_ = single ? sqMap_ : map(cqBytes_, IORING_OFF_CQ_RING);
        sqesBytes_ = p.sq_entries * sizeof(io_uring_sqe);
        sqes_ = static_cast<io_uring_sqe*>(map(sqesBytes_, IORING_OFF_SQES));
        if (sqMap_ == nullptr || cqMap_ == nullptr || sqes_ == nullptr) {
            error = ENOMEM;
            return false;
        }
        auto* sq = static_cast<char*>(sqMap_);
        auto* cq = static_cast<char*>(cqMap_);
        sqTail_ = reinterpret_cast<unsigned*>(sq + p.sq_off.tail);
        sqMask_ = *reinterpret_cast<unsigned*>(sq + p.sq_off.ring_mask);
        sqArray_ = reinterpret_cast<unsigned*>(sq + p.sq_off.array);
        cqHead_ = reinterpret_cast<unsigned*>(cq + p.cq_off.head);
        cqTail_ = reinterpret_cast<unsigned*>(cq + p.cq_off.tail);
        cqMask_ = *reinterpret_cast<unsigned*>(cq + p.cq_off.ring_mask);
        cqes_ = reinterpret_cast<io_uring_cqe*>(cq + p.cq_off.cqes);
        io_uring_rsrc_register slots{};
        slots.nr = kSlots;
        slots.flags = IORING_RSRC_REGISTER_SPARSE;
        if (::syscall(__NR_io_uring_register, fd_, IORING_REGISTER_FILES2, &slots, sizeof slots) !=
            0) {
            error = errno;
            return false;
        }
        return true;
    }

    // The next entry, cleared; the caller fills it before submit().
    io_uring_sqe& add() {
        const unsigned at = tail_ & sqMask_;
        io_uring_sqe& sqe = sqes_[at];
        sqe = io_uring_sqe{};
        sqArray_[at] = at;
        ++tail_;
        ++pending_;
        return sqe;
    }

    // Submits what was added and waits for all of its completions; each
    // result lands in results[user_data]. 0, or the errno value of the call.
    int submit(int* results, unsigned count) {
        __atomic_store_n(sqTail_, tail_, __ATOMIC_RELEASE);
        unsigned toSubmit = pending_;
        unsigned reaped = 0;
        while (reaped < count) {
            const long n = ::syscall(__NR_io_uring_enter, fd_, toSubmit, count - reaped,
                                     IORING_ENTER_GETEVENTS, nullptr, 0);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            toSubmit -= std::min<unsigned>(toSubmit, static_cast<unsigned>(n));
            unsigned head = *cqHead_;
            const unsigned tail = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
            for (; head != tail; ++head) {
                const io_uring_cqe& cqe = cqes_[head & cqMask_];
                if (cqe.user_data < count) {
                    results[cqe.user_data] = cqe.res;
                }
                ++reaped;
            }
            __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
        }
        pending_ = 0;
        return 0;
    }

private:
    void* map(std::size_t bytes, off_t what) const {
        void* p =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, what);
        return p == MAP_FAILED ? nullptr : p;
    }

    int fd_ = -1;
    void* sqMap_ = nullptr;
    void* cqMap_ = nullptr;
    io_uring_sqe* sqes_ = nullptr;
    std::size_t sqBytes_ = 0;
    std::size_t cqBytes_ = 0;
    std::size_t sqesBytes_ = 0;
    unsigned* sqTail_ = nullptr;
    unsigned sqMask_ = 0;
    unsigned* sqArray_ = nullptr;
    unsigned* cqHead_ = nullptr;
    unsigned* cqTail_ = nullptr;
    unsigned cqMask_ = 0;
    io_uring_cqe* cqes_ = nullptr;
    unsigned tail_ = 0;
    unsigned pending_ = 0;
};

// Room for both files of a pair, page-aligned (the page cache copies into
// such memory fastest), one byte more than the largest file each: made once
// a thread and kept, so that its pages are faulted in once, not pair by pair.
class PairMemory {
public:
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kStride = (kWholeFileMax + 1 + kPage - 1) / kPage * kPage;

    PairMemory() = default;
    PairMemory(const PairMemory&) = delete;
    PairMemory& operator=(const PairMemory&) = delete;
    ~PairMemory() {
        if (data_ != nullptr) {
            ::munmap(data_, 2 * kStride);
        }
    }

    // nullptr when there is no memory for it.
    char* side(unsigned k) {
        if (data_ == nullptr) {
            void* p = ::mmap(nullptr, 2 * kStride, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) {
                return nullptr;
            }
            data_ = static_cast<char*>(p);
        }
        return data_ + std::size_t{k} * kStride;
    }

private:
    char* data_ = nullptr;
};

// What one thread keeps for its pairs.
struct WholeReads {
    Ring ring;
    PairMemory memory;
    unsigned forked = 0; // forks when the ring was made
    bool tried = false;
    bool ready = false;
};

// Forks of the process so far, counted in each child: a child shares its
// parent's rings' memory and must never write to them.
std::atomic<unsigned> forks{0};

WholeReads* threadReads() {
    thread_local WholeReads reads;
    if (!reads.tried) {
        static std::once_flag counting;
        std::call_once(counting, [] {
            (void)::pthread_atfork(nullptr, nullptr,
                                   [] { forks.fetch_add(1, std::memory_order_relaxed); });
        });
        reads.tried = true;
        reads.forked = forks.load(std::memory_order_relaxed);
        int error = 0;
        reads.ready = reads.ring.setUp(error);
        if (!reads.ready && refusal(error)) {
            unavailable.store(true, std::memory_order_relaxed);
        }
    }
    if (reads.ready && reads.forked != forks.load(std::memory_order_relaxed)) {
        reads.ready = false; // the parent's ring
    }
    return reads.ready ? &reads : nullptr;
}

// The size of name below dir when it is a regular file (links followed) of
// at most kWholeFileMax bytes.
bool smallRegular(const Directory& dir, const std::string& name, std::uint64_t& size) {
    struct stat st {};
    if (::fstatat(static_cast<int>(dir.handle()), name.c_str(), &st, 0) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > kWholeFileMax) {
        return false;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

} // namespace

std::optional<WholePair> openWholePair(const Directory& first, const Directory& second,
                                       const std::string& name) {
    if (!wholePairsEnabled() || unavailable.load(std::memory_order_relaxed) || !first.isOpen() ||
        !second.isOpen()) {
        return std::nullopt;
    }
    // The type and size first: only a regular file is opened this way. Its
    // open keeps O_NONBLOCK all the same, so that a FIFO put in its place
    // since can never hang the ring; a regular file's read still waits for
    // the disk (the kernel reads such files asynchronously for the ring), and
    // a read that fails for any reason, EAGAIN among them, leaves the pair
    // to the common way.
    std::uint64_t sizes[2] = {};
    if (!smallRegular(first, name, sizes[0]) || !smallRegular(second, name, sizes[1])) {
        return std::nullopt;
    }
    WholeReads* reads = threadReads();
    if (reads == nullptr) {
        return std::nullopt;
    }
    const Directory* dirs[2] = {&first, &second};
    char* buffers[2] = {};
    for (unsigned k = 0; k < 2; ++k) {
        buffers[k] = reads->memory.side(k);
        if (buffers[k] == nullptr) {
            return std::nullopt;
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        io_uring_sqe& open = reads->ring.add();
        open.opcode = IORING_OP_OPENAT;
        open.fd = static_cast<int>(dirs[k]->handle());
        open.addr = reinterpret_cast<std::uintptr_t>(name.c_str());
        open.open_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
        open.file_index = static_cast<unsigned>(k + 1); // slot k
        open.flags = IOSQE_IO_LINK;
        open.user_data = 3 * k;
        io_uring_sqe& read = reads->ring.add();
        read.opcode = IORING_OP_READ;
        read.fd = static_cast<int>(k);
        read.addr = reinterpret_cast<std::uintptr_t>(buffers[k]);
        // One byte more than the size: a file that grew since is told by it.
        read.len = static_cast<unsigned>(sizes[k] + 1);
        read.off = 0;
        // Hard: the slot is closed whatever the read gave.
        read.flags = IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
        read.user_data = 3 * k + 1;
        io_uring_sqe& close = reads->ring.add();
        close.opcode = IORING_OP_CLOSE;
        close.file_index = static_cast<unsigned>(k + 1);
        close.user_data = 3 * k + 2;
    }
    int results[6] = {};
    if (const int error = reads->ring.submit(results, 6); error != 0) {
        // The ring's state is not known now: this thread uses it no more.
        reads->ready = false;
        if (refusal(error)) {
            unavailable.store(true, std::memory_order_relaxed);
        }
        return std::nullopt;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const int opened = results[3 * k];
        const int read = results[3 * k + 1];
        if (opened < 0 && (opened == -EINVAL || opened == -EBADF || opened == -EOPNOTSUPP)) {
            unavailable.store(true, std::memory_order_relaxed); // no direct descriptors here
        }
        if (opened < 0 || read < 0 || static_cast<std::uint64_t>(read) > sizes[k]) {
            return std::nullopt;
        }
    }
    return WholePair{
        InputFile(sizes[0], buffers[0], static_cast<std::size_t>(results[1])),
        InputFile(sizes[1], buffers[1], static_cast<std::size_t>(results[4])),
    };
}

#else

std::optional<WholePair> openWholePair(const Directory&, const Directory&, const std::string&) {
    return std::nullopt;
}

#endif

} // namespace twinlook
