// The scan of a large pair whose line ends differ in form (see
// core/scan/chunk_scan.h for the words).
#pragma once

#include "core/files/file_services.h"
#include "core/scan/chunk_scan.h"
#include "core/scan/compare_pair.h"
#include "core/scan/line_scan.h"
#include "core/scan/run_control.h"
#include "core/scan/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace twinlook::scan {

// The comparison carried on from a point where the files hold the same lines
// but their line ends differ in form (CR LF against CR). Byte offsets no
// longer match there, so each side is read in chunks of its own, which the
// threads turn into the form without the LF of each CR LF. Once the chunks
// before it are read, a chunk's place in its side's form is known, and the
// thread that read a chunk of the source compares its form with the target's
// form at the same place; the threads take the results in order, counting
// line ends, and stop where the forms part or where the source's form ends. The
// sequential comparator takes over there, so the verdict and the line rules
// stay its own.
class StyleScan {
public:
    // mayReadPlain: a side whose first chunk has no CR LF may be read as
    // it is, by the threads that compare with it.
    StyleScan(InputFile& source, InputFile& target, const ResumePoint& from, WorkerPool& pool,
              RunControl* control, std::size_t chunk, bool mayReadPlain)
        : pool_(pool), control_(control), chunk_(std::max<std::size_t>(chunk, 1)),
          stride_(ReadBuffers::stride(chunk_)), plainStride_(ReadBuffers::stride(chunk_ + kPage)),
          mayReadPlain_(mayReadPlain), lines_(from.lines), lineOpen_(from.lineOpen) {
        sides_[0].file = &source;
        sides_[0].start = from.sourceOffset;
        sides_[0].afterCR = from.sourceAfterCR;
        sides_[1].file = &target;
        sides_[1].start = from.targetOffset;
        sides_[1].afterCR = from.targetAfterCR;
        for (Side& side : sides_) {
            const std::uint64_t size = side.file->size();
            side.grid = side.start - side.start % chunk_;
            side.chunks = side.start < size ? (size - side.grid + chunk_ - 1) / chunk_ : 0;
            side.lastAfterCR = side.afterCR;
        }
    }

    // Runs the scan; false if it was stopped. Then resumePoint() tells where
    // the sequential comparator takes over.
    bool run(ReadBuffers& buffers) {
        // The slots, and the calling thread's raw bytes: of a chunk read again
        // at the hand-over, or of the plain side.
        char* const ring = buffers.reserve(1, 2 * kSlots * stride_ + plainStride_);
        raw_ = ring + 2 * kSlots * stride_;
        for (std::size_t j = 0; j < 2 * kSlots; ++j) {
            buffers_[j].data = ring + j * stride_;
        }
        firstChunks();
        lead();
        {
            ScanLock lock = lockScan(mutex_);
            done_ = true;
            changed();
            helpers_.waitForAll(lock);
        }
        if (stopped_) {
            return false;
        }
        at_.lines = lines_;
        at_.lineOpen = lineOpen_;
        handOver(0, at_.sourceOffset, at_.sourceAfterCR);
        handOver(1, at_.targetOffset, at_.targetAfterCR);
        return true;
    }

    ResumePoint resumePoint() const { return at_; }

    // The scan read a side as it is and stopped at a CR LF in it, where the
    // forms may well go on agreeing.
    bool plainSideChanged() const { return plainChanged_; }

private:
    static constexpr std::size_t kSlots = 16; // chunks of each side in memory at once
    // Chunks of each side between the first not settled and the next to
    // read: more than kSlots, since a chunk compared gives its buffer back
    // at once and only its result waits to be settled in order.
    static constexpr std::size_t kTrack = 64;
    static constexpr std::size_t kPage = 4096;

