// The block comparator and its chunked, threaded form against the reference
// line reader on thousands of generated pairs: line-end mixes, empty lines,
// missing final line ends, and lengths around block and chunk edges (small
// blocks and chunks make every edge frequent).
#include "compare_files.h"
#include "core/files/file_services.h"
#include "core/scan/compare_pair.h"
#include "core/scan/line_reader.h"
#include "core/scan/parallel_compare.h"
#include "core/scan/worker_pool.h"
#include "reference_compare.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

namespace twinlook {
namespace {

using testing::TestDir;

class PairGenerator {
public:
    explicit PairGenerator(std::uint32_t seed) : rng_(seed) {}

    std::string text() {
        std::string s;
        const int lines = pick(0, 12);
        for (int i = 0; i < lines; ++i) {
            s += line();
            s += lineEnd();
        }
        if (pick(0, 2) == 0) {
            s += line(); // a last line without a line end
        }
        return s;
    }

    // A target made from the source by a few edits that keep it close, so
    // that most pairs get far before they part.
    std::string variant(const std::string& source) {
        std::string t = source;
        const int edits = pick(0, 3);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = t.empty() ? 0 : static_cast<std::size_t>(pick(0, int(t.size())));
            switch (pick(0, 6)) {
            case 0: // swap the form of a line end
                swapLineEnd(t);
                break;
            case 1:
                t.insert(at, 1, symbol());
                break;
            case 2:
                if (at < t.size()) {
                    t.erase(at, 1);
                }
                break;
            case 3:
                if (at < t.size()) {
                    t[at] = symbol();
                }
                break;
            case 4:
                t.resize(at);
                break;
            case 5:
                t += line() + lineEnd();
                break;
            default:
                swapLineEnd(t);
                swapLineEnd(t);
                break;
            }
        }
        return t;
    }

    // A pair whose files differ in the form of their line ends (CR LF
    // against CR, a style that switches inside a file, a lone LF against a
    // CR), long enough that the chunked comparator meets the difference
    // after many chunks; most also have a few edits of other kinds.
    std::pair<std::string, std::string> mixedStylePair() {
        std::string source;
        const int lines = pick(10, 150);
        const int style = pick(0, 3); // CR LF, CR, a switch, a mix
        const int switchAt = pick(0, lines);
        for (int i = 0; i < lines; ++i) {
            source += line();
            const bool crlf =
                style == 0 || (style == 2 && i < switchAt) || (style == 3 && pick(0, 1) == 0);
            source += crlf ? "\r\n" : "\r";
        }
        if (pick(0, 2) == 0) {
            source += line();
        }
        std::string target = restyled(source);
        if (pick(0, 2) > 0) {
            target = variant(target);
        }
        if (pick(0, 1) == 0) {
            std::swap(source, target);
        }
        return {source, target};
    }

    std::size_t blockSize() {
        static constexpr std::size_t kSizes[] = {1,  2,  3,  4,  5,  7,   8,   13,  16,   31,
                                                 32, 33, 63, 64, 65, 127, 128, 129, 4096, 4097};
        return kSizes[pick(0, std::size(kSizes) - 1)];
    }

