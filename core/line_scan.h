// The pair comparator's inner loop: how far two byte ranges agree, with the CRs
// (line ends) counted on the way, in one pass. A vector kernel is picked once
// for the CPU at hand; every kernel gives the same answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace twinlook {

// The length of the common prefix of a[0, n) and b[0, n); the number of CRs in
// that prefix is added to crs. Reads no byte outside the two ranges.
std::size_t equalPrefix(const char* a, const char* b, std::size_t n, std::int64_t& crs);

// The kernels behind equalPrefix, for tests and benchmarks that must reach
// each of them; equalPrefix uses the best one the CPU supports.
enum class ScanKernel { Portable, Sse2, Avx2 };

// The kernels this build has and this CPU runs, Portable first.
std::span<const ScanKernel> availableKernels();

std::size_t equalPrefixWith(ScanKernel kernel, const char* a, const char* b, std::size_t n,
                            std::int64_t& crs);

const char* kernelName(ScanKernel kernel);

} // namespace twinlook