    // A chunk in the form without the LFs of its CR LFs. The byte before it
    // is not known when it is read, so an LF at its start is kept: it is
    // skipped once the chunk before is known to end in a CR.
    struct Slot {
        char* data = nullptr;
        unsigned buffer = kNoBuffer; // which of buffers_ holds it, while it is held
        unsigned filler = 0;         // the thread that read it
        std::size_t length = 0;
        bool leadingLF = false;  // its first raw byte is an LF
        bool endsWithCR = false; // its last raw byte is a CR
        bool filled = false;
        bool last = false; // the side's bytes end with this chunk
        // Known once every chunk before it is filled:
        bool afterCR = false;        // the byte before it is a CR
        std::size_t skip = 0;        // 1 when that leading LF ends the line before
        std::uint64_t formStart = 0; // where its form starts in the side's form
        // A source chunk's comparison with the target's form:
        bool claimed = false;
        bool compared = false;
        std::size_t equal = 0;  // bytes of its form that agree
        std::int64_t crs = 0;   // line ends among them
        bool endsOpen = false;  // the last of them is not a line end
        bool plainCRLF = false; // a CR LF of the plain side ended the comparison
        std::size_t raw = 0;    // its bytes as read

        const char* form() const { return data + skip; }
        std::size_t formLength() const { return length - skip; }
        std::uint64_t formEnd() const { return formStart + formLength(); }
    };

    struct Side {
        InputFile* file = nullptr;
        std::uint64_t start = 0; // the offset of chunk 0
        std::uint64_t grid = 0;  // start, rounded down to a multiple of the chunk size
        bool afterCR = false;    // the byte before chunk 0 is a CR
        std::uint64_t chunks = 0;
        std::uint64_t nextFill = 0; // the next chunk to read
        unsigned held = 0;          // its chunks in buffers
        std::uint64_t base = 0;     // the first chunk held; those before are done with
        std::uint64_t known = 0;    // chunks whose place in the form is known
        std::uint64_t formEnd = 0;  // the form's length up to chunk known
        bool lastAfterCR = false;   // chunk known-1 ends in a CR
        bool formEnded = false;     // chunk known-1 is the last
        Slot slots[kTrack];

        Slot& slot(std::uint64_t k) { return slots[k % kTrack]; }
        bool ended() const { return formEnded || known == chunks; }
    };

    struct Piece {
        const char* data;
        std::uint64_t formStart;
        std::size_t length;
    };

    // Where chunk k of side starts. Chunk 0 starts where the scan does and
    // ends on a multiple of the chunk size in the file; the others lie
    // between two such multiples, so that every read after the first starts
    // on a page, as the buffer it goes to does (docs/benchmarks.md, "Why the
    // scans read as they do").
    std::uint64_t chunkStart(const Side& side, std::uint64_t k) const {
        return k == 0 ? side.start : side.grid + k * chunk_;
    }

    // Reads chunk k of side into raw, page-aligned (a read into memory that
    // is not ran at half the speed); returns the bytes read.
    std::size_t readChunk(Side& side, std::uint64_t k, Slot& slot, char* raw) const {
        const std::uint64_t at = chunkStart(side, k);
        const std::size_t length =
            static_cast<std::size_t>(std::min(chunkStart(side, k + 1), side.file->size()) - at);
        const std::ptrdiff_t n = side.file->readFullAt(at, raw, length);
        if (control_ != nullptr && n > 0) {
            control_->bytesRead(static_cast<std::uint64_t>(n));
        }
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        // A side that comes up short has changed since it was opened: its
        // bytes end here for the scan, and the sequential comparator reads on.
        slot.last = got < length || k + 1 == side.chunks;
        return got;
    }

    // Reads chunk k into its slot and turns it into its form there, so a
    // side that is CR only is never copied.
    void fill(Side& side, std::uint64_t k) const {
        Slot& slot = side.slot(k);
        const std::size_t got = readChunk(side, k, slot, slot.data);
        slot.leadingLF = got > 0 && slot.data[0] == LF;
        slot.endsWithCR = got > 0 && slot.data[got - 1] == CR;
        // Chunk 0 knows the byte before it.
        slot.length = dropLineEndLFs(slot.data, got, k == 0 && side.afterCR);
        slot.raw = got;
    }

