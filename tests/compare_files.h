// The pair comparisons over files named by path, opened here: what the tests
// and benchmarks hand them.
#pragma once

#include "core/files/file_services.h"
#include "core/scan/compare_pair.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/worker_pool.h"

#include <string>

namespace twinlook {

// The inner call passes opened files and buffers, so it resolves to the overload from the core
// header and does not recurse. Files and buffers live for this one call.
inline PairResult comparePair(const std::string& sourcePath, const std::string& targetPath,
                              std::size_t blockSize = kDefaultBlockSize,
                              RunControl* control = nullptr) {
    InputFile source(sourcePath);
    InputFile target(targetPath);
    ReadBuffers buffers;
    return comparePair(source, target, buffers, blockSize, control);
}

// A caller with no run control must pass nullptr, since control has no default here. Both files
// stay open until the parallel comparison has returned its result.
inline PairResult comparePairParallel(const std::string& sourcePath, const std::string& targetPath,
                                      WorkerPool& pool, RunControl* control,
                                      const ParallelOptions& options = {}) {
    InputFile source(sourcePath);
    InputFile target(targetPath);
    return comparePairParallel(source, target, pool, control, options);
}

} // namespace twinlook
