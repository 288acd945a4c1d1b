#include "core/scan/line_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#define TWINLOOK_X86 1
#include <immintrin.h>
// Not for clang: its C++ front end cannot read the header (C's _Bool).
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define TWINLOOK_GLIBC_CPU_FEATURES 1
#endif
#endif

namespace twinlook {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Any CPU: memcmp over small chunks finds the common case fast; the chunk that
// differs is then searched byte by byte.
std::size_t equalPrefixPortable(const char* a, const char* b, std::size_t n, std::int64_t& crs) {
    constexpr std::size_t kChunk = 4096;
    std::size_t done = 0;
    while (done < n) {
        const std::size_t len = std::min(kChunk, n - done);
        std::size_t same = len;
        if (std::memcmp(a + done, b + done, len) != 0) {
            same = static_cast<std::size_t>(
                std::mismatch(a + done, a + done + len, b + done).first - (a + done));
        }
        crs += std::count(a + done, a + done + same, CR);
        done += same;
        if (same < len) {
            break;
        }
    }
    return done;
}

#ifdef TWINLOOK_X86

// The bytes past the last full 64-byte step, one at a time.
std::size_t equalTail(const char* a, const char* b, std::size_t i, std::size_t n,
                      std::int64_t& crs) {
    for (; i < n && a[i] == b[i]; ++i) {
        crs += a[i] == CR;
    }
    return i;
}

// At a step of 64 bytes that holds a mismatch: `equal` and `cr` have bit j set
// when byte j of a equals byte j of b, and when it is a CR. Counts the CRs in
// front of the first mismatch and returns its place in the step.
unsigned firstMismatch(std::uint64_t equal, std::uint64_t cr, std::int64_t& crs) {
    const unsigned k = static_cast<unsigned>(std::countr_one(equal));
    crs += std::popcount(cr & ((std::uint64_t{1} << k) - 1));
    return k;
}

// SSE2, the x86-64 baseline: 64 bytes a step as four 16-byte vectors. The CRs
// are counted in byte lanes (each compare gives 0 or -1 a lane), folded into
// the total before a lane can pass 255: at most 63 steps of 4 per lane.
inline __m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline std::uint64_t mask16(__m128i v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}

inline std::int64_t fold16(__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
}

std::size_t equalPrefixSse2(const char* a, const char* b, std::size_t n, std::int64_t& crs) {
    const __m128i cr = _mm_set1_epi8(CR);
    std::size_t i = 0;
    while (n - i >= 64) {
        const std::size_t stop = i + std::min<std::size_t>((n - i) / 64, 63) * 64;
        __m128i lanes = _mm_setzero_si128();
        for (; i < stop; i += 64) {
            const __m128i a0 = load16(a + i), a1 = load16(a + i + 16);
            const __m128i a2 = load16(a + i + 32), a3 = load16(a + i + 48);
            const __m128i e0 = _mm_cmpeq_epi8(a0, load16(b + i));
            const __m128i e1 = _mm_cmpeq_epi8(a1, load16(b + i + 16));
            const __m128i e2 = _mm_cmpeq_epi8(a2, load16(b + i + 32));
            const __m128i e3 = _mm_cmpeq_epi8(a3, load16(b + i + 48));
            const __m128i c0 = _mm_cmpeq_epi8(a0, cr), c1 = _mm_cmpeq_epi8(a1, cr);
            const __m128i c2 = _mm_cmpeq_epi8(a2, cr), c3 = _mm_cmpeq_epi8(a3, cr);
            const __m128i all = _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
            if (_mm_movemask_epi8(all) != 0xFFFF) {
                crs += fold16(lanes);
                const std::uint64_t equal =
                    mask16(e0) | mask16(e1) << 16 | mask16(e2) << 32 | mask16(e3) << 48;
                const std::uint64_t crBits =
                    mask16(c0) | mask16(c1) << 16 | mask16(c2) << 32 | mask16(c3) << 48;
                return i + firstMismatch(equal, crBits, crs);
            }
            lanes = _mm_sub_epi8(lanes, _mm_add_epi8(_mm_add_epi8(c0, c1), _mm_add_epi8(c2, c3)));
        }
        crs += fold16(lanes);
    }
    return equalTail(a, b, i, n, crs);
}

// AVX2, only where the CPU has it: the same with two 32-byte vectors a step,
// so at most 127 steps before the lanes are folded. BMI comes with it on
// every such CPU; its tzcnt counts 32 for no bit set without a branch.
#define TWINLOOK_AVX2 __attribute__((target("avx2,popcnt,bmi")))

TWINLOOK_AVX2 inline __m256i load32(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TWINLOOK_AVX2 inline std::uint64_t mask32(__m256i v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

TWINLOOK_AVX2 inline std::int64_t fold32(__m256i lanes) {
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half));
}

TWINLOOK_AVX2 std::size_t equalPrefixAvx2(const char* a, const char* b, std::size_t n,
                                          std::int64_t& crs) {
    const __m256i cr = _mm256_set1_epi8(CR);
    std::size_t i = 0;
    while (n - i >= 64) {
        const std::size_t stop = i + std::min<std::size_t>((n - i) / 64, 127) * 64;
        __m256i lanes = _mm256_setzero_si256();
        for (; i < stop; i += 64) {
            const __m256i a0 = load32(a + i), a1 = load32(a + i + 32);
            const __m256i e0 = _mm256_cmpeq_epi8(a0, load32(b + i));
            const __m256i e1 = _mm256_cmpeq_epi8(a1, load32(b + i + 32));
            const __m256i c0 = _mm256_cmpeq_epi8(a0, cr), c1 = _mm256_cmpeq_epi8(a1, cr);
            if (_mm256_movemask_epi8(_mm256_and_si256(e0, e1)) != -1) {
                crs += fold32(lanes);
                return i + firstMismatch(mask32(e0) | mask32(e1) << 32,
                                         mask32(c0) | mask32(c1) << 32, crs);
            }
            lanes = _mm256_sub_epi8(lanes, _mm256_add_epi8(c0, c1));
        }
        crs += fold32(lanes);
    }
    return equalTail(a, b, i, n, crs);
}

// The LFs of p[0, n) that no CR there comes before, 64 bytes a step: bit
// masks of the LFs and the CRs, each CR's mask moved on a byte onto the LF
// after it (the last CR of a step onto the next step's first byte).
TWINLOOK_AVX2 std::int64_t countLoneLFsAvx2(const char* p, std::size_t n) {
    const __m256i lf = _mm256_set1_epi8(LF);
    const __m256i cr = _mm256_set1_epi8(CR);
    std::int64_t count = 0;
    std::uint64_t crBefore = 0;
    std::size_t i = 0;
    for (; n - i >= 64; i += 64) {
        const __m256i v0 = load32(p + i), v1 = load32(p + i + 32);
        const std::uint64_t lfs =
            mask32(_mm256_cmpeq_epi8(v0, lf)) | mask32(_mm256_cmpeq_epi8(v1, lf)) << 32;
        const std::uint64_t crs =
            mask32(_mm256_cmpeq_epi8(v0, cr)) | mask32(_mm256_cmpeq_epi8(v1, cr)) << 32;
        count += std::popcount(lfs & ~(crs << 1 | crBefore));
        crBefore = crs >> 63;
    }
    for (bool afterCR = crBefore != 0; i < n; ++i) {
        count += p[i] == LF && !afterCR ? 1 : 0;
        afterCR = p[i] == CR;
    }
    return count;
}

// equalPrefix and countLoneLFs of its prefix in one pass: the line ends as
// bit masks (each CR, and each LF that no CR comes before), counted to the
// first byte that differs.
TWINLOOK_AVX2 std::size_t equalPrefixAllEndsAvx2(const char* a, const char* b, std::size_t n,
                                                 std::int64_t& ends) {
    const __m256i lf = _mm256_set1_epi8(LF);
    const __m256i cr = _mm256_set1_epi8(CR);
    std::int64_t count = 0;
    std::uint64_t crBefore = 0;
    std::size_t i = 0;
    for (; n - i >= 64; i += 64) {
        const __m256i a0 = load32(a + i), a1 = load32(a + i + 32);
        const std::uint64_t equal = mask32(_mm256_cmpeq_epi8(a0, load32(b + i))) |
                                    mask32(_mm256_cmpeq_epi8(a1, load32(b + i + 32))) << 32;
        const std::uint64_t crs =
            mask32(_mm256_cmpeq_epi8(a0, cr)) | mask32(_mm256_cmpeq_epi8(a1, cr)) << 32;
        const std::uint64_t lfs =
            mask32(_mm256_cmpeq_epi8(a0, lf)) | mask32(_mm256_cmpeq_epi8(a1, lf)) << 32;
        const std::uint64_t lineEnds = crs | (lfs & ~(crs << 1 | crBefore));
        if (equal != ~std::uint64_t{0}) {
            const int k = std::countr_zero(~equal);
            count += std::popcount(lineEnds & ((std::uint64_t{1} << k) - 1));
            ends += count;
            return i + static_cast<std::size_t>(k);
        }
        count += std::popcount(lineEnds);
        crBefore = crs >> 63;
    }
    for (bool afterCR = crBefore != 0; i < n && a[i] == b[i]; ++i) {
        count += a[i] == CR || (a[i] == LF && !afterCR) ? 1 : 0;
        afterCR = a[i] == CR;
    }
    ends += count;
    return i;
}

// glibc has asked the CPU already, for its own string functions: its answer
// costs no CPUID. libgcc's asks again, and again for every feature it knows,
// each time at a start of the process (in a virtual machine each CPUID traps
// to the host: 60 us of a run's start here, more than a small pair takes).
bool cpuHasAvx2() {
#ifdef TWINLOOK_GLIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT) && CPU_FEATURE_ACTIVE(BMI1);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
#endif
}

#endif // TWINLOOK_X86

std::size_t dropLineEndLFsPortable(char* data, std::size_t n, bool afterCR) {
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < n) {
        const void* found = std::memchr(data + i, LF, n - i);
        const std::size_t lf =
            found == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const bool lineEnd = lf < n && (lf > 0 ? data[lf - 1] == CR : afterCR);
        if (out != i) {
            std::memmove(data + out, data + i, lf - i);
        }
        out += lf - i;
        if (lf == n) {
            break;
        }
        if (!lineEnd) {
            data[out++] = LF; // a lone LF is text
        }
        i = lf + 1;
    }
    return out;
}

