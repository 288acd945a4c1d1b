// Every scan kernel this CPU runs against a plain byte loop: common prefix and
// CR count, for lengths around the 16/32/64-byte steps, a mismatch at every
// place, and runs long enough to fold the byte-lane CR counters many times.
#include "core/scan/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace twinlook {
namespace {

struct Expected {
    std::size_t prefix;
    std::int64_t crs;
};

Expected byteLoop(const std::string& a, const std::string& b) {
    Expected e{0, 0};
    while (e.prefix < a.size() && e.prefix < b.size() && a[e.prefix] == b[e.prefix]) {
        e.crs += a[e.prefix++] == '\r';
    }
    return e;
}

class ScanKernelTest : public ::testing::TestWithParam<ScanKernel> {
protected:
    // Checks the kernel on a[0, n) and b[0, n), with the bytes copied into
    // buffers of exactly n bytes so that ASan sees any read past them.
    void check(const std::string& a, const std::string& b, const std::string& what) {
        ASSERT_EQ(a.size(), b.size());
        const std::size_t n = a.size();
        std::unique_ptr<char[]> pa(new char[n]), pb(new char[n]);
        std::copy(a.begin(), a.end(), pa.get());
        std::copy(b.begin(), b.end(), pb.get());
        std::int64_t crs = 5; // the kernel adds to what is there
        const std::size_t got = equalPrefixWith(GetParam(), pa.get(), pb.get(), n, crs);
        const Expected e = byteLoop(a, b);
        EXPECT_EQ(got, e.prefix) << what;
        EXPECT_EQ(crs, e.crs + 5) << what;
    }
};

std::string pattern(std::size_t n, std::uint32_t seed, int crPercent) {
    std::mt19937 rng(seed);
    std::string s(n, 'x');
    for (char& c : s) {
        const int r = static_cast<int>(rng() % 100);
        c = r < crPercent ? '\r' : (r % 2 ? '\n' : static_cast<char>('a' + r % 26));
    }
    return s;
}

TEST_P(ScanKernelTest, EqualRangesOfEveryLengthAroundTheSteps) {
    for (int crPercent : {0, 10, 100}) {
        for (std::size_t n = 0; n <= 300; ++n) {
            const std::string s = pattern(n, static_cast<std::uint32_t>(n), crPercent);
            check(s, s, "length " + std::to_string(n) + ", CR% " + std::to_string(crPercent));
        }
    }
}

TEST_P(ScanKernelTest, MismatchAtEveryPlace) {
    for (std::size_t n : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 129u, 200u}) {
        const std::string a = pattern(n, 7, 20);
        for (std::size_t at = 0; at < n; ++at) {
            std::string b = a;
            b[at] = a[at] == '\r' ? 'z' : '\r'; // also a CR where a has none
            check(a, b, "length " + std::to_string(n) + ", mismatch at " + std::to_string(at));
        }
    }
}

TEST_P(ScanKernelTest, LongRunsFoldTheLaneCounters) {
    // All CRs: every byte lane counts on every step.
    const std::string crs(100000, '\r');
    check(crs, crs, "100000 CRs");
    std::string late = crs;
    late[99999 - 70] = 'x';
    check(crs, late, "100000 CRs, mismatch near the end");
    const std::string mixed = pattern(1 << 20, 3, 30);
    check(mixed, mixed, "1 MiB, 30% CRs");
    std::string b = mixed;
    b[(1 << 20) - 1] = 'q';
    check(mixed, b, "1 MiB, mismatch in the last byte");
}

TEST_P(ScanKernelTest, HighBytesAreNotCarriageReturns) {
    // Signed-byte compares must not mistake 0x8D or 0xFF for a CR.
    std::string s;
    for (int i = 0; i < 1000; ++i) {
        s += static_cast<char>(i % 3 == 0 ? 0x8D : (i % 3 == 1 ? 0xFF : '\r'));
    }
    check(s, s, "high bytes");
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScanKernelTest, ::testing::ValuesIn(availableKernels()),
                         [](const auto& row) { return std::string(kernelName(row.param)); });

TEST(ScanKernels, DispatchedKernelAgreesWithEveryOther) {
    const std::string a = pattern(5000, 11, 5);
    std::string b = a;
    b[4321] = '#';
    std::int64_t want = 0;
    const std::size_t prefix = equalPrefix(a.data(), b.data(), a.size(), want);
    for (ScanKernel k : availableKernels()) {
        std::int64_t crs = 0;
        EXPECT_EQ(equalPrefixWith(k, a.data(), b.data(), a.size(), crs), prefix) << kernelName(k);
        EXPECT_EQ(crs, want) << kernelName(k);
    }
}

