// The progress window's words for a run's counts: the bytes that count as
// done against the bytes expected, never more than them, and the rate of the
// bytes really read.
#include "core/report/run_progress.h"
#include "ui/comparison_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace twinlook {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct ProgressTextCase {
    const char* name;
    ProgressCounts counts;
    const char* text;
};

void PrintTo(const ProgressTextCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressTextTest : public ::testing::TestWithParam<ProgressTextCase> {};

// The text with the units as the platform names them: Explorer's on Windows.
std::string withPlatformUnits(std::string text) {
#ifdef _WIN32
    for (const auto& [from, to] : {std::pair<std::string, std::string>{" KiB", " KB"},
                                   {" MiB", " MB"},
                                   {" GiB", " GB"},
                                   {" B ", " bytes "},
                                   {" B/s", " bytes/s"}}) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
    }
#endif
    return text;
}

TEST_P(ProgressTextTest, SaysTheBytesDoneOfTheBytesExpected) {
    const ProgressTextCase& c = GetParam();
    EXPECT_EQ(ComparisonRun::progressText(QStringLiteral("a.dat"), c.counts,
                                          std::chrono::milliseconds(1000))
                  .toStdString(),
              withPlatformUnits(c.text));
}

// Counts: files, started, done, sized, bytes, planned, donePlanned.
INSTANTIATE_TEST_SUITE_P(
    Counts, ProgressTextTest,
    ::testing::Values(
        // Read as planned: the bytes read, past the shares of the pairs done.
        ProgressTextCase{
            "AsPlanned",
            {2, 2, 1, 2, 5 * kMiB, 8 * kMiB, 4 * kMiB},
            "Comparing a.dat\n1 of 2 files done, 5.0 MiB of 8.0 MiB read, 5.0 MiB/s\n"},
        // The first pair differed in its first line: its whole share is done,
        // though little of it was read.
        ProgressTextCase{
            "DoneEarly",
            {2, 2, 1, 2, 1 * kMiB, 8 * kMiB, 4 * kMiB},
            "Comparing a.dat\n1 of 2 files done, 4.0 MiB of 8.0 MiB read, 1.0 MiB/s\n"},
        // A file that grew after it was sized is read past its share: the
        // bar and the words stop at the whole.
        ProgressTextCase{
            "ReadPastTheSizes",
            {1, 1, 0, 1, 2 * kGiB + 100 * kMiB, 2 * kGiB, 0},
            "Comparing a.dat\n0 of 1 files done, 2.0 GiB of 2.0 GiB read, 2.1 GiB/s\n"},
        // No pair sized yet: only what was read.
        ProgressTextCase{"NothingSized",
                         {3, 1, 0, 0, 512, 0, 0},
                         "Comparing a.dat\n0 of 3 files done, 512 B read, 512 B/s\n"}),
    [](const ::testing::TestParamInfo<ProgressTextCase>& row) { return row.param.name; });

} // namespace
} // namespace twinlook