#ifdef TWINLOOK_X86
// For each set of LFs to drop among 8 bytes (a bit each): the places of the
// bytes kept, in order, for a byte shuffle, and how many there are.
struct DropTable {
    std::uint8_t places[256][8];
    std::uint8_t kept[256];
};

constexpr DropTable makeDropTable() {
    DropTable t{};
    for (unsigned m = 0; m < 256; ++m) {
        std::uint8_t k = 0;
        for (std::uint8_t b = 0; b < 8; ++b) {
            if ((m >> b & 1) == 0) {
                t.places[m][k++] = b;
            }
        }
        t.kept[m] = k;
        for (std::uint8_t j = k; j < 8; ++j) {
            t.places[m][j] = 0x80; // a zero byte, written past the kept ones
        }
    }
    return t;
}

constexpr DropTable kDropTable = makeDropTable();

// A window into it gives a blend mask whose bytes from `at` on are set.
alignas(64) constexpr std::int8_t kFromTable[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

TWINLOOK_AVX2 inline __m256i bytesFrom(unsigned at) {
    return load32(reinterpret_cast<const char*>(kFromTable) + 32 - std::min(at, 32u));
}

// 32 bytes a step, in place. A step with one LF to drop or none (lines of 32
// bytes or more) is blended with the same bytes one place on from that LF on
// and stored at once, without asking whether it has an LF: with lines of
// random length that branch missed half the time. One with two LFs is blended
// again with the bytes two places on from the second; one with more is
// shuffled together 8 bytes at a time.
// Every store stays below the end of the step read, so no byte is written
// before it is read; where nothing has moved yet, nothing is written.
TWINLOOK_AVX2 std::size_t dropLineEndLFsAvx2(char* data, std::size_t n, bool afterCR) {
    // Nothing moves before the first LF: a side with CR alone is passed over
    // by the C library's search, faster than the steps below.
    const void* firstLF = std::memchr(data, LF, n);
    if (firstLF == nullptr) {
        return n;
    }
    std::size_t i =
        static_cast<std::size_t>(static_cast<const char*>(firstLF) - data) & ~std::size_t{31};
    std::size_t out = i;
    std::uint32_t crBefore = (i > 0 ? data[i - 1] == CR : afterCR) ? 1 : 0;
    const __m256i cr = _mm256_set1_epi8(CR);
    const __m256i lf = _mm256_set1_epi8(LF);
    // The blends read two bytes past the step.
    for (; n - i >= 34; i += 32) {
        const __m256i v = load32(data + i);
        const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr)));
        const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)));
        const std::uint32_t drop = lfs & (crs << 1 | crBefore);
        crBefore = crs >> 31;
        if (((out ^ i) | drop) == 0) {
            out += 32; // nothing to drop, nothing moved so far
            continue;
        }
        const std::uint32_t rest = drop & (drop - 1);
        if (rest == 0) {
            // No LF: first is 32 and nothing is blended.
            const auto first = static_cast<unsigned>(std::countr_zero(drop));
            const __m256i kept = _mm256_blendv_epi8(v, load32(data + i + 1), bytesFrom(first));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + out), kept);
            out += 32 - static_cast<std::size_t>(std::popcount(drop));
            continue;
        }
        if ((rest & (rest - 1)) != 0) {
            for (unsigned h = 0; h < 32; h += 8) {
                const unsigned m = drop >> h & 0xFF;
                const __m128i part =
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + i + h));
                const __m128i places =
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDropTable.places[m]));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(data + out),
                                 _mm_shuffle_epi8(part, places));
                out += kDropTable.kept[m];
            }
            continue;
        }
        // Two LFs: the bytes between them come one place on, those after
        // the second two places.
        const auto first = static_cast<unsigned>(std::countr_zero(drop));
        const auto second = static_cast<unsigned>(std::countr_zero(rest));
        const __m256i one = load32(data + i + 1);
        const __m256i two = load32(data + i + 2);
        __m256i kept = _mm256_blendv_epi8(v, one, bytesFrom(first));
        kept = _mm256_blendv_epi8(kept, two, bytesFrom(second - 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + out), kept);
        out += 32 - static_cast<std::size_t>(std::popcount(drop));
    }
    if (out == i) {
        return out + dropLineEndLFsPortable(data + i, n - i, crBefore != 0);
    }
    // The tail moves down to where the form has got to.
    std::memmove(data + out, data + i, n - i);
    return out + dropLineEndLFsPortable(data + out, n - i, crBefore != 0);
}
#endif

