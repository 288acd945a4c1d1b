// How a comparison run reports its progress and learns that it should stop,
// without the core knowing who is watching (a window's progress dialog, the
// command's progress line, a test). Every member may be called from several
// threads at once, and from the threads that compare, so implementations must
// be thread-safe and cheap: counters and flags, nothing that blocks for long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace twinlook {

class RunControl {
public:
    virtual ~RunControl() = default;

    // True once the run should end. The run checks it between files and
    // between the blocks it reads, so a stop takes effect within one block.
    virtual bool stopRequested() const = 0;

    // The selection's entry index (from 0) is being looked for and compared.
    virtual void fileStarted(std::size_t /*index*/, const std::string& /*name*/) {}
    // Both files of the entry index are open: the pair reads at most bytes,
    // both files counted up to the shorter one's size.
    virtual void pairSized(std::size_t /*index*/, std::uint64_t /*bytes*/) {}
    // bytes more were read, both files of a pair counted.
    virtual void bytesRead(std::uint64_t /*bytes*/) {}
    // The entry index has its verdict.
    virtual void fileDone(std::size_t /*index*/) {}
};

} // namespace twinlook