    // Before any helper: chunk 0 of each side. Where only one of them has a
    // CR LF, the other side is read as it is from then on, by each thread
    // for the chunk it compares, into memory in its own core's cache: a
    // chunk of it read by one thread and compared by another took both the
    // comparison and the next read into its buffer up to four times as long
    // (13 cores). Its CRs stay line ends, and a CR LF in it stops the scan.
    void firstChunks() {
        for (Side& side : sides_) {
            if (side.chunks > 0) {
                const std::uint64_t k = claimFill(side, 0);
                fill(side, k);
                side.slot(k).filled = true;
                place(side);
            }
        }
        const bool crlf[2] = {dropsLFs(sides_[0]), dropsLFs(sides_[1])};
        if (!mayReadPlain_ || crlf[0] == crlf[1]) {
            return;
        }
        plain_ = true;
        chunked_ = crlf[0] ? 0 : 1;
        Side& plain = sides_[1 - chunked_];
        if (plain.known > 0) {
            freeBuffer(plain, plain.slot(0));
            plain.slot(0).filled = false;
        }
        plain.nextFill = plain.known = plain.base = 0;
        plain.formEnd = 0;
        plain.formEnded = false;
        plain.lastAfterCR = plain.afterCR;
    }

    static bool dropsLFs(Side& side) {
        return side.known > 0 && side.slot(0).length < side.slot(0).raw;
    }

    // Under the lock: places the chunks that are filled in order in their
    // side's form.
    static void place(Side& side) {
        while (!side.ended() && side.known < side.nextFill && side.slot(side.known).filled) {
            Slot& slot = side.slot(side.known);
            slot.afterCR = side.lastAfterCR;
            slot.skip = side.known > 0 && slot.leadingLF && slot.afterCR ? 1 : 0;
            slot.formStart = side.formEnd;
            side.formEnd = slot.formEnd();
            side.lastAfterCR = slot.endsWithCR;
            side.formEnded = slot.last;
            ++side.known;
        }
    }

    // Under the lock: the first source chunk that thread me read, that no
    // thread compares yet and whose place in the target's form is there, or
    // nullptr. Only the thread that read a chunk compares it, while its bytes
    // are in that core's cache. Every thread stays until the scan is over, so
    // each chunk is compared.
    Slot* comparable(unsigned me) {
        Side& s = sides_[chunked_];
        const Side& t = sides_[1 - chunked_];
        for (std::uint64_t k = s.base; k < s.known; ++k) {
            Slot& slot = s.slot(k);
            if (slot.filler == me && !slot.claimed &&
                (plain_ || t.formEnd >= slot.formEnd() || t.ended())) {
                return &slot;
            }
        }
        return nullptr;
    }

    // Under the lock: a free buffer for thread me to read into, the one it
    // read into and saw freed last if there is one, else the one freed last.
    // There is always one: each side holds at most kSlots chunks.
    unsigned takeBuffer(unsigned me) {
        unsigned best = kNoBuffer;
        for (unsigned j = 0; j < 2 * kSlots; ++j) {
            const Buffer& b = buffers_[j];
            if (!b.free) {
                continue;
            }
            if (best == kNoBuffer) {
                best = j;
                continue;
            }
            const Buffer& was = buffers_[best];
            const bool mine = b.owner == me;
            const bool wasMine = was.owner == me;
            if (mine != wasMine ? mine : b.freedAt > was.freedAt) {
                best = j;
            }
        }
        buffers_[best].free = false;
        buffers_[best].owner = me;
        return best;
    }

    // Under the lock: the next chunk of side, for thread me to read into a
    // buffer of its own choosing.
    std::uint64_t claimFill(Side& side, unsigned me) {
        const std::uint64_t k = side.nextFill++;
        Slot& slot = side.slot(k);
        slot.buffer = takeBuffer(me);
        slot.data = buffers_[slot.buffer].data;
        ++side.held;
        slot.filler = me;
        return k;
    }