std::vector<ScanKernel> detectKernels() {
    std::vector<ScanKernel> kernels{ScanKernel::Portable};
#ifdef TWINLOOK_X86
    kernels.push_back(ScanKernel::Sse2);
    if (cpuHasAvx2()) {
        kernels.push_back(ScanKernel::Avx2);
    }
#endif
    return kernels;
}

using PrefixFn = std::size_t (*)(const char*, const char*, std::size_t, std::int64_t&);

PrefixFn kernelFn(ScanKernel kernel) {
    switch (kernel) {
#ifdef TWINLOOK_X86
    case ScanKernel::Sse2:
        return equalPrefixSse2;
    case ScanKernel::Avx2:
        return equalPrefixAvx2;
#endif
    default:
        return equalPrefixPortable;
    }
}

const std::vector<ScanKernel>& kernels() {
    static const std::vector<ScanKernel> k = detectKernels();
    return k;
}

using DropFn = std::size_t (*)(char*, std::size_t, bool);

DropFn dropFn(ScanKernel kernel) {
#ifdef TWINLOOK_X86
    if (kernel == ScanKernel::Avx2) {
        return dropLineEndLFsAvx2;
    }
#endif
    (void)kernel;
    return dropLineEndLFsPortable;
}

} // namespace

std::size_t dropLineEndLFs(char* data, std::size_t n, bool afterCR) {
    static const DropFn best = dropFn(kernels().back());
    return best(data, n, afterCR);
}

