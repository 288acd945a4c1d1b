// Time and peak memory of findDifference on a pair of single-line files that
// differ near their end (default 1 GiB each), read from the page cache after
// one warming pass. Not a test: ctest does not run it.
//
//   difference_bench [SIZE_MIB]
//
// The peak is the process's whole resident peak (getrusage), files' making
// included: it is written in 1 MiB pieces, so the figure bounds what
// findDifference holds.
#include "core/difference/difference.h"
#include "core/files/file_services.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One line of size bytes of printable text, without a line end; the byte at
// `at` replaced by mark when mark is not 0.
void writeLine(const fs::path& path, std::uint64_t size, std::uint64_t at, char mark) {
    std::string piece(std::size_t{1} << 20, ' ');
    std::mt19937 rng(7);
    for (char& c : piece) {
        c = static_cast<char>('!' + rng() % 94);
    }
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t n = std::min<std::uint64_t>(piece.size(), size - done);
        std::string block = piece.substr(0, static_cast<std::size_t>(n));
        if (mark != 0 && at >= done && at < done + n) {
            block[static_cast<std::size_t>(at - done)] = mark;
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        done += n;
    }
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::uint64_t size = mib << 20;
    const std::uint64_t at = size - 100;
    const fs::path root = fs::temp_directory_path() /
                          ("twinlook-difference-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "temp");
    writeLine(root / "d.dat", size, at, 0);
    writeLine(root / "temp" / "d.dat", size, at, '\x7f');

    const twinlook::Directory work(root.string() + "/");
    const twinlook::Directory target((root / "temp").string() + "/");
    const twinlook::PairResult run{twinlook::PairVerdict::Different, 1};
    findDifference(work, target, "d.dat", run); // warms the page cache
    const long before = peakKiB();
    const auto start = std::chrono::steady_clock::now();
    const twinlook::Difference d = findDifference(work, target, "d.dat", run);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    fs::remove_all(root);

    std::printf("pair of %llu MiB single-line files, differing %llu bytes before the end\n",
                static_cast<unsigned long long>(mib), static_cast<unsigned long long>(size - at));
    std::printf("finding: %s\n", twinlook::findingInWords(d).c_str());
    std::printf("time: %.3f s (%.2f GiB/s over both files)\n", took.count(),
                2.0 * static_cast<double>(size) / took.count() / (1 << 30));
    std::printf("peak resident memory: %.1f MiB (%.1f MiB before the timed call)\n",
                static_cast<double>(peakKiB()) / 1024, static_cast<double>(before) / 1024);
    return d.offset == at ? 0 : 1;
}