    void freeBuffer(Side& side, Slot& slot) {
        if (slot.buffer == kNoBuffer) {
            return;
        }
        buffers_[slot.buffer].free = true;
        buffers_[slot.buffer].freedAt = ++freed_;
        slot.buffer = kNoBuffer;
        --side.held;
    }

    // Compares the source chunk's form with the target's pieces that cover
    // its place; runs without the lock.
    static void compareChunk(Slot& chunk, const Piece* pieces, std::size_t count) {
        const std::uint64_t from = chunk.formStart;
        const std::uint64_t to = chunk.formEnd();
        std::uint64_t at = from;
        std::int64_t crs = 0;
        for (std::size_t i = 0; i < count && at < to; ++i) {
            const Piece& p = pieces[i];
            if (p.formStart + p.length <= at) {
                continue;
            }
            const auto off = static_cast<std::size_t>(at - p.formStart);
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(to - at, p.length - off));
            const std::size_t same = equalPrefix(chunk.form() + (at - from), p.data + off, n, crs);
            at += same;
            if (same < n) {
                break;
            }
        }
        chunk.equal = static_cast<std::size_t>(at - from);
        chunk.crs = crs;
        chunk.endsOpen = chunk.equal > 0 && chunk.form()[chunk.equal - 1] != CR;
    }

    // Compares the chunk's form with the plain side's bytes at its place,
    // read into buffer (plainStride_ bytes) from the page that holds the byte
    // before them, so that the read is aligned and that byte is there: an LF
    // after a CR ends the plain side's run of bytes that are its form.
    // Runs without the lock.
    void comparePlain(Slot& chunk, char* buffer) const {
        const Side& plain = sides_[1 - chunked_];
        const std::uint64_t at = plain.start + chunk.formStart;
        const std::uint64_t from = (at > 0 ? at - 1 : 0) / kPage * kPage;
        const auto before = static_cast<std::size_t>(at - from);
        const std::ptrdiff_t n = plain.file->readFullAt(from, buffer, before + chunk.formLength());
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        const std::size_t have = got > before ? got - before : 0;
        if (control_ != nullptr && have > 0) {
            control_->bytesRead(have);
        }
        const char* bytes = buffer + before;
        const bool afterCR = chunk.formStart == 0 ? plain.afterCR : have > 0 && bytes[-1] == CR;
        std::size_t asIs = have; // bytes of it that are its form
        for (std::size_t i = 0; i < have;) {
            const void* found = std::memchr(bytes + i, LF, have - i);
            if (found == nullptr) {
                break;
            }
            const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
            if (lf > 0 ? bytes[lf - 1] == CR : afterCR) {
                asIs = lf;
                break;
            }
            i = lf + 1;
        }
        std::int64_t crs = 0;
        chunk.equal = equalPrefix(chunk.form(), bytes, std::min(asIs, chunk.formLength()), crs);
        chunk.crs = crs;
        chunk.endsOpen = chunk.equal > 0 && chunk.form()[chunk.equal - 1] != CR;
        chunk.plainCRLF = asIs < have && chunk.equal == asIs;
    }

    // Under the lock: one piece of work, a comparison if one can be made, else
    // a read; false when there is none.
    bool workOne(ScanLock& lock, unsigned me, char* plainBuffer) {
        if (done_ || stopped_ || finished_) {
            return false;
        }
        if (Slot* chunk = comparable(me)) {
            chunk->claimed = true;
            if (plain_) {
                lock.unlock();
                comparePlain(*chunk, plainBuffer);
                relock(lock);
                chunk->compared = true;
                freeBuffer(sides_[chunked_], *chunk);
                changed();
                return true;
            }
            Side& t = sides_[1];
            Piece pieces[kSlots];
            std::size_t count = 0;
            for (std::uint64_t j = t.base; j < t.known; ++j) {
                const Slot& piece = t.slot(j);
                if (piece.formEnd() > chunk->formStart && piece.formStart < chunk->formEnd()) {
                    pieces[count++] = {piece.form(), piece.formStart, piece.formLength()};
                }
            }
            lock.unlock();
            compareChunk(*chunk, pieces, count);
            relock(lock);
            chunk->compared = true;
            freeBuffer(sides_[chunked_], *chunk);
            changed();
            return true;
        }
        Side* pick = nullptr;
        for (Side& side : sides_) {
            if ((!plain_ || &side == &sides_[chunked_]) && !side.ended() &&
                side.nextFill < side.chunks && side.held < kSlots &&
                side.nextFill < side.base + kTrack &&
                (pick == nullptr || side.nextFill - side.base < pick->nextFill - pick->base)) {
                pick = &side;
            }
        }
        if (pick == nullptr) {
            return false;
        }
        if (control_ != nullptr && control_->stopRequested()) {
            stopped_ = true;
            changed();
            return false;
        }
        const std::uint64_t k = claimFill(*pick, me);
        lock.unlock();
        fill(*pick, k);
        relock(lock);
        pick->slot(k).filled = true;
        place(*pick);
        changed();
        return true;
    }

    // Under the lock: takes the chunks compared (the source's, or the side
    // read in chunks when the other is read as it is), in order; sets
    // finished_ where the forms part or that side's form ends. Any thread
    // calls it, so none waits for the calling thread to come back from a
    // read; once finished_ is set, the chunk it stopped at is counted.
    void settle() {
        if (finished_) {
            return;
        }
        Side& s = sides_[chunked_];
        Side& t = sides_[1 - chunked_];
        if (s.ended() && s.base == s.known) {
            finish(s.formEnd); // nothing (more) of the side to compare
            return;
        }
        while (s.base < s.known && s.slot(s.base).compared) {
            Slot& chunk = s.slot(s.base);
            lines_ += chunk.crs;
            if (chunk.equal > 0) {
                lineOpen_ = chunk.endsOpen;
            }
            if (chunk.equal < chunk.formLength() || chunk.last) {
                plainChanged_ = chunk.plainCRLF;
                finish(chunk.formStart + chunk.equal);
                return;
            }
            const std::uint64_t settled = chunk.formEnd();
            chunk.filled = chunk.claimed = chunk.compared = false;
            freeBuffer(s, chunk);
            ++s.base;
            while (t.base < t.known && t.slot(t.base).formEnd() <= settled &&
                   !t.slot(t.base).last) {
                t.slot(t.base).filled = false;
                freeBuffer(t, t.slot(t.base));
                ++t.base;
            }
            changed(); // slots are free
        }
    }

    // Under the lock: tells the threads waiting for work that there may be
    // some.
    void changed() {
        changes_.fetch_add(1, std::memory_order_release);
        wake_.notify_all();
    }

    // Under the lock: waits until changed() is called. Most waits end within
    // the read of a chunk or two (the one that holds the others up), so the
    // thread looks for a moment before it sleeps: each sleep cost the waker
    // a futex call and the sleeper two.
    void waitForChange(ScanLock& lock) {
        const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
        lock.unlock();
        for (int i = 0; i < kLookFor && changes_.load(std::memory_order_acquire) == seen; ++i) {
            pause();
        }
        relock(lock);
        wake_.wait(lock, [&] { return changes_.load(std::memory_order_relaxed) != seen; });
    }

    void finish(std::uint64_t formAt) {
        finished_ = true;
        handAt_ = formAt;
        changed();
    }

    // The calling thread's part: takes the results in order, and works
    // itself meanwhile.
    void lead() {
        ScanLock lock = lockScan(mutex_);
        for (;;) {
            settle();
            if (finished_ || stopped_) {
                return;
            }
            if (helpers_.wanted()) {
                helpers_.askOne([this](ReadBuffers& own) { help(own); });
            }
            if (!workOne(lock, 0, raw_)) {
                waitForChange(lock);
            }
        }
    }

    // A helper's part: works until the scan is over, in the scan's own slots
    // and, for a side read as it is, its own buffer. One without that buffer
    // stays out: the chunks it read would wait for it to compare them.
    void help(ReadBuffers& own) {
        char* plainBuffer = nullptr;
        try {
            plainBuffer = own.reserve(1, plainStride_);
        } catch (const std::bad_alloc&) {
            return;
        }
        ScanLock lock = lockScan(mutex_);
        const unsigned me = ++threadsIn_;
        while (!done_ && !stopped_ && !finished_) {
            settle();
            if (!finished_ && !workOne(lock, me, plainBuffer)) {
                waitForChange(lock);
            }
        }
    }

    // The offset in side x's raw bytes of the place handAt_ in its form:
    // just past the last byte compared, before the LF of a CR LF that may
    // follow it. The chunk that holds the place is read again for it; a side
    // read as it is has no LF dropped before it, and its byte before the
    // place is read.
    void handOver(unsigned x, std::uint64_t& offset, bool& afterCR) {
        Side& side = sides_[x];
        if (plain_ && x != chunked_) {
            offset = side.start + handAt_;
            char before = 0;
            afterCR = handAt_ == 0
                          ? side.afterCR
                          : side.file->readFullAt(offset - 1, &before, 1) == 1 && before == CR;
            return;
        }
        std::uint64_t k = side.base;
        while (k + 1 < side.known && side.slot(k).formEnd() <= handAt_) {
            ++k;
        }
        if (k >= side.known) {
            // Every chunk placed is done with: the place is where they end.
            offset = chunkStart(side, side.known);
            afterCR = side.lastAfterCR;
            return;
        }
        Slot& slot = side.slot(k);
        const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(
            handAt_ - std::min(handAt_, slot.formStart), slot.formLength()));
        const std::size_t got = kept == 0 ? 0 : readChunk(side, k, slot, raw_);
        const std::size_t length = rawLengthOfKept(raw_, got, kept, slot.afterCR);
        offset = chunkStart(side, k) + length;
        afterCR = length > 0 ? raw_[length - 1] == CR : slot.afterCR;
    }

    WorkerPool& pool_;
    RunControl* const control_;
    const std::size_t chunk_;
    const std::size_t stride_;
    const std::size_t plainStride_; // a buffer for the side read as it is
    const bool mayReadPlain_;
    bool plain_ = false;   // one side is read as it is
    unsigned chunked_ = 0; // the side read in chunks and compared chunk by chunk
    bool plainChanged_ = false;
    char* raw_ = nullptr; // the calling thread's raw chunk, or plain bytes
    // The slots' buffers. A thread working alone reads into the two or three
    // it has just compared, which are still in its cache, not into a new one
    // of 32 in turn.
    struct Buffer {
        char* data = nullptr;
        unsigned owner = 0; // the thread that read into it last
        bool free = true;
        std::uint64_t freedAt = 0;
    };
    static constexpr unsigned kNoBuffer = ~0u;
    Buffer buffers_[2 * kSlots];
    std::uint64_t freed_ = 0;
    unsigned threadsIn_ = 0; // helpers so far; the calling thread is 0
    Side sides_[2];
    std::mutex mutex_;
    std::condition_variable wake_;
    Helpers helpers_{pool_, mutex_, wake_, pool_.threads() - 1};
    bool done_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    std::atomic<std::uint64_t> changes_{0}; // calls of changed(), read without the lock too
    static constexpr int kLookFor = 4000;   // pauses: some tens of microseconds
    std::uint64_t handAt_ = 0;              // the place in both forms where the scan stops
    std::int64_t lines_;
    bool lineOpen_;
    ResumePoint at_;
};

} // namespace twinlook::scan