std::size_t dropLineEndLFsWith(ScanKernel kernel, char* data, std::size_t n, bool afterCR) {
    return dropFn(kernel)(data, n, afterCR);
}

std::size_t rawLengthOfKept(const char* src, std::size_t n, std::size_t kept, bool afterCR) {
    std::size_t i = 0;
    bool cr = afterCR;
    while (kept > 0 && i < n) {
        const bool dropped = src[i] == LF && cr;
        cr = src[i] == CR;
        kept -= dropped ? 0 : 1;
        ++i;
    }
    return i;
}

std::size_t equalPrefix(const char* a, const char* b, std::size_t n, std::int64_t& crs) {
    // The best kernel, chosen once: the last one detected.
    static const PrefixFn best = kernelFn(kernels().back());
    return best(a, b, n, crs);
}

std::span<const ScanKernel> availableKernels() {
    return kernels();
}

std::size_t equalPrefixWith(ScanKernel kernel, const char* a, const char* b, std::size_t n,
                            std::int64_t& crs) {
    return kernelFn(kernel)(a, b, n, crs);
}

const char* kernelName(ScanKernel kernel) {
    switch (kernel) {
    case ScanKernel::Portable:
        return "Portable";
    case ScanKernel::Sse2:
        return "Sse2";
    case ScanKernel::Avx2:
        return "Avx2";
    }
    return "?";
}

