// The whole difference on any pair, with windows and blocks of any size: its
// hunks, applied to the source's lines, give the target's lines (the lines
// between hunks are the same on both sides, in the same places), the hunks
// come in order without overlapping, and the lines they keep are the files'
// own. Lines are read by the tests' reference reader. Only the reader's
// public entry point and the hunks' line ranges are used.
#include "core/difference/whole_difference.h"
#include "core/files/file_services.h"
#include "fuzz/fuzz_support.h"
#include "tests/reference_compare.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace twinlook;

std::vector<std::string> linesOf(const std::string& path) {
    TextInput in(path);
    std::vector<std::string> lines;
    while (!in.atEnd()) {
        lines.push_back(in.readLine());
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    WholeOptions options;
    options.contextLines = in.ConsumeIntegralInRange<std::size_t>(0, 3);
    options.windowLines = in.ConsumeIntegralInRange<std::size_t>(1, 40);
    options.windowBytes = in.ConsumeIntegralInRange<std::uint64_t>(1, 400);
    options.blockSize = in.ConsumeIntegralInRange<std::size_t>(1, 64);
    options.maxHunks = in.ConsumeIntegralInRange<std::size_t>(1, 50);
    const std::string source = in.ConsumeRandomLengthString(2048);
    // The target: bytes of its own, or the source with a few edits, so that
    // the two share lines between their differences.
    std::string target;
    if (in.ConsumeBool()) {
        target = source;
        for (int edits = in.ConsumeIntegralInRange<int>(1, 6); edits > 0; --edits) {
            const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, target.size());
            const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(
                0, std::min<std::size_t>(target.size() - at, 64));
            target.replace(at, cut, in.ConsumeRandomLengthString(32));
        }
    } else {
        target = in.ConsumeRemainingBytesAsString();
    }
    const std::string sourcePath = fuzz::writeFile("source", source);
    const std::string targetPath = fuzz::writeFile("target", target);
    const std::vector<std::string> a = linesOf(sourcePath);
    const std::vector<std::string> b = linesOf(targetPath);

    InputFile s(sourcePath);
    InputFile t(targetPath);
    const WholeDifference whole = readWholeDifference(s, t, ResumePoint{}, options);
    FUZZ_CHECK((whole.verdict == PairVerdict::Same) == (a == b),
               std::string("verdict ") + verdictName(whole.verdict) + " for lines that are " +
                   (a == b ? "the same" : "not the same"));
    FUZZ_CHECK(whole.hunks.size() == whole.hunkCount && whole.hunkCount <= options.maxHunks,
               "the hunks kept and counted");

    // Apply the hunks: the lines before each are the same on both sides.
    std::int64_t i = 0; // source lines passed
    std::int64_t j = 0; // target lines passed
    const auto line = [](const std::vector<std::string>& lines, std::int64_t n) {
        return static_cast<std::size_t>(n) < lines.size() ? &lines[static_cast<std::size_t>(n)]
                                                          : nullptr;
    };
    for (const Hunk& h : whole.hunks) {
        FUZZ_CHECK(h.sourceBefore >= i && h.targetBefore >= j &&
                       h.sourceBefore - i == h.targetBefore - j,
                   "a hunk out of order or out of step: -" + std::to_string(h.sourceBefore) + " +" +
                       std::to_string(h.targetBefore) + " after -" + std::to_string(i) + " +" +
                       std::to_string(j));
        FUZZ_CHECK(h.sourceCount > 0 || h.targetCount > 0, "an empty hunk");
        for (; i < h.sourceBefore; ++i, ++j) {
            const std::string* x = line(a, i);
            const std::string* y = line(b, j);
            FUZZ_CHECK(x != nullptr && y != nullptr && *x == *y,
                       "lines between hunks differ: " + std::to_string(i + 1));
        }
        FUZZ_CHECK(h.sourceBefore + h.sourceCount <= static_cast<std::int64_t>(a.size()) &&
                       h.targetBefore + h.targetCount <= static_cast<std::int64_t>(b.size()),
                   "a hunk past the end of a file");
        for (const HunkLine& kept : h.source) {
            const std::string* x = line(a, kept.line.number - 1);
            FUZZ_CHECK(x != nullptr && kept.line.length == x->size() &&
                           x->compare(kept.line.excerptStart, kept.line.excerpt.size(),
                                      kept.line.excerpt) == 0,
                       "a removed line is not the source's");
        }
        for (const HunkLine& kept : h.target) {
            const std::string* y = line(b, kept.line.number - 1);
            FUZZ_CHECK(y != nullptr && kept.line.length == y->size() &&
                           y->compare(kept.line.excerptStart, kept.line.excerpt.size(),
                                      kept.line.excerpt) == 0,
                       "an added line is not the target's");
        }
        i = h.sourceBefore + h.sourceCount;
        j = h.targetBefore + h.targetCount;
    }
    if (!whole.moreHunks) {
        FUZZ_CHECK(static_cast<std::int64_t>(a.size()) - i ==
                       static_cast<std::int64_t>(b.size()) - j,
                   "the lines after the last hunk do not pair up");
        for (; static_cast<std::size_t>(i) < a.size(); ++i, ++j) {
            FUZZ_CHECK(*line(a, i) == *line(b, j),
                       "lines after the last hunk differ: " + std::to_string(i + 1));
        }
    }
    return 0;
}
