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

// Leaves out the LF of every CR LF in data[0, n), in place: the bytes kept
// move to the front, in order, and their number is returned; afterCR says
// that the byte before data is a CR. Lines compare equal exactly when these
// forms of them do.
std::size_t dropLineEndLFs(char* data, std::size_t n, bool afterCR);

// Where in src[0, n) the first `kept` bytes that dropLineEndLFs keeps end:
// the offset just past the kept byte kept-1, so an LF of a CR LF that follows
// it is not passed. 0 for kept 0.
std::size_t rawLengthOfKept(const char* src, std::size_t n, std::size_t kept, bool afterCR);

// The LFs among data[0, n) that do not directly follow a CR there: the line
// ends a lone LF makes, where the rules count it as one. An LF at data[0] is
// counted: the caller knows what the byte before it was.
std::int64_t countLoneLFs(const char* data, std::size_t n);

// equalPrefix with the lone LFs of the prefix (countLoneLFs) added to ends
// too: the line ends where a lone LF ends a line, in one pass.
std::size_t equalPrefixAllEnds(const char* a, const char* b, std::size_t n, std::int64_t& ends);

// The kernels behind equalPrefix, for tests and benchmarks that must reach
// each of them; equalPrefix uses the best one the CPU supports.
enum class ScanKernel { Portable, Sse2, Avx2 };

// The kernels this build has and this CPU runs, Portable first.
std::span<const ScanKernel> availableKernels();

// equalPrefix, dropLineEndLFs, countLoneLFs and equalPrefixAllEnds with the kernel named: the same
// results whichever kernel; kernel must be one availableKernels() lists.
std::size_t equalPrefixWith(ScanKernel kernel, const char* a, const char* b, std::size_t n,
                            std::int64_t& crs);
std::size_t dropLineEndLFsWith(ScanKernel kernel, char* data, std::size_t n, bool afterCR);
std::int64_t countLoneLFsWith(ScanKernel kernel, const char* data, std::size_t n);
std::size_t equalPrefixAllEndsWith(ScanKernel kernel, const char* a, const char* b, std::size_t n,
                                   std::int64_t& ends);

// The kernel's name ("Portable", "Sse2", "Avx2"); never null.
const char* kernelName(ScanKernel kernel);

} // namespace twinlook