namespace {

using LoneFn = std::int64_t (*)(const char*, std::size_t);

std::int64_t countLoneLFsSse2(const char* p, std::size_t n);

LoneFn loneFn(ScanKernel kernel) {
#ifdef TWINLOOK_X86
    if (kernel == ScanKernel::Avx2) {
        return countLoneLFsAvx2;
    }
#endif
    (void)kernel;
    return countLoneLFsSse2;
}

} // namespace

std::int64_t countLoneLFs(const char* p, std::size_t n) {
    static const LoneFn best = loneFn(kernels().back());
    return best(p, n);
}

std::int64_t countLoneLFsWith(ScanKernel kernel, const char* p, std::size_t n) {
    return loneFn(kernel)(p, n);
}

std::size_t equalPrefixAllEndsWith(ScanKernel kernel, const char* a, const char* b, std::size_t n,
                                   std::int64_t& ends) {
#ifdef TWINLOOK_X86
    if (kernel == ScanKernel::Avx2) {
        return equalPrefixAllEndsAvx2(a, b, n, ends);
    }
#endif
    const std::size_t k = equalPrefixWith(kernel, a, b, n, ends);
    ends += countLoneLFsWith(kernel, a, k);
    return k;
}

std::size_t equalPrefixAllEnds(const char* a, const char* b, std::size_t n, std::int64_t& ends) {
    static const ScanKernel best = kernels().back();
    return equalPrefixAllEndsWith(best, a, b, n, ends);
}

namespace {

std::int64_t countLoneLFsSse2(const char* p, std::size_t n) {
    // The LFs less the CR LF pairs, sixteen bytes at a time where the CPU has
    // SSE2 (every x86-64 one), in per-byte counters (a match is -1) summed
    // before they can overflow.
    std::int64_t count = 0;
    std::size_t i = 0;
#if defined(TWINLOOK_X86)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (i + 17 <= n) {
        __m128i lfs = zero;
        __m128i crlfs = zero;
        for (int round = 0; round < 255 && i + 17 <= n; ++round, i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(here, lf));
            crlfs = _mm_sub_epi8(crlfs,
                                 _mm_and_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(next, lf)));
        }
        const __m128i sums = _mm_sub_epi64(_mm_sad_epu8(lfs, zero), _mm_sad_epu8(crlfs, zero));
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == '\n') {
            ++count;
        }
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            --count;
        }
    }
    return count;
}

} // namespace

} // namespace twinlook