    // One thread too: the chunked forms are made on the calling thread alone.
    unsigned threads() { return static_cast<unsigned>(pick(1, 5)); }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    char symbol() {
        static constexpr char kSymbols[] = {'a', 'b', 'a', 'b', '\r', '\n', ' ', 'A'};
        return kSymbols[pick(0, std::size(kSymbols) - 1)];
    }
    std::string line() {
        std::string s;
        const int len = pick(0, 3) == 0 ? pick(0, 40) : pick(0, 4);
        for (int i = 0; i < len; ++i) {
            const char c = symbol();
            s += c == '\r' ? 'a' : c; // lone LFs stay in, CRs would end the line
        }
        return s;
    }
    std::string lineEnd() {
        switch (pick(0, 3)) {
        case 0:
            return "\r";
        case 1:
            return "\r\n\n"; // an LF of the next line's text
        default:
            return "\r\n";
        }
    }
    // text with its line ends in another form: all CR LF as CR, all CR as
    // CR LF, either from some point on, or one lone LF and one CR swapped.
    std::string restyled(const std::string& text) {
        const std::size_t from = static_cast<std::size_t>(pick(0, int(text.size())));
        std::string out = text.substr(0, pick(0, 1) == 0 ? 0 : from);
        const std::size_t start = out.size();
        switch (pick(0, 2)) {
        case 0: // CR LF as CR
            for (std::size_t i = start; i < text.size(); ++i) {
                if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r')) {
                    out += text[i];
                }
            }
            break;
        case 1: // CR as CR LF
            for (std::size_t i = start; i < text.size(); ++i) {
                out += text[i];
                if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
                    out += '\n';
                }
            }
            break;
        default: { // a CR made a lone LF, or a lone LF made a CR
            out = text;
            const std::size_t at = out.find(pick(0, 1) == 0 ? '\r' : '\n', from);
            if (at != std::string::npos) {
                out[at] = out[at] == '\r' ? '\n' : '\r';
            }
            break;
        }
        }
        return out;
    }

    void swapLineEnd(std::string& t) {
        if (t.empty()) {
            return;
        }
        const std::size_t from = static_cast<std::size_t>(pick(0, int(t.size()) - 1));
        const std::size_t cr = t.find('\r', from);
        if (cr == std::string::npos) {
            return;
        }
        if (cr + 1 < t.size() && t[cr + 1] == '\n') {
            t.erase(cr + 1, 1);
        } else {
            t.insert(cr + 1, 1, '\n');
        }
    }

    std::mt19937 rng_;
};

// A comparator under test: its verdict on the files s and t, drawing its
// settings from gen; setup says what they were, for a failure's message.
using Comparator = std::function<PairResult(const std::string& s, const std::string& t,
                                            PairGenerator& gen, std::ostream& setup)>;

// Makes the i-th pair of a run.
using PairMaker = std::function<std::pair<std::string, std::string>(PairGenerator& gen, int i)>;

// Short texts: a third unrelated pairs, the rest a text and a close variant.
std::pair<std::string, std::string> nearPair(PairGenerator& gen, int i) {
    std::string source = gen.text();
    std::string target = (i % 3 == 0) ? gen.text() : gen.variant(source);
    return {source, target};
}

// Where line n (from 1) of bytes starts, read straight from the line rules.
std::uint64_t lineStartOf(const std::string& bytes, std::int64_t n) {
    std::uint64_t at = 0;
    for (std::int64_t line = 1; line < n; ++line) {
        while (at < bytes.size() && bytes[at] != '\r') {
            ++at;
        }
        at += at < bytes.size() ? 1U : 0U;
        at += at < bytes.size() && bytes[at] == '\n' ? 1U : 0U;
    }
    return at;
}

// A start as the comparison keeps it (right after the CR), past the LF of a
// CR LF.
std::uint64_t pastLf(const std::string& bytes, std::uint64_t at) {
    return at > 0 && at < bytes.size() && bytes[at - 1] == '\r' && bytes[at] == '\n' ? at + 1 : at;
}

// 6000 generated pairs through compare, each verdict and line number checked
// against the reference reader, and where the finding's line starts, when the
// comparison says it knows (always, when mustPlace).
void expectReferenceVerdicts(std::uint32_t seed, const Comparator& compare,
                             const PairMaker& makePair = nearPair, bool mustPlace = false) {
    TestDir dir;
    const std::string s = dir.path("s"), t = dir.path("t");
    PairGenerator gen(seed);
    int sameSeen = 0, differentSeen = 0, longSeen = 0;
    for (int i = 0; i < 6000; ++i) {
        const auto [source, target] = makePair(gen, i);
        dir.createFile("s", source);
        dir.createFile("t", target);
        const PairResult expected = comparePairByLines(s, t);
        std::ostringstream setup;
        const PairResult got = compare(s, t, gen, setup);
        ASSERT_EQ(got, expected) << "pair " << i << ", " << setup.str() << ": expected "
                                 << verdictName(expected.verdict) << " at " << expected.lineNo
                                 << ", got " << verdictName(got.verdict) << " at " << got.lineNo
                                 << "\nsource: " << ::testing::PrintToString(source)
                                 << "\ntarget: " << ::testing::PrintToString(target);
        const bool placeable = got.lineNo >= 1 && expected.verdict != PairVerdict::Same;
        if (placeable && (mustPlace || got.startLines != 0 || got.sourceStart != 0)) {
            EXPECT_EQ(got.startLines, got.lineNo - 1) << "pair " << i << ", " << setup.str();
            EXPECT_EQ(pastLf(source, got.sourceStart), lineStartOf(source, got.lineNo))
                << "pair " << i << ", " << setup.str();
            EXPECT_EQ(pastLf(target, got.targetStart), lineStartOf(target, got.lineNo))
                << "pair " << i << ", " << setup.str();
        }
        sameSeen += expected.verdict == PairVerdict::Same;
        differentSeen += expected.verdict == PairVerdict::Different;
        longSeen += expected.verdict == PairVerdict::LongSource ||
                    expected.verdict == PairVerdict::LongTarget;
    }
    // The generator must really exercise every kind of verdict.
    EXPECT_GT(sameSeen, 300);
    EXPECT_GT(differentSeen, 300);
    EXPECT_GT(longSeen, 300);
}

