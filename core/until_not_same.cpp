/*
 * Keeps the lowest index whose finding ends the run, and forwards byte counts outward.
 */
#include "core/until_not_same.h"

namespace twinlook {

void UntilNotSame::bytesRead(std::uint64_t bytes) {
    if (outer_ != nullptr) {
        outer_->bytesRead(bytes);
    }
}

void UntilNotSame::found(std::size_t index, const Finding& finding) {
    if (!finding.missing && (finding.pair.verdict == PairVerdict::Same ||
                             finding.pair.verdict == PairVerdict::Stopped)) {
        return;
    }
    std::size_t first = first_.load();
    // A failed exchange reloads first, so a racing thread's lower index is never overwritten.
    while (index < first && !first_.compare_exchange_weak(first, index)) {
    }
}

} // namespace twinlook