#if defined(__x86_64__)
// The kernels offered follow what the CPU runs, as libgcc tells it apart
// from the product's own question: a CPU with AVX2 (and POPCNT and BMI1 for
// its masks) gets the AVX2 kernel, one without it never does.
TEST(ScanKernels, TheAvx2KernelIsOfferedExactlyWhereTheCpuRunsIt) {
    __builtin_cpu_init();
    const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                      __builtin_cpu_supports("bmi");
    const std::span<const ScanKernel> kernels = availableKernels();
    EXPECT_EQ(std::find(kernels.begin(), kernels.end(), ScanKernel::Avx2) != kernels.end(), runs);
}
#endif

struct FormCase {
    const char* name;
    std::string raw;
    bool afterCR;
    std::string form; // raw without the LF of each CR LF
};

const FormCase kFormCases[] = {
    {"crlfLines", "a\r\nb\r\n", false, "a\rb\r"},
    {"crOnly", "a\rb\r", false, "a\rb\r"},
    {"loneLfIsText", "a\nb\n", false, "a\nb\n"},
    {"lfAfterCrLfIsText", "a\r\n\nb", false, "a\r\nb"},
    {"lfFirstAfterCrBefore", "\nab", true, "ab"},
    {"lfFirstWithoutCrBefore", "\nab", false, "\nab"},
    {"onlyLineEnds", "\r\n\r\n\r", false, "\r\r\r"},
    {"crAtTheEnd", "ab\r", false, "ab\r"},
    {"empty", "", true, ""},
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class LineEndFormTest : public ::testing::TestWithParam<FormCase> {};

// The form by the plain rule, byte by byte.
std::string formByLoop(const std::string& raw, bool afterCR) {
    std::string form;
    bool cr = afterCR;
    for (const char c : raw) {
        if (!(c == '\n' && cr)) {
            form += c;
        }
        cr = c == '\r';
    }
    return form;
}

// dropLineEndLFs through one kernel, in a buffer of exactly raw's size so
// that ASan sees a read or a write past it.
std::string formWith(ScanKernel kernel, const std::string& raw, bool afterCR) {
    std::unique_ptr<char[]> data(new char[raw.size()]);
    std::copy(raw.begin(), raw.end(), data.get());
    const std::size_t n = dropLineEndLFsWith(kernel, data.get(), raw.size(), afterCR);
    return std::string(data.get(), n);
}

TEST_P(LineEndFormTest, DropsTheLfOfEachCrLfWithEveryKernel) {
    const FormCase& c = GetParam();
    EXPECT_EQ(formByLoop(c.raw, c.afterCR), c.form);
    for (const ScanKernel k : availableKernels()) {
        EXPECT_EQ(formWith(k, c.raw, c.afterCR), c.form) << kernelName(k);
    }
    std::string data = c.raw;
    EXPECT_EQ(data.substr(0, dropLineEndLFs(data.data(), data.size(), c.afterCR)), c.form);
}

TEST(LineEndForm, EveryKernelAgreesWithTheRuleAroundVectorSteps) {
    // Runs of CR, LF and text of every length up to a few 32-byte steps,
    // with the LF of a CR LF at every place in a step and across its edge.
    std::mt19937 rng(2026);
    const char symbols[] = {'\r', '\n', 'a', 'b', '\r', '\n'};
    for (int round = 0; round < 3000; ++round) {
        std::string raw(static_cast<std::size_t>(round % 200), 'x');
        for (char& c : raw) {
            c = symbols[rng() % std::size(symbols)];
        }
        const bool afterCR = round % 3 == 0;
        for (const ScanKernel k : availableKernels()) {
            ASSERT_EQ(formWith(k, raw, afterCR), formByLoop(raw, afterCR))
                << kernelName(k) << ", " << ::testing::PrintToString(raw);
        }
    }
}

TEST(LineEndForm, EveryKernelAgreesWithTheRuleOnLinesOfEveryLength) {
    // Lines of 0 to 90 bytes with CR LF, CR or a lone LF each: steps with
    // none, one, two and more LFs to drop, and runs where nothing moves
    // before the first one.
    std::mt19937 rng(21);
    const char* const ends[] = {"\r\n", "\r", "\n", "\r\n\n"};
    for (int round = 0; round < 400; ++round) {
        std::string raw;
        const std::size_t length = 32 + rng() % 600;
        while (raw.size() < length) {
            raw.append(rng() % 91, static_cast<char>('a' + rng() % 26));
            raw += ends[rng() % (round % 2 == 0 ? 2 : std::size(ends))];
        }
        const bool afterCR = round % 5 == 0;
        for (const ScanKernel k : availableKernels()) {
            ASSERT_EQ(formWith(k, raw, afterCR), formByLoop(raw, afterCR))
                << kernelName(k) << ", " << ::testing::PrintToString(raw);
        }
    }
}

TEST_P(LineEndFormTest, FindsTheRawLengthOfEveryPrefixOfTheForm) {
    const FormCase& c = GetParam();
    for (std::size_t kept = 0; kept <= c.form.size(); ++kept) {
        const std::size_t raw = rawLengthOfKept(c.raw.data(), c.raw.size(), kept, c.afterCR);
        // The raw bytes up to there give exactly that much of the form, and
        // end on a kept byte (never on the LF of a CR LF).
        std::string data = c.raw.substr(0, raw);
        EXPECT_EQ(data.substr(0, dropLineEndLFs(data.data(), raw, c.afterCR)),
                  c.form.substr(0, kept))
            << "kept " << kept;
        if (kept > 0) {
            EXPECT_EQ(c.raw[raw - 1], c.form[kept - 1]) << "kept " << kept;
        } else {
            EXPECT_EQ(raw, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, LineEndFormTest, ::testing::ValuesIn(kFormCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace twinlook

namespace twinlook {
namespace {

// The lone LFs of random mixes of CR, LF and other bytes, at every length and
// offset around the sixteen-byte steps and the counters' 255-step sums,
// against a count byte by byte.
TEST(LoneLineFeeds, CountAsByteByByteAroundEveryStep) {
    std::mt19937 random(36);
    const char bytes[] = {'\r', '\n', 'a', '\r', '\n', '\n'};
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 18u, 33u, 63u, 64u, 65u, 127u, 128u,
                                     129u, 4095u, 4096u, 4097u, 8000u}) {
        std::string data(length + 1, 'x');
        for (char& c : data) {
            c = bytes[random() % sizeof bytes];
        }
        for (std::size_t from = 0; from < 2 && from <= length; ++from) {
            const std::size_t n = length - from;
            std::int64_t expected = 0;
            for (std::size_t i = 0; i < n; ++i) {
                expected +=
                    data[from + i] == '\n' && (i == 0 || data[from + i - 1] != '\r') ? 1 : 0;
            }
            EXPECT_EQ(countLoneLFs(data.data() + from, n), expected) << length << " from " << from;
            for (const ScanKernel k : availableKernels()) {
                // In a buffer of exactly n bytes, so that ASan sees a read past it.
                const std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(n, 1)]);
                std::copy_n(data.data() + from, n, exact.get());
                EXPECT_EQ(countLoneLFsWith(k, exact.get(), n), expected)
                    << kernelName(k) << ", " << length << " from " << from;
            }
        }
    }
}

// The common prefix and its line ends (CRs and lone LFs) of random mixes of
// CR, LF and other bytes, the two sides parting at every place around the
// 64-byte steps (or not at all), against a count byte by byte.
TEST(LoneLineFeeds, EqualPrefixWithAllLineEndsAsByteByByte) {
    std::mt19937 random(3636);
    const char bytes[] = {'\r', '\n', 'a', '\r', '\n', '\n'};
    for (const std::size_t length : {0u, 1u, 31u, 63u, 64u, 65u, 127u, 128u, 129u, 200u}) {
        std::string a(length, 'x');
        for (char& c : a) {
            c = bytes[random() % sizeof bytes];
        }
        for (std::size_t edge = 64; edge < length; edge += 64) {
            a[edge - 1] = '\r'; // a CR LF across each step's edge
            a[edge] = '\n';
        }
        for (std::size_t part = 0; part <= length; ++part) {
            std::string b = a;
            if (part < length) {
                b[part] = b[part] == 'z' ? 'y' : 'z';
            }
            std::int64_t expected = 0;
            for (std::size_t i = 0; i < part; ++i) {
                expected += a[i] == '\r' || (a[i] == '\n' && (i == 0 || a[i - 1] != '\r')) ? 1 : 0;
            }
            for (const ScanKernel k : availableKernels()) {
                // Buffers of exactly length bytes, so that ASan sees a read past them.
                const std::unique_ptr<char[]> x(new char[std::max<std::size_t>(length, 1)]);
                const std::unique_ptr<char[]> y(new char[std::max<std::size_t>(length, 1)]);
                std::copy_n(a.data(), length, x.get());
                std::copy_n(b.data(), length, y.get());
                std::int64_t ends = 5;
                EXPECT_EQ(equalPrefixAllEndsWith(k, x.get(), y.get(), length, ends), part)
                    << kernelName(k) << ", " << length << " parting at " << part;
                EXPECT_EQ(ends, 5 + expected)
                    << kernelName(k) << ", " << length << " parting at " << part;
            }
            std::int64_t ends = 0;
            EXPECT_EQ(equalPrefixAllEnds(a.data(), b.data(), length, ends), part);
            EXPECT_EQ(ends, expected);
        }
    }
}

} // namespace
} // namespace twinlook