// The block comparator with blocks of a generated size.
PairResult blockwise(const std::string& s, const std::string& t, PairGenerator& gen,
                     std::ostream& setup) {
    const std::size_t block = gen.blockSize();
    setup << "block " << block;
    return comparePair(s, t, block);
}

TEST(Differential, BlockComparatorGivesTheReferenceVerdictAndLine) {
    expectReferenceVerdicts(20261222, blockwise, nearPair, true);
}

// The chunked comparator with chunks (and blocks) of a generated size.
PairResult chunkedOnThreads(const std::string& s, const std::string& t, PairGenerator& gen,
                            std::ostream& setup) {
    WorkerPool pool(gen.threads());
    ParallelOptions options;
    options.chunkSize = gen.blockSize();
    options.firstChunkSize = gen.blockSize();
    options.blockSize = gen.blockSize();
    options.parallelFrom = 0;
    setup << pool.threads() << " threads, chunk " << options.chunkSize << ", first chunk "
          << options.firstChunkSize << ", block " << options.blockSize;
    return comparePairParallel(s, t, pool, nullptr, options);
}

TEST(Differential, ChunkedComparatorOnSeveralThreadsGivesTheReferenceVerdictAndLine) {
    expectReferenceVerdicts(20261223, chunkedOnThreads);
}

std::pair<std::string, std::string> mixedStylePair(PairGenerator& gen, int) {
    return gen.mixedStylePair();
}

TEST(Differential, BlockComparatorAcrossLineEndStylesGivesTheReferenceVerdictAndLine) {
    expectReferenceVerdicts(20261224, blockwise, mixedStylePair, true);
}

TEST(Differential, ChunkedComparatorAcrossLineEndStylesGivesTheReferenceVerdictAndLine) {
    expectReferenceVerdicts(20261225, chunkedOnThreads, mixedStylePair);
}

// The product's line reader against the reference reader: the same lines,
// whatever the block size.
TEST(Differential, LineReaderGivesTheReferenceLines) {
    TestDir dir;
    PairGenerator gen(20261226);
    for (int i = 0; i < 3000; ++i) {
        const auto [source, target] = i % 2 == 0 ? gen.mixedStylePair() : nearPair(gen, i);
        dir.createFile("s", source + target);
        TextInput reference(dir.path("s"));
        InputFile file(dir.path("s"));
        const std::size_t block = gen.blockSize();
        LineReader reader(file, block, nullptr);
        for (int line = 1;; ++line) {
            const bool end = reference.atEnd();
            ASSERT_EQ(reader.atEnd(), end)
                << "text " << i << ", block " << block << ", line " << line;
            if (end) {
                break;
            }
            std::string bytes;
            const LineSpan span = reader.readLine([&](std::string_view piece) { bytes += piece; });
            ASSERT_EQ(bytes, reference.readLine())
                << "text " << i << ", block " << block << ", line " << line;
            EXPECT_EQ(span.length, bytes.size());
            EXPECT_EQ(span.next(), reader.offset());
        }
    }
}

} // namespace
} // namespace twinlook
