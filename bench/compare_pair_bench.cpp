// Throughput of comparePair, and of comparePairParallel by thread count and
// chunk size, on generated pairs held in the page cache.
// Bytes processed count both files of a pair, so the figure compares directly
// with reading both (cat). Not a test: ctest does not run it.
//
//   compare_pair_bench [--size_mib=N] [Google Benchmark flags]
//
// N (default 64) is the size of each file of the large pairs.
#include "compare_files.h"
#include "core/scan/compare_pair.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/worker_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::size_t gSizeBytes = std::size_t{64} << 20;

// Deterministic text lines of 0..120 printable bytes.
class LineMaker {
public:
    std::string line() {
        std::string s(next() % 121, ' ');
        for (char& c : s) {
            c = static_cast<char>('!' + next() % 94);
        }
        return s;
    }

private:
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::uint32_t state_ = 12345;
};

// The lines of a text of about `size` bytes, without line ends.
std::vector<std::string> makeLines(std::size_t size) {
    LineMaker maker;
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < size) {
        total += lines.emplace_back(maker.line()).size() + 2;
    }
    return lines;
}

void writeFile(const fs::path& path, const std::vector<std::string>& lines, std::string_view end) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) {
        out << l << end;
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeRaw(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The workloads, built once in a temporary directory and removed at exit.
struct Workloads {
    fs::path root;
    std::vector<std::pair<std::string, std::string>> smallPairs;

    std::string path(const std::string& name) const { return (root / name).string(); }

    Workloads() {
        std::string tmpl = (fs::temp_directory_path() / "twinlook-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root = tmpl;
        const std::vector<std::string> lines = makeLines(gSizeBytes);
        writeFile(root / "crlf.s", lines, "\r\n");
        writeFile(root / "crlf.t", lines, "\r\n");
        writeFile(root / "cr.t", lines, "\r");

        std::vector<std::string> changed = lines;
        changed.back() += 'x';
        writeFile(root / "last.t", changed, "\r\n");

        // One line: printable bytes with lone LFs in it, which are text.
        std::string flat(gSizeBytes, 'a');
        for (std::size_t i = 0; i < flat.size(); ++i) {
            flat[i] = i % 61 == 60 ? '\n' : static_cast<char>('a' + i % 26);
        }
        writeRaw(root / "flat.s", flat);
        writeRaw(root / "flat.t", flat);

        const std::vector<std::string> smallLines = makeLines(std::size_t{500} * 8192);
        const std::size_t per = smallLines.size() / 500;
        fs::create_directory(root / "small");
        for (std::size_t i = 0; i < 500; ++i) {
            const std::vector<std::string> part(
                smallLines.begin() + static_cast<std::ptrdiff_t>(i * per),
                smallLines.begin() + static_cast<std::ptrdiff_t>((i + 1) * per));
            const fs::path s = root / "small" / (std::to_string(i) + ".s");
            const fs::path t = root / "small" / (std::to_string(i) + ".t");
            writeFile(s, part, "\r\n");
            writeFile(t, part, "\r\n");
            smallPairs.emplace_back(s.string(), t.string());
        }
    }
    ~Workloads() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Workloads& workloads() {
    static const Workloads w;
    return w;
}

std::int64_t fileSize(const std::string& p) {
    return static_cast<std::int64_t>(fs::file_size(p));
}

// Runs comparePair on one pair and checks the verdict once, so that a broken
// comparator cannot report a fast time.
void comparePairOf(benchmark::State& state, const char* source, const char* target,
                   twinlook::PairVerdict expected) {
    const Workloads& w = workloads();
    const std::string s = w.path(source), t = w.path(target);
    const auto block = static_cast<std::size_t>(state.range(0));
    if (twinlook::comparePair(s, t, block).verdict != expected) {
        state.SkipWithError("unexpected verdict");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(twinlook::comparePair(s, t, block));
    }
    state.SetBytesProcessed(state.iterations() * (fileSize(s) + fileSize(t)));
}

void IdenticalCrLf(benchmark::State& state) {
    comparePairOf(state, "crlf.s", "crlf.t", twinlook::PairVerdict::Same);
}
void CrLfAgainstCr(benchmark::State& state) {
    comparePairOf(state, "crlf.s", "cr.t", twinlook::PairVerdict::Same);
}
void DifferInLastLine(benchmark::State& state) {
    comparePairOf(state, "crlf.s", "last.t", twinlook::PairVerdict::Different);
}
void NoLineEnd(benchmark::State& state) {
    comparePairOf(state, "flat.s", "flat.t", twinlook::PairVerdict::Same);
}

void SmallPairs500(benchmark::State& state) {
    const Workloads& w = workloads();
    const auto block = static_cast<std::size_t>(state.range(0));
    std::int64_t bytes = 0;
    for (const auto& [s, t] : w.smallPairs) {
        if (twinlook::comparePair(s, t, block).verdict != twinlook::PairVerdict::Same) {
            state.SkipWithError("unexpected verdict");
            return;
        }
        bytes += fileSize(s) + fileSize(t);
    }
    for (auto _ : state) {
        for (const auto& [s, t] : w.smallPairs) {
            benchmark::DoNotOptimize(twinlook::comparePair(s, t, block));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// comparePairParallel on one pair: range(0) threads, range(1) bytes a chunk.
void parallelOf(benchmark::State& state, const char* source, const char* target,
                twinlook::PairVerdict expected) {
    const Workloads& w = workloads();
    const std::string s = w.path(source), t = w.path(target);
    twinlook::WorkerPool pool(static_cast<unsigned>(state.range(0)));
    twinlook::ParallelOptions options;
    options.chunkSize = static_cast<std::size_t>(state.range(1));
    if (twinlook::comparePairParallel(s, t, pool, nullptr, options).verdict != expected) {
        state.SkipWithError("unexpected verdict");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(twinlook::comparePairParallel(s, t, pool, nullptr, options));
    }
    state.SetBytesProcessed(state.iterations() * (fileSize(s) + fileSize(t)));
}

void ParallelIdenticalCrLf(benchmark::State& state) {
    parallelOf(state, "crlf.s", "crlf.t", twinlook::PairVerdict::Same);
}
void ParallelCrLfAgainstCr(benchmark::State& state) {
    parallelOf(state, "crlf.s", "cr.t", twinlook::PairVerdict::Same);
}
void ParallelDifferInLastLine(benchmark::State& state) {
    parallelOf(state, "crlf.s", "last.t", twinlook::PairVerdict::Different);
}
void ParallelNoLineEnd(benchmark::State& state) {
    parallelOf(state, "flat.s", "flat.t", twinlook::PairVerdict::Same);
}

constexpr std::int64_t kBlock = twinlook::kDefaultBlockSize;
constexpr std::int64_t kChunk = twinlook::ParallelOptions{}.chunkSize;
constexpr std::int64_t kThreads = twinlook::kMaxDefaultJobs;

// The identical pair also at other block sizes, to show where the default sits.
BENCHMARK(IdenticalCrLf)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->Arg(kBlock)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CrLfAgainstCr)->Arg(kBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DifferInLastLine)->Arg(kBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NoLineEnd)->Arg(kBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallPairs500)->Arg(kBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chunked comparison by thread count, and at the default count by chunk size.
BENCHMARK(ParallelIdenticalCrLf)
    ->ArgsProduct({{1, 2, 4, kThreads}, {kChunk}})
    ->Args({kThreads, 32 << 10})
    ->Args({kThreads, 512 << 10})
    ->Args({kThreads, 2 << 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ParallelCrLfAgainstCr)
    ->Args({kThreads, kChunk})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ParallelDifferInLastLine)
    ->Args({kThreads, kChunk})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ParallelNoLineEnd)
    ->Args({kThreads, kChunk})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// A fixture that cannot be built ends the benchmark with its exception: it is
// run by hand, and the message says enough.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    // Our own flag first; the rest goes to Google Benchmark.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.starts_with("--size_mib=")) {
            gSizeBytes = std::max<std::size_t>(std::strtoull(argv[i] + 11, nullptr, 10), 1) << 20;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 2;
    }
    workloads(); // built before the first timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
