// One large pair compared on several threads. Where both files agree byte for
// byte (the common case for copies) the common prefix is read in chunks that
// threads compare side by side, each counting its line ends; from the first
// chunk that differs, the sequential comparator carries on with the line count
// so far. Where it finds the same lines in line ends of another form (CR LF
// against CR), each side is read in chunks of its own that threads turn into
// the form without the LF of each CR LF, and the two forms are compared in
// order; at the first place they part, the sequential comparator takes over
// again, so the line rules and the line numbers are exactly its own.
#pragma once

#include "core/scan/compare_pair.h"

#include <cstddef>
#include <cstdint>

namespace twinlook {

class RunControl;
class ReadBuffers;
class WorkerPool;

struct ParallelOptions {
    // Bytes of each file a thread reads and compares at once: small enough
    // that both stay in the core's own cache between the read and the compare.
    std::size_t chunkSize = std::size_t{128} << 10;
    // The first chunk, read before any other thread starts: a pair that parts
    // in its first lines costs no more than with one thread. Small, so that
    // its buffers come from the heap without a mapping of their own.
    std::size_t firstChunkSize = std::size_t{16} << 10;
    // Pairs whose shorter file is smaller than this go straight to the
    // sequential comparator: starting threads would cost more than it saves.
    std::uint64_t parallelFrom = std::uint64_t{2} << 20;
    // Pairs from this size on are split into chunks even while every thread
    // is busy: threads that come free before the pair ends join in.
    std::uint64_t chunkAlwaysFrom = std::uint64_t{64} << 20;
    // Where the rules pass no line over and at least this much of both
    // files is left after the chunked scan and stretchesAfter more bytes
    // read by one thread, both sides' line ends are counted in chunks and
    // threads compare stretches of as many lines of both side by side.
    std::uint64_t stretchesFrom = std::uint64_t{16} << 20;
    std::uint64_t stretchesAfter = std::uint64_t{4} << 20;
    // Stretches of lines: this many for each thread, of this many bytes at least.
    unsigned stretchesPerThread = 4;
    std::uint64_t stretchAtLeast = std::uint64_t{1} << 20;
    // Block size of the sequential comparator.
    std::size_t blockSize = kDefaultBlockSize;
    // What counts as the same; none (or the default rules) is byte for byte.
    // The byte-identical prefix is still scanned in chunks, and past lines
    // the rules let pass that are as long on both sides where the rules take
    // lines one for one; from there, the comparison under the rules goes on
    // alone.
    const LineRules* rules = nullptr;
};

// The verdict of comparePair, on the threads of the pool that are free (none
// is needed), the calling thread reading with buffers. Chunks are read ahead
// of the first undecided one by at most 32 (or four per thread), so a
// difference stops the reading soon. After control asks to stop, every thread
// ends within a chunk and the verdict is Stopped.
PairResult comparePairParallel(InputFile& source, InputFile& target, WorkerPool& pool,
                               RunControl* control, ReadBuffers& buffers,
                               const ParallelOptions& options = {});

// The same with buffers of its own.
PairResult comparePairParallel(InputFile& source, InputFile& target, WorkerPool& pool,
                               RunControl* control, const ParallelOptions& options = {});

} // namespace twinlook
