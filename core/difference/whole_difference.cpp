#include "core/difference/whole_difference.h"

#include "core/files/file_services.h"
#include "core/scan/line_reader.h"
#include "core/scan/line_scan.h"
#include "core/scan/run_control.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace twinlook {

namespace {

// The first look-ahead at a difference, in lines of each side; it doubles
// until the alignment is confirmed or the window is spent. Most changes are a
// few lines, so most differences cost a diff of this many lines.
constexpr std::size_t kFirstWindow = 32;

// A run of this many shared lines confirms where the sides meet: repeated
// lines (blank lines, a brace) meet by chance in short runs, which would cut
// one change into many.
constexpr std::size_t kConfirmLines = 16;

// The most removed and added lines a change may have to be found by
// comparing lines directly, before the windows are aligned.
constexpr std::size_t kProbeCost = 4;

// The lines after an anchor that must agree on both sides for the sides to
// meet there, after a change longer than the window.
constexpr std::size_t kAnchorLines = 8;

// Lines are hashed in pieces of this size, so that a line hashes alike
// whichever blocks its bytes came in.
constexpr std::size_t kHashPiece = std::size_t{64} * 1024;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t pieceHash(std::string_view piece) {
    return std::hash<std::string_view>{}(piece);
}

// A line's bytes reduced to 64 bits, its length mixed in, as they come.
class LineHash {
public:
    void add(std::string_view bytes) {
        while (!bytes.empty()) {
            if (piece_.empty() && bytes.size() >= kHashPiece) {
                value_ = mix(value_, pieceHash(bytes.substr(0, kHashPiece)));
                bytes.remove_prefix(kHashPiece);
                continue;
            }
            const std::size_t take = std::min(kHashPiece - piece_.size(), bytes.size());
            piece_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (piece_.size() == kHashPiece) {
                flush();
            }
        }
    }
    std::uint64_t value(std::uint64_t length) {
        flush();
        const std::uint64_t v = mix(value_, length);
        value_ = 0;
        return v;
    }

private:
    void flush() {
        value_ = mix(value_, pieceHash(piece_));
        piece_.clear();
    }

    std::string piece_;
    std::uint64_t value_ = 0;
};

// The same hash of a line's bytes held whole.
std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t value = 0;
    const std::uint64_t length = bytes.size();
    while (bytes.size() >= kHashPiece) {
        value = mix(value, pieceHash(bytes.substr(0, kHashPiece)));
        bytes.remove_prefix(kHashPiece);
    }
    value = mix(value, pieceHash(bytes));
    return mix(value, length);
}

// A line's form under the rules, into form: what lines the rules call the
// same have alike (white space and case as the rules see them; under a
// tolerance, each number cut out, as the rules compare it by value), so that
// the alignment can hash it. Lines of one form are still confirmed by the
// rules' own comparison.
void formOf(const CompareRules& rules, std::string_view line, std::string& form) {
    form.clear();
    const bool numbers = rules.absoluteTolerance || rules.relativeTolerance;
    const auto text = [&](std::string_view t, bool atLineEnd) {
        if (atLineEnd && rules.whiteSpace != WhiteSpace::Exact) {
            while (!t.empty() && isRuleSpace(t.back())) {
                t.remove_suffix(1);
            }
        }
        for (std::size_t i = 0; i < t.size(); ++i) {
            char c = t[i];
            if (isRuleSpace(c) && rules.whiteSpace == WhiteSpace::All) {
                continue;
            }
            if (isRuleSpace(c) && rules.whiteSpace == WhiteSpace::Amount) {
                while (i + 1 < t.size() && isRuleSpace(t[i + 1])) {
                    ++i;
                }
                c = ' ';
            }
            if (rules.ignoreCase && c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            form.push_back(c);
        }
    };
    std::size_t from = 0;
    for (std::size_t i = 0; numbers && i < line.size(); ++i) {
        const char c = line[i];
        if ((c < '0' || c > '9') && c != '.' && c != '-' && c != '+') {
            continue;
        }
        double value = 0;
        const std::size_t length = numberAt(line.substr(i), value);
        if (length == 0) {
            continue;
        }
        text(line.substr(from, i - from), false);
        form.push_back('\0'); // a number
        i += length - 1;
        from = i + 1;
    }
    text(line.substr(from), true);
}

struct WindowLine {
    LineSpan span;
    std::uint64_t hash = 0; // of a kept line, once asked for (hashed)
    bool hashed = false;
    std::size_t at = 0;  // where its bytes lie in the window's bytes
    bool kept = false;   // its bytes are there (a line past the byte budget has only its hash)
    bool passed = false; // passed over by the rules (-B, -I): no part of the alignment
};

// The next lines of one side, read from where the reader stands. Kept from
// one difference to the next, so that its buffers are allocated once.
class Window {
public:
    // With rules that let lines of other bytes be the same, or pass lines
    // over, lines hash by their form and are aligned as the rules see them.
    Window(std::uint64_t budget, bool exactEnds, const LineRules* rules)
        : budget_(budget), exactEnds_(exactEnds), rules_(rules) {}

    const LineRules* rules() const { return rules_; }

    void restart(LineReader& reader) {
        reader_ = &reader;
        start_ = reader.offset();
        lines_.clear();
        bytes_.clear();
        ended_ = full_ = false;
    }

    // Reads on until it holds n lines, the file ends or the bytes are spent.
    void fill(std::size_t n) {
        LineReader& reader = *reader_;
        while (lines_.size() < n && !ended_ && !full_) {
            if (reader.atEnd()) {
                ended_ = true;
                return;
            }
            // Made in place: a line built aside and copied in stalls on its
            // small fields, for every line of every window.
            WindowLine& line = lines_.emplace_back();
            line.at = bytes_.size();
            line.kept = true;
            line.span = reader.readLine([&](std::string_view piece) {
                if (line.kept && bytes_.size() + piece.size() > budget_) {
                    line.kept = false;
                    hash_.add(std::string_view(bytes_).substr(line.at));
                    bytes_.resize(line.at);
                }
                if (line.kept) {
                    bytes_.append(piece);
                } else {
                    hash_.add(piece);
                }
            });
            if (!line.kept) { // its bytes are gone: hashed now (which resets hash_)
                line.hash = endMixed(hash_.value(line.span.length), line.span.end);
                line.hashed = true;
            } else if (rules_ != nullptr && rules_->passesOver()) {
                line.passed = rules_->passedOver(std::string_view(bytes_).substr(
                    line.at, static_cast<std::size_t>(line.span.length)));
            }
            full_ = !line.kept || bytes_.size() >= budget_;
        }
    }

    const std::vector<WindowLine>& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    // The hash of line i, made when first asked for: most differences are
    // settled by comparing a few lines' bytes, without one.
    std::uint64_t hashAt(std::size_t i) const {
        WindowLine& line = lines_[i];
        if (!line.hashed && rules_ != nullptr) {
            formOf(rules_->rules(), text(i), form_);
            line.hash = endMixed(hashOf(form_), line.span.end);
            line.hashed = true;
        } else if (!line.hashed) {
            line.hash = endMixed(hashOf(text(i)), line.span.end);
            line.hashed = true;
        }
        return line.hash;
    }
    // Lines i of this window and j of other are the same (bytes, or hashes
    // where bytes were not kept; the line ends too where they count).
    bool sameLine(std::size_t i, const Window& other, std::size_t j) const {
        const WindowLine& a = lines_[i];
        const WindowLine& b = other.lines_[j];
        if (rules_ != nullptr && a.kept && b.kept) {
            return (!exactEnds_ || a.span.end == b.span.end) &&
                   rules_->same(text(i), other.text(j));
        }
        if (a.span.length != b.span.length || (exactEnds_ && a.span.end != b.span.end)) {
            return false;
        }
        if (a.kept && b.kept) {
            return text(i) == other.text(j);
        }
        return hashAt(i) == other.hashAt(j);
    }
    bool ended() const { return ended_; }
    // No line can be added: the file ended or the bytes are spent.
    bool spent() const { return ended_ || full_; }
    std::string_view text(std::size_t i) const {
        return std::string_view(bytes_).substr(lines_[i].at,
                                               static_cast<std::size_t>(lines_[i].span.length));
    }
    // The offset after the first n lines.
    std::uint64_t offsetAfter(std::size_t n) const {
        return n == 0 ? start_ : lines_[n - 1].span.next();
    }
    // Lines [from, to) are all held.
    bool holds(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (!lines_[i].kept) {
                return false;
            }
        }
        return true;
    }

private:
    LineReader* reader_ = nullptr;
    std::uint64_t start_ = 0;
    std::uint64_t endMixed(std::uint64_t hash, LineEnd end) const {
        return exactEnds_ ? mix(hash, static_cast<std::uint64_t>(end)) : hash;
    }

    std::uint64_t budget_;
    bool exactEnds_;
    mutable std::vector<WindowLine> lines_;
    std::string bytes_;
    LineHash hash_;
    const LineRules* rules_;
    mutable std::string form_;
    bool ended_ = false;
    bool full_ = false;
};

// Numbers for the lines of two windows: equal lines get equal numbers, and
// the diff compares numbers. Lines whose bytes were not kept are told apart by
// their hash and length alone. Cleared, not rebuilt, at each difference.
class LineIds {
public:
    explicit LineIds(bool exactEnds) : exactEnds_(exactEnds) {}

    void clear() {
        map_.clear();
        next_ = 0;
    }
    void extend(const Window& w, std::vector<std::uint32_t>& ids) {
        for (std::size_t i = ids.size(); i < w.size(); ++i) {
            // A line passed over is its own: it pairs with none.
            ids.push_back(w.lines()[i].passed ? next_++ : idOf(w, i));
        }
    }
    std::uint32_t count() const { return next_; }

private:
    struct Entry {
        std::uint32_t id;
        const Window* window;
        std::size_t index;
    };

    std::uint32_t idOf(const Window& w, std::size_t i) {
        const WindowLine& line = w.lines()[i];
        // Lines of equal hash that differ take the next keys.
        for (std::uint64_t key = w.hashAt(i);; key = mix(key, 1)) {
            const auto [it, added] = map_.try_emplace(key, Entry{next_, &w, i});
            if (added) {
                return next_++;
            }
            const Entry& e = it->second;
            const WindowLine& other = e.window->lines()[e.index];
            if (w.rules() != nullptr && other.kept && line.kept) {
                if ((!exactEnds_ || other.span.end == line.span.end) &&
                    w.rules()->same(e.window->text(e.index), w.text(i))) {
                    return e.id;
                }
                continue;
            }
            if (other.span.length == line.span.length &&
                (!exactEnds_ || other.span.end == line.span.end) &&
                (!other.kept || !line.kept || e.window->text(e.index) == w.text(i))) {
                return e.id;
            }
        }
    }

    bool exactEnds_;
    std::unordered_map<std::uint64_t, Entry> map_;
    std::uint32_t next_ = 0;
};

// The pairs of lines (one of each side, by their places in the windows) that
// a longest common subsequence of a and b holds, in order. Lines found on one
// side only cannot be common, so the diff is spared them.
class Alignment {
public:
    const std::vector<std::pair<std::size_t, std::size_t>>&
    common(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
           std::uint32_t ids) {
        sides_.assign(ids, 0);
        for (const std::uint32_t id : a) {
            sides_[id] |= 1U;
        }
        for (const std::uint32_t id : b) {
            sides_[id] |= 2U;
        }
        reduce(a, ra_, ia_);
        reduce(b, rb_, ib_);
        pairs_.clear();
        if (ra_.empty() || rb_.empty()) {
            return pairs_;
        }
        // Aligned from the end: where lines could pair either way, the later
        // ones pair, so a change is one hunk (a a against b a: line 1 changed).
        std::reverse(ra_.begin(), ra_.end());
        std::reverse(rb_.begin(), rb_.end());
        dtl::Diff<std::uint32_t> diff(ra_, rb_);
        diff.compose();
        for (const auto& [element, info] : diff.getSes().getSequence()) {
            if (info.type == dtl::SES_COMMON) {
                pairs_.emplace_back(ia_[ia_.size() - static_cast<std::size_t>(info.beforeIdx)],
                                    ib_[ib_.size() - static_cast<std::size_t>(info.afterIdx)]);
            }
        }
        std::reverse(pairs_.begin(), pairs_.end());
        return pairs_;
    }

private:
    void reduce(const std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& r,
                std::vector<std::size_t>& at) {
        r.clear();
        at.clear();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (sides_[ids[i]] == 3U) {
                r.push_back(ids[i]);
                at.push_back(i);
            }
        }
    }

    std::vector<std::uint8_t> sides_;
    std::vector<std::uint32_t> ra_;
    std::vector<std::uint32_t> rb_;
    std::vector<std::size_t> ia_;
    std::vector<std::size_t> ib_;
    std::vector<std::pair<std::size_t, std::size_t>> pairs_;
};

// Where a window's alignment is taken: the changes before line pair
// (source, target) are final.
struct Cut {
    std::size_t source = 0;
    std::size_t target = 0;
};

// Line hashes to places, in one array with open addressing: a lookup for
// every line read past a window, so no allocation and no division per line.
// Reset, not rebuilt, for each use.
class FlatPlaces {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Empty, with room for most entries.
    void reset(std::size_t most) {
        std::size_t capacity = 16;
        while (capacity < most + most / 2 + 2) {
            capacity <<= 1;
        }
        if (slots_.size() == capacity) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        } else {
            slots_.assign(capacity, Slot{});
        }
    }
    // The value of key, to be set; kNone when it has none yet.
    std::size_t& at(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = spread(key) & mask;
        while (slots_[i].value != kNone && slots_[i].key != key) {
            i = (i + 1) & mask;
        }
        slots_[i].key = key;
        return slots_[i].value;
    }
    std::size_t get(std::uint64_t key) const {
        if (slots_.empty()) {
            return kNone;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = spread(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i].value == kNone || slots_[i].key == key) {
                return slots_[i].value;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::size_t value = kNone;
    };
    static std::size_t spread(std::uint64_t key) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 17);
    }
    std::vector<Slot> slots_;
};

// The lines read past a window, while the sides are looked for each other:
// the latest of them (between most and twice as many), by hash, with where
// they start. Two generations of lookups: when one is full, the older is
// dropped, so nothing is ever erased.
class Stretch {
public:
    void clear(std::size_t most) {
        most_ = std::max<std::size_t>(most, 1);
        starts_.assign(2 * most_, 0);
        current_.reset(most_);
        older_.reset(most_);
        inCurrent_ = 0;
        count_ = 0;
    }
    void push(std::uint64_t hash, std::uint64_t start) {
        if (inCurrent_ == most_) {
            std::swap(current_, older_);
            current_.reset(most_);
            inCurrent_ = 0;
        }
        starts_[count_ % starts_.size()] = start;
        current_.at(hash) = count_++;
        ++inCurrent_;
    }
    // The index (past the window) of the latest line of this hash, if held.
    std::optional<std::size_t> find(std::uint64_t hash) const {
        std::size_t at = current_.get(hash);
        if (at == FlatPlaces::kNone) {
            at = older_.get(hash);
        }
        if (at == FlatPlaces::kNone || at < first()) {
            return std::nullopt;
        }
        return at;
    }
    std::uint64_t startOf(std::size_t index) const { return starts_[index % starts_.size()]; }
    // The first index still held.
    std::size_t first() const { return count_ > starts_.size() ? count_ - starts_.size() : 0; }

private:
    std::size_t most_ = 1;
    std::vector<std::uint64_t> starts_;
    FlatPlaces current_;
    FlatPlaces older_;
    std::size_t inCurrent_ = 0;
    std::size_t count_ = 0;
};

// One file's next blocks, read on a thread of their own while the reading
// of the pair works on the blocks before them: the system's copy from the
// page cache, most of a long pair's time, runs beside the comparing (one
// thread a file) instead of before it. A few blocks ahead at most; a block
// asked for out of turn starts the reading ahead anew from there.
class ReadAhead final : public BlockSource {
public:
    // Timed: blocks are read in the reader's own buffer, timed, until a few
    // in turn copy slowly, and only then does the thread start; else it
    // starts after the first block.
    ReadAhead(const InputFile& file, std::size_t blockSize, bool timed)
        : file_(file), blockSize_(blockSize), timed_(timed) {}

    ~ReadAhead() override {
        if (!thread_.joinable()) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ReadAhead(ReadAhead&&) = delete;
    ReadAhead& operator=(ReadAhead&&) = delete;

    // Blocks of the size the reading ahead was made for.
    Block blockAt(std::uint64_t offset, char* buffer, std::size_t size) override {
        if (!thread_.joinable()) {
            return readHere(offset, buffer, size);
        }
        std::unique_lock lock(mutex_);
        if (held_ != kNoSlot) {
            slots_[held_].state = State::Free;
            held_ = kNoSlot;
        }
        if (queue_.empty() || slots_[queue_.front()].offset != offset) {
            restartAt(offset);
        }
        changed_.notify_all();
        ready_.wait(
            lock, [&] { return !queue_.empty() && slots_[queue_.front()].state == State::Ready; });
        held_ = queue_.front();
        queue_.pop_front();
        slots_[held_].state = State::Held;
        changed_.notify_all();
        return {memory_ + held_ * stride_, slots_[held_].size};
    }

private:
    static constexpr std::size_t kSlots = 4;
    // Blocks read in turn that copied slowly, one after the other, that
    // start the reading ahead: a file held in the page cache partly in large
    // pages starts it where it reaches the small ones.
    static constexpr std::size_t kSlowBlocks = 4;
    // Faster than this, a thread of its own only adds the move of every byte
    // to another core: 256 KiB in 16 us.
    static constexpr double kFastBytesPerMicrosecond = 16384;

    // A block read by the reader's thread, timed, before the reading ahead
    // starts (or where it never does).
    Block readHere(std::uint64_t offset, char* buffer, std::size_t size) {
        const auto began = std::chrono::steady_clock::now();
        const std::ptrdiff_t n = file_.readFullAt(offset, buffer, size);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - began;
        const bool full = n == static_cast<std::ptrdiff_t>(size) && size == blockSize_;
        // The first read touches the buffer, and is no measure.
        const bool measured = full && offset == next_ && read_;
        read_ = true;
        next_ = offset + size;
        if (!full) {
            return {buffer, n};
        }
        const bool slow = static_cast<double>(size) < took.count() * kFastBytesPerMicrosecond;
        slowInTurn_ = measured && slow ? slowInTurn_ + 1 : 0;
        if (!timed_ || slowInTurn_ == kSlowBlocks) {
            start(next_);
        }
        return {buffer, n};
    }

    // The thread, reading ahead from from on (the reader holds the block
    // before it, in its own buffer).
    void start(std::uint64_t from) {
        try {
            memory_ = buffers_.reserve(kSlots, blockSize_);
            stride_ = ReadBuffers::stride(blockSize_);
            next_ = from;
            thread_ = std::thread([this] { produce(); });
        } catch (const std::system_error&) {
            // No thread to be had (a limit of address space): read here.
        } catch (const std::bad_alloc&) {
        }
    }

    static constexpr std::size_t kNoSlot = kSlots;
    enum class State : std::uint8_t { Free, Filling, Ready, Held };
    struct Slot {
        State state = State::Free;
        bool dropped = false; // read for a reading ahead given up while filling
        std::uint64_t offset = 0;
        std::ptrdiff_t size = 0;
    };

    // The blocks queued are not the ones asked for: dropped, and the reading
    // ahead goes on from offset.
    void restartAt(std::uint64_t offset) {
        for (const std::size_t k : queue_) {
            if (slots_[k].state == State::Filling) {
                slots_[k].dropped = true;
            } else {
                slots_[k].state = State::Free;
            }
        }
        queue_.clear();
        ended_ = false;
        next_ = offset;
    }

    // A slot neither queued nor held nor filling, if any.
    std::size_t freeSlot() const {
        for (std::size_t k = 0; k < kSlots; ++k) {
            if (slots_[k].state == State::Free) {
                return k;
            }
        }
        return kNoSlot;
    }

    void produce() {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::size_t k = kNoSlot;
            changed_.wait(lock, [&] {
                k = freeSlot();
                return quit_ || (!ended_ && k != kNoSlot);
            });
            if (quit_) {
                return;
            }
            Slot& slot = slots_[k];
            slot.state = State::Filling;
            slot.offset = next_;
            queue_.push_back(k);
            next_ += blockSize_;
            const std::uint64_t at = slot.offset;
            lock.unlock();
            const std::ptrdiff_t n = file_.readFullAt(at, memory_ + k * stride_, blockSize_);
            lock.lock();
            if (slot.dropped) {
                slot.dropped = false;
                slot.state = State::Free;
                continue;
            }
            slot.size = n;
            slot.state = State::Ready;
            // A short read is the file's end; after an error nothing is read on.
            ended_ = ended_ || n < static_cast<std::ptrdiff_t>(blockSize_);
            ready_.notify_all();
        }
    }

    const InputFile& file_;
    std::size_t blockSize_;
    bool timed_;
    bool read_ = false;
    std::size_t slowInTurn_ = 0;
    std::uint64_t next_ = 0;
    ReadBuffers buffers_;
    char* memory_ = nullptr;
    std::size_t stride_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_; // a slot came free, or the reading ahead was moved
    std::condition_variable ready_;   // a block was read
    std::array<Slot, kSlots> slots_{};
    std::deque<std::size_t> queue_; // the blocks ahead, in the file's order
    std::size_t held_ = kNoSlot;
    bool ended_ = false;
    bool quit_ = false;
    std::thread thread_; // started once the blocks are found to copy slowly
};

// The reading of a pair, from a point where both sides start a line.
class Pass {
public:
    Pass(InputFile& source, InputFile& target, const ChangeStart& from, const WholeOptions& options,
         RunControl* control, const ChangeSink& sink, ChangeScan& out)
        : s_(source, options.blockSize, control, from.sourceOffset),
          t_(target, options.blockSize, control, from.targetOffset), sLine_(from.sourceLine),
          tLine_(from.targetLine), options_(options), sink_(sink), out_(out),
          ruled_(options.rules && (options.rules->linesCanDiffer() || options.rules->passesOver())
                     ? options.rules.get()
                     : nullptr),
          a_(options.windowBytes, options.exactLineEnds, ruled_),
          b_(options.windowBytes, options.exactLineEnds, ruled_), ids_(options.exactLineEnds),
          checkS_(source, kCheckBlock, nullptr), checkT_(target, kCheckBlock, nullptr) {
        const auto readAhead = [&](InputFile& file, std::uint64_t at, LineReader& reader,
                                   std::optional<ReadAhead>& ahead) {
            if (file.size() > at && file.size() - at >= options.readAheadFrom) {
                ahead.emplace(file, options.blockSize, options.readAheadFrom > 0);
                reader.setBlockSource(&*ahead);
            }
        };
        readAhead(source, from.sourceOffset, s_, aheadS_);
        readAhead(target, from.targetOffset, t_, aheadT_);
    }

    void run() {
        if (options_.rules) {
            const LineEnds ends = options_.rules->rules().lineEnds;
            for (LineReader* r : {&s_, &t_, &checkS_, &checkT_}) {
                r->setLineEnds(ends);
            }
        }
        for (;;) {
            if (passEqualBytes()) {
                continue;
            }
            const bool sourceEnded = s_.atEnd();
            const bool targetEnded = t_.atEnd();
            if (trouble()) {
                return;
            }
            if (sourceEnded && targetEnded) {
                break;
            }
            if (!sourceEnded && !targetEnded) {
                const std::uint64_t sAt = s_.offset();
                const std::uint64_t tAt = t_.offset();
                const LinePair pair = readLinePair(s_, t_);
                if (trouble()) {
                    return;
                }
                if (same(pair)) {
                    ++sLine_;
                    ++tLine_;
                    continue;
                }
                s_.seek(sAt);
                t_.seek(tAt);
            }
            const bool goOn = sourceEnded || targetEnded ? restOfOneSide() : difference();
            if (trouble()) {
                return;
            }
            if (!goOn) {
                out_.verdict = PairVerdict::Different;
                return;
            }
        }
        out_.sourceLines = sLine_;
        out_.targetLines = tLine_;
        out_.verdict = out_.changeCount > 0 ? PairVerdict::Different : PairVerdict::Same;
    }

private:
    static constexpr std::size_t kCheckBlock = std::size_t{64} * 1024;

    bool same(const LinePair& pair) const {
        return !pair.offset && (!options_.exactLineEnds || pair.source.end == pair.target.end);
    }

    std::uint64_t endMixed(std::uint64_t hash, LineEnd end) const {
        return options_.exactLineEnds ? mix(hash, static_cast<std::uint64_t>(end)) : hash;
    }

    // A stop or a read error: the verdict says so.
    bool trouble() {
        if (s_.stopped() || t_.stopped()) {
            out_.verdict = PairVerdict::Stopped;
        } else if (s_.failed()) {
            out_.verdict = PairVerdict::CannotReadSource;
            out_.error = s_.error();
        } else if (t_.failed()) {
            out_.verdict = PairVerdict::CannotReadTarget;
            out_.error = t_.error();
        } else {
            return false;
        }
        if (out_.error != 0) {
            out_.reason = reasonText(out_.error);
        }
        return true;
    }

    // Bytes that are the same on both sides pass in bulk, up to the last line
    // end among them. Both readers stand at a line start. False when there was
    // nothing to pass (then the next line pair is read line by line, which
    // moves past every byte compared here: no byte is compared twice over).
    bool passEqualBytes() {
        if (s_.lfEndsLine()) {
            return false; // the bulk pass counts CRs only: line by line
        }
        const std::string_view a = s_.bytes();
        const std::string_view b = t_.bytes();
        const std::size_t n = std::min(a.size(), b.size());
        constexpr std::size_t kFewest = 4096; // fewer are read line by line
        if (n < kFewest) {
            return false;
        }
        std::int64_t crs = 0; // in the equal bytes
        const std::size_t equal = equalPrefix(a.data(), b.data(), n, crs);
        // A CR whose next byte is equal too: the line end is the same on both
        // sides (CR, or CR LF).
        if (equal < 2) {
            return false;
        }
        const std::size_t cut = a.substr(0, equal - 1).rfind('\r');
        if (cut == std::string_view::npos) {
            return false;
        }
        const std::size_t end = cut + 1 + (a[cut + 1] == '\n' ? 1 : 0);
        const std::int64_t lines =
            crs - static_cast<std::int64_t>(std::count(a.data() + end, a.data() + equal, '\r'));
        s_.skip(end);
        t_.skip(end);
        sLine_ += lines;
        tLine_ += lines;
        return true;
    }

    bool emit(const Change& found, HeldLines held) {
        Change change = found;
        if (options_.rules && options_.rules->any()) {
            const std::optional<Change> ruled = underRules(found, held);
            if (!ruled) {
                return true; // no change under the rules
            }
            if (!(*ruled == found)) {
                // Its lines held are no longer its lines: read again.
                held.held = false;
                held.source = {};
                held.target = {};
            }
            change = *ruled;
        }
        ++out_.changeCount;
        held.foundFrom = foundFrom_;
        return !sink_ || sink_(change, held);
    }

    // The lines of a change of at most kMostRuled lines, read for the rules.
    static constexpr std::int64_t kMostRuled = 4096;

    struct RuledLine {
        LineSpan span;
        std::string text;
    };

    std::vector<RuledLine> changeLines(const InputFile& file, std::uint64_t at, std::int64_t count,
                                       std::span<const HeldLine> held, bool isHeld) const {
        std::vector<RuledLine> lines;
        if (isHeld) {
            for (const HeldLine& l : held) {
                const LineSpan span{at, l.bytes.size(), l.end};
                lines.push_back({span, std::string(l.bytes)});
                at = span.next();
            }
            return lines;
        }
        LineReader reader(const_cast<InputFile&>(file), kCheckBlock, nullptr, at);
        reader.setLineEnds(options_.rules->rules().lineEnds);
        for (std::int64_t k = 0; k < count && !reader.atEnd(); ++k) {
            RuledLine line;
            line.span = reader.readLine([&](std::string_view p) { line.text.append(p); });
            lines.push_back(std::move(line));
        }
        return lines;
    }

    bool sameLineForLine(const Change& c) const {
        LineReader a(s_.file(), kCheckBlock, nullptr, c.sourceStart);
        LineReader b(t_.file(), kCheckBlock, nullptr, c.targetStart);
        a.setLineEnds(options_.rules->rules().lineEnds);
        b.setLineEnds(options_.rules->rules().lineEnds);
        const LineRules& rules = *options_.rules;
        std::string x;
        std::string y;
        // The next line of the change not passed over, into text.
        const auto next = [&](LineReader& r, std::uint64_t end, std::string& text) {
            while (r.offset() < end && !r.atEnd()) {
                text.clear();
                r.readLine([&](std::string_view p) { text.append(p); });
                if (!rules.passedOver(text)) {
                    return true;
                }
            }
            return false;
        };
        for (;;) {
            const bool more = next(a, c.sourceEnd, x);
            if (more != next(b, c.targetEnd, y)) {
                return false;
            }
            if (!more) {
                return !a.failed() && !b.failed();
            }
            if (!rules.same(x, y)) {
                return false;
            }
        }
    }

    // The change as the rules see it: none when its lines not passed over
    // pair up, line for line, as the same; else without the line pairs at
    // its ends that are the same under the rules.
    std::optional<Change> underRules(const Change& c, const HeldLines& held) const {
        if (!held.held && c.sourceCount + c.targetCount > kMostRuled) {
            // Too long to hold: whether its lines are the same line for line,
            // read in step.
            return sameLineForLine(c) ? std::nullopt : std::optional<Change>(c);
        }
        const LineRules& rules = *options_.rules;
        const std::vector<RuledLine> a =
            changeLines(s_.file(), c.sourceStart, c.sourceCount, held.source, held.held);
        const std::vector<RuledLine> b =
            changeLines(t_.file(), c.targetStart, c.targetCount, held.target, held.held);
        std::vector<const RuledLine*> ka;
        std::vector<const RuledLine*> kb;
        for (const RuledLine& l : a) {
            if (!rules.passedOver(l.text)) {
                ka.push_back(&l);
            }
        }
        for (const RuledLine& l : b) {
            if (!rules.passedOver(l.text)) {
                kb.push_back(&l);
            }
        }
        if (ka.size() == kb.size()) {
            bool all = true;
            for (std::size_t k = 0; k < ka.size() && all; ++k) {
                all = rules.same(ka[k]->text, kb[k]->text);
            }
            if (all) {
                return std::nullopt;
            }
        }
        // The same line pairs at the start and the end are no part of it.
        std::size_t front = 0;
        while (front < a.size() && front < b.size() && rules.same(a[front].text, b[front].text)) {
            ++front;
        }
        std::size_t back = 0;
        while (back < a.size() - front && back < b.size() - front &&
               rules.same(a[a.size() - 1 - back].text, b[b.size() - 1 - back].text)) {
            ++back;
        }
        Change trimmed = c;
        const auto fa = static_cast<std::int64_t>(front);
        const auto ba = static_cast<std::int64_t>(back);
        trimmed.sourceBefore += fa;
        trimmed.targetBefore += fa;
        trimmed.sourceCount -= fa + ba;
        trimmed.targetCount -= fa + ba;
        const auto startOf = [](const std::vector<RuledLine>& lines, std::size_t k,
                                std::uint64_t end) {
            return k < lines.size() ? lines[k].span.start : end;
        };
        trimmed.sourceStart = startOf(a, front, c.sourceEnd);
        trimmed.targetStart = startOf(b, front, c.targetEnd);
        trimmed.sourceEnd = startOf(a, a.size() - back, c.sourceEnd);
        trimmed.targetEnd = startOf(b, b.size() - back, c.targetEnd);
        return trimmed;
    }

    // The alignment starts where both readers stand.
    void startFinding() { foundFrom_ = {s_.offset(), t_.offset(), sLine_, tLine_}; }

    // One side has ended: the other's remaining lines are the change.
    bool restOfOneSide() {
        startFinding();
        Change c{sLine_, 0, tLine_, 0, s_.offset(), s_.offset(), t_.offset(), t_.offset()};
        LineReader& longer = s_.atEnd() ? t_ : s_;
        const bool isSource = &longer == &s_;
        std::int64_t& count = isSource ? c.sourceCount : c.targetCount;
        // Under the rules, the lines passed over at its ends are no part of it.
        std::int64_t first = -1; // the first line not passed over, and the end of the last
        std::int64_t last = 0;
        std::uint64_t firstAt = 0;
        std::uint64_t lastEnd = 0;
        while (!longer.atEnd()) {
            const std::uint64_t at = longer.offset();
            text_.clear();
            const LineSpan span = longer.readLine([&](std::string_view p) {
                if (ruled_ != nullptr) {
                    text_.append(p);
                }
            });
            if (ruled_ == nullptr || !ruled_->passedOver(text_)) {
                if (first < 0) {
                    first = count;
                    firstAt = at;
                }
                last = count + 1;
                lastEnd = span.next();
            }
            ++count;
        }
        if (trouble()) {
            return false;
        }
        (isSource ? c.sourceEnd : c.targetEnd) = longer.offset();
        sLine_ += c.sourceCount;
        tLine_ += c.targetCount;
        if (ruled_ != nullptr) {
            if (first < 0) {
                return true; // all passed over: no change
            }
            (isSource ? c.sourceBefore : c.targetBefore) += first;
            (isSource ? c.sourceStart : c.targetStart) = firstAt;
            (isSource ? c.sourceEnd : c.targetEnd) = lastEnd;
            count = last - first;
        }
        return emit(c, {});
    }

    // Lines [0, i) of window a against [0, j) of b, as a change after the
    // lines before them.
    bool emitWindowChange(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
        // Lines passed over at a change's ends are no part of it; a change of
        // them alone is none.
        const auto passed = [](const Window& w, std::size_t k) { return w.lines()[k].passed; };
        while (i0 < i1 && passed(a_, i0)) {
            ++i0;
        }
        while (i1 > i0 && passed(a_, i1 - 1)) {
            --i1;
        }
        while (j0 < j1 && passed(b_, j0)) {
            ++j0;
        }
        while (j1 > j0 && passed(b_, j1 - 1)) {
            --j1;
        }
        if (i0 == i1 && j0 == j1) {
            return true;
        }
        const Change c{sLine_ + static_cast<std::int64_t>(i0),
                       static_cast<std::int64_t>(i1 - i0),
                       tLine_ + static_cast<std::int64_t>(j0),
                       static_cast<std::int64_t>(j1 - j0),
                       a_.offsetAfter(i0),
                       a_.offsetAfter(i1),
                       b_.offsetAfter(j0),
                       b_.offsetAfter(j1)};
        HeldLines held;
        if (a_.holds(i0, i1) && b_.holds(j0, j1)) {
            heldS_.clear();
            heldT_.clear();
            for (std::size_t k = i0; k < i1; ++k) {
                heldS_.push_back({a_.text(k), a_.lines()[k].span.end});
            }
            for (std::size_t k = j0; k < j1; ++k) {
                heldT_.push_back({b_.text(k), b_.lines()[k].span.end});
            }
            held.held = true;
            held.source = heldS_;
            held.target = heldT_;
        }
        return emit(c, held);
    }

    // Common pairs one after the other: no line between them on either side
    // but lines passed over.
    bool adjacent(const std::pair<std::size_t, std::size_t>& before,
                  const std::pair<std::size_t, std::size_t>& pair) const {
        const auto between = [](const Window& w, std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k) {
                if (!w.lines()[k].passed) {
                    return false;
                }
            }
            return true;
        };
        return pair.first > before.first && pair.second > before.second &&
               between(a_, before.first + 1, pair.first) &&
               between(b_, before.second + 1, pair.second);
    }
    static bool onlyPassedFrom(const Window& w, std::size_t from) {
        for (std::size_t k = from; k < w.size(); ++k) {
            if (!w.lines()[k].passed) {
                return false;
            }
        }
        return true;
    }

    // Where the common pairs confirm a meeting: the first run of kConfirmLines
    // shared lines, or one that reaches the end of both files.
    std::optional<Cut> confirmed(const std::vector<std::pair<std::size_t, std::size_t>>& common) {
        std::size_t runStart = 0;
        for (std::size_t k = 0; k < common.size(); ++k) {
            if (k > 0 && !adjacent(common[k - 1], common[k])) {
                runStart = k;
            }
            const bool atEnds = a_.ended() && b_.ended() &&
                                onlyPassedFrom(a_, common[k].first + 1) &&
                                onlyPassedFrom(b_, common[k].second + 1);
            if (k + 1 - runStart >= kConfirmLines || atEnds) {
                return Cut{common[runStart].first, common[runStart].second};
            }
        }
        return std::nullopt;
    }

    // A cut where no run confirms one and the window cannot grow: at the start
    // of the last run that starts within the first half of the window (so
    // that the reading moves on by half a window at least), else of the first.
    Cut bestEffort(const std::vector<std::pair<std::size_t, std::size_t>>& common) const {
        const std::size_t half = (a_.size() + b_.size()) / 2;
        Cut cut{common.front().first, common.front().second};
        for (std::size_t k = 0; k < common.size(); ++k) {
            const bool starts = k == 0 || !adjacent(common[k - 1], common[k]);
            if (starts && common[k].first + common[k].second <= half) {
                cut = {common[k].first, common[k].second};
            }
        }
        return cut;
    }

    // The changes that start where both readers stand. False when the sink
    // asked to stop or on trouble.
    bool difference() {
        startFinding();
        a_.restart(s_);
        b_.restart(t_);
        ids_.clear();
        aIds_.clear();
        bIds_.clear();
        const std::size_t most = std::max<std::size_t>(options_.windowLines, 1);
        if (most >= kProbeCost + kConfirmLines) {
            a_.fill(kProbeCost + kConfirmLines);
            b_.fill(kProbeCost + kConfirmLines);
            if (trouble()) {
                return false;
            }
            if (ruled_ != nullptr) {
                // Lines of other bytes that the rules call the same pass here.
                std::size_t k = 0;
                while (k < a_.size() && k < b_.size() && a_.sameLine(k, b_, k)) {
                    ++k;
                }
                if (k > 0) {
                    sLine_ += static_cast<std::int64_t>(k);
                    tLine_ += static_cast<std::int64_t>(k);
                    s_.seek(a_.offsetAfter(k));
                    t_.seek(b_.offsetAfter(k));
                    return true;
                }
            }
            if (const std::optional<Cut> cut = probe()) {
                return takeAlignment({}, *cut);
            }
        }
        std::size_t w = std::min(kFirstWindow, most);
        for (;;) {
            a_.fill(w);
            b_.fill(w);
            if (trouble()) {
                return false;
            }
            ids_.extend(a_, aIds_);
            ids_.extend(b_, bIds_);
            const auto& common = align_.common(aIds_, bIds_, ids_.count());
            const bool bothEnded = a_.ended() && b_.ended();
            const bool canGrow = w < most && (!a_.spent() || !b_.spent());
            if (bothEnded) {
                return takeAlignment(common, Cut{a_.size(), b_.size()});
            }
            const std::optional<Cut> cut = confirmed(common);
            if (cut && (!canGrow || 2 * (cut->source + cut->target) <= a_.size() + b_.size())) {
                return takeAlignment(common, *cut);
            }
            if (!canGrow) {
                if (common.empty()) {
                    return meetBeyond();
                }
                return takeAlignment(common, cut ? *cut : bestEffort(common));
            }
            w = std::min(w * 2, most);
        }
    }

    // The cheapest change of a few lines (kProbeCost removed and added lines
    // at most) after which kConfirmLines lines are the same on both sides (or
    // both files end): most differences are one of these, and comparing a few
    // lines' bytes finds it without hashing or aligning the windows. Of the
    // changes of one cost, the most even first (a substitution).
    std::optional<Cut> probe() {
        // Where the rules pass lines over, the lines not passed over are
        // compared, and a cut lies before the first of them that meets.
        skips_ = ruled_ != nullptr && ruled_->passesOver();
        if (skips_) {
            for (auto [w, kept] : {std::pair{&a_, &keptA_}, std::pair{&b_, &keptB_}}) {
                kept->clear();
                for (std::size_t k = 0; k < w->size(); ++k) {
                    if (!w->lines()[k].passed) {
                        kept->push_back(k);
                    }
                }
            }
            if (meetsAt(0, 0)) {
                return Cut{placeA(0), placeB(0)}; // lines passed over before the same ones
            }
        }
        for (std::size_t cost = 1; cost <= kProbeCost; ++cost) {
            for (std::size_t gap = cost % 2; gap <= cost; gap += 2) {
                const std::size_t more = (cost + gap) / 2;
                const std::size_t fewer = cost - more;
                if (meetsAt(more, fewer) && apart(more, fewer)) {
                    return Cut{placeA(more), placeB(fewer)};
                }
                if (gap > 0 && meetsAt(fewer, more) && apart(fewer, more)) {
                    return Cut{placeA(fewer), placeB(more)};
                }
            }
        }
        return std::nullopt;
    }

    // Under the rules, a change of i lines of a and j of b none of which is
    // the same as one of the other side: else two changes with a line between
    // them may cost less, and the windows' alignment finds them. (Without
    // rules the probe takes the cheapest change as it always has.)
    bool apart(std::size_t i, std::size_t j) const {
        if (ruled_ == nullptr) {
            return true;
        }
        for (std::size_t x = 0; x < i; ++x) {
            for (std::size_t y = 0; y < j; ++y) {
                if (a_.sameLine(placeA(x), b_, placeB(y))) {
                    return false;
                }
            }
        }
        return true;
    }

    // The window's place of the n-th line the probe compares.
    std::size_t placeA(std::size_t n) const {
        return !skips_ ? n : n < keptA_.size() ? keptA_[n] : a_.size();
    }
    std::size_t placeB(std::size_t n) const {
        return !skips_ ? n : n < keptB_.size() ? keptB_[n] : b_.size();
    }

    // After i lines of a and j of b, kConfirmLines lines are the same, or the
    // same up to the end of both files.
    bool meetsAt(std::size_t i, std::size_t j) const {
        const std::size_t sizeA = skips_ ? keptA_.size() : a_.size();
        const std::size_t sizeB = skips_ ? keptB_.size() : b_.size();
        for (std::size_t k = 0; k < kConfirmLines; ++k) {
            const bool aEnd = i + k >= sizeA;
            const bool bEnd = j + k >= sizeB;
            if (aEnd || bEnd) {
                return aEnd && bEnd && a_.ended() && b_.ended();
            }
            if (!a_.sameLine(placeA(i + k), b_, placeB(j + k))) {
                return false;
            }
        }
        return true;
    }

    // The changes of the alignment before cut, then the reading goes on at it.
    bool takeAlignment(const std::vector<std::pair<std::size_t, std::size_t>>& common, Cut cut) {
        if (cut.source == 0 && cut.target == 0) {
            if (ruled_ != nullptr && !common.empty() && common.front().first == 0 &&
                common.front().second == 0) {
                // The first lines are the same under the rules: the run of
                // them is passed, and the next difference starts after it.
                std::size_t k = 1;
                while (k < common.size() && adjacent(common[k - 1], common[k])) {
                    ++k;
                }
                cut = {common[k - 1].first + 1, common[k - 1].second + 1};
                sLine_ += static_cast<std::int64_t>(cut.source);
                tLine_ += static_cast<std::int64_t>(cut.target);
                s_.seek(a_.offsetAfter(cut.source));
                t_.seek(b_.offsetAfter(cut.target));
                return true;
            }
            // Lines told apart only by a hash that happens to be equal.
            cut = {std::min<std::size_t>(1, a_.size()), std::min<std::size_t>(1, b_.size())};
        }
        std::size_t i = 0;
        std::size_t j = 0;
        for (const auto& [ci, cj] : common) {
            if (ci >= cut.source || cj >= cut.target) {
                break;
            }
            if ((ci > i || cj > j) && !emitWindowChange(i, ci, j, cj)) {
                return false;
            }
            i = ci + 1;
            j = cj + 1;
        }
        if ((cut.source > i || cut.target > j) && !emitWindowChange(i, cut.source, j, cut.target)) {
            return false;
        }
        sLine_ += static_cast<std::int64_t>(cut.source);
        tLine_ += static_cast<std::int64_t>(cut.target);
        s_.seek(a_.offsetAfter(cut.source));
        t_.seek(b_.offsetAfter(cut.target));
        return true;
    }

    // The first kAnchorLines lines from sourceAt and targetAt agree (or agree
    // up to the end of both files).
    bool anchorHolds(std::uint64_t sourceAt, std::uint64_t targetAt) {
        checkS_.seek(sourceAt);
        checkT_.seek(targetAt);
        if (ruled_ != nullptr) {
            // The lines not passed over, compared as the rules compare them.
            for (std::size_t k = 0; k < kAnchorLines; ++k) {
                const bool sEnd = !nextKept(checkS_, text_);
                const bool tEnd = !nextKept(checkT_, otherText_);
                if (sEnd || tEnd) {
                    return sEnd && tEnd && k > 0 && !checkS_.failed() && !checkT_.failed();
                }
                if (!ruled_->same(text_, otherText_)) {
                    return false;
                }
            }
            return !checkS_.failed() && !checkT_.failed();
        }
        for (std::size_t k = 0; k < kAnchorLines; ++k) {
            const bool sEnd = checkS_.atEnd();
            const bool tEnd = checkT_.atEnd();
            if (sEnd || tEnd) {
                return sEnd && tEnd && k > 0;
            }
            if (!same(readLinePair(checkS_, checkT_))) {
                return false;
            }
        }
        return !checkS_.failed() && !checkT_.failed();
    }

    // The next line of reader not passed over, its bytes into text; false at
    // the end.
    bool nextKept(LineReader& reader, std::string& text) const {
        while (!reader.atEnd()) {
            text.clear();
            reader.readLine([&](std::string_view p) { text.append(p); });
            if (!ruled_->passedOver(text)) {
                return true;
            }
        }
        return false;
    }

    // The hash of the next line of reader as the windows hash theirs (by its
    // form under the rules), kPassedKey for a line the rules pass over.
    static constexpr std::uint64_t kPassedKey = 0x5041535345444C4EULL;
    std::uint64_t nextHash(LineReader& reader) {
        if (ruled_ == nullptr) {
            hash_ = {};
            const LineSpan span = reader.readLine([&](std::string_view p) { hash_.add(p); });
            return endMixed(hash_.value(span.length), span.end);
        }
        text_.clear();
        const LineSpan span = reader.readLine([&](std::string_view p) { text_.append(p); });
        if (ruled_->passedOver(text_)) {
            return kPassedKey;
        }
        formOf(ruled_->rules(), text_, form_);
        return endMixed(hashOf(form_), span.end);
    }

    // Hash -> place of the lines of window w, kRepeated for those that occur
    // more than once (lines passed over are none of them).
    static constexpr std::size_t kRepeated = FlatPlaces::kNone - 1;
    static void uniqueLines(const Window& w, FlatPlaces& map) {
        map.reset(w.size());
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w.lines()[i].passed) {
                continue;
            }
            std::size_t& place = map.at(w.hashAt(i));
            place = place == FlatPlaces::kNone ? i : kRepeated;
        }
    }

    // The windows share no line: the lines after them are read on both sides
    // in step, and each is looked up among the other side's window and its
    // latest lines read, until a line of one side starts kAnchorLines lines
    // that the other side has too. The change ends there: a block deleted,
    // inserted or moved gives a change of its own size.
    bool meetBeyond() {
        uniqueLines(a_, uniqueA_);
        uniqueLines(b_, uniqueB_);
        const std::size_t most = std::max<std::size_t>(options_.windowLines, 1);
        stretchA_.clear(most);
        stretchB_.clear(most);
        std::size_t readA = a_.size(); // lines of each side from the change's start
        std::size_t readB = b_.size();
        // The place on side other of a line of hash h, if it holds one.
        const auto placeIn = [&](const FlatPlaces& unique, const Window& w, const Stretch& stretch,
                                 std::uint64_t h) -> std::optional<std::uint64_t> {
            const std::size_t at = unique.get(h);
            if (at != FlatPlaces::kNone && at != kRepeated) {
                return w.lines()[at].span.start;
            }
            if (const auto held = stretch.find(h)) {
                return stretch.startOf(*held);
            }
            return std::nullopt;
        };
        for (;;) {
            const bool sEnd = s_.atEnd();
            const bool tEnd = t_.atEnd();
            if (trouble()) {
                return false;
            }
            if (sEnd && tEnd) {
                return emitMeeting(readA, s_.offset(), readB, t_.offset());
            }
            if (!sEnd) {
                const std::uint64_t start = s_.offset();
                const std::uint64_t h = nextHash(s_);
                const auto other =
                    h == kPassedKey ? std::nullopt : placeIn(uniqueB_, b_, stretchB_, h);
                if (other) {
                    if (anchorHolds(start, *other)) {
                        return emitMeeting(readA, start, lineIndexB(*other, readB), *other);
                    }
                }
                stretchA_.push(h, start);
                ++readA;
            }
            if (!tEnd) {
                const std::uint64_t start = t_.offset();
                const std::uint64_t h = nextHash(t_);
                const auto other =
                    h == kPassedKey ? std::nullopt : placeIn(uniqueA_, a_, stretchA_, h);
                if (other) {
                    if (anchorHolds(*other, start)) {
                        return emitMeeting(lineIndexA(*other, readA), *other, readB, start);
                    }
                }
                stretchB_.push(h, start);
                ++readB;
            }
        }
    }

    // The number of lines of a side from the change's start up to the line
    // that starts at at: in the window, or among the lines read past it.
    std::size_t lineIndexA(std::uint64_t at, std::size_t read) const {
        return lineIndex(a_, stretchA_, at, read);
    }
    std::size_t lineIndexB(std::uint64_t at, std::size_t read) const {
        return lineIndex(b_, stretchB_, at, read);
    }
    static std::size_t lineIndex(const Window& w, const Stretch& stretch, std::uint64_t at,
                                 std::size_t read) {
        const auto& lines = w.lines();
        const auto it = std::lower_bound(
            lines.begin(), lines.end(), at,
            [](const WindowLine& l, std::uint64_t offset) { return l.span.start < offset; });
        if (it != lines.end() && it->span.start == at) {
            return static_cast<std::size_t>(it - lines.begin());
        }
        // Past the window: the stretch holds the latest lines, up to read.
        std::size_t lo = stretch.first();
        std::size_t hi = read - w.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (stretch.startOf(mid) < at) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return w.size() + lo;
    }

    // The change of source lines [0, i) and target lines [0, j) from the
    // change's start; the reading goes on at sourceAt and targetAt.
    bool emitMeeting(std::size_t i, std::uint64_t sourceAt, std::size_t j, std::uint64_t targetAt) {
        const Change c{sLine_,
                       static_cast<std::int64_t>(i),
                       tLine_,
                       static_cast<std::int64_t>(j),
                       a_.offsetAfter(0),
                       sourceAt,
                       b_.offsetAfter(0),
                       targetAt};
        sLine_ += c.sourceCount;
        tLine_ += c.targetCount;
        s_.seek(sourceAt);
        t_.seek(targetAt);
        if (i <= a_.size() && j <= b_.size() && a_.holds(0, i) && b_.holds(0, j)) {
            return emitWindowChangeAt(c, i, j);
        }
        return emit(c, {});
    }

    bool emitWindowChangeAt(const Change& c, std::size_t i, std::size_t j) {
        heldS_.clear();
        heldT_.clear();
        for (std::size_t k = 0; k < i; ++k) {
            heldS_.push_back({a_.text(k), a_.lines()[k].span.end});
        }
        for (std::size_t k = 0; k < j; ++k) {
            heldT_.push_back({b_.text(k), b_.lines()[k].span.end});
        }
        HeldLines held;
        held.held = true;
        held.source = heldS_;
        held.target = heldT_;
        return emit(c, held);
    }

    // Declared before the readers that take their blocks.
    std::optional<ReadAhead> aheadS_;
    std::optional<ReadAhead> aheadT_;
    LineReader s_;
    LineReader t_;
    std::int64_t sLine_;
    std::int64_t tLine_;
    const WholeOptions& options_;
    const ChangeSink& sink_;
    ChangeScan& out_;
    ChangeStart foundFrom_;
    // The rules, when they align lines other than by their bytes.
    const LineRules* ruled_;
    Window a_;
    Window b_;
    LineIds ids_;
    Alignment align_;
    std::vector<std::uint32_t> aIds_;
    std::vector<std::uint32_t> bIds_;
    std::vector<HeldLine> heldS_;
    std::vector<HeldLine> heldT_;
    LineHash hash_;
    FlatPlaces uniqueA_;
    FlatPlaces uniqueB_;
    Stretch stretchA_;
    Stretch stretchB_;
    LineReader checkS_;
    LineReader checkT_;
    // The probe's lines where the rules pass some over: the places of the others.
    bool skips_ = false;
    std::vector<std::size_t> keptA_;
    std::vector<std::size_t> keptB_;
    std::string text_; // a line's bytes, for the rules
    std::string otherText_;
    std::string form_;
};

bool cannotRead(PairVerdict v) {
    return v == PairVerdict::CannotReadSource || v == PairVerdict::CannotReadTarget;
}

// The bytes of two different lines between their common start and their
// common end, read in pieces from the files.
std::pair<ByteRange, ByteRange> changedRanges(const InputFile& fa, const LineSpan& a,
                                              const InputFile& fb, const LineSpan& b) {
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    std::vector<char> pa(kPiece);
    std::vector<char> pb(kPiece);
    const std::uint64_t shorter = std::min(a.length, b.length);
    std::uint64_t prefix = 0;
    while (prefix < shorter) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, shorter - prefix));
        const std::ptrdiff_t ra = fa.readFullAt(a.start + prefix, pa.data(), n);
        const std::ptrdiff_t rb = fb.readFullAt(b.start + prefix, pb.data(), n);
        if (ra != static_cast<std::ptrdiff_t>(n) || rb != static_cast<std::ptrdiff_t>(n)) {
            break;
        }
        const auto at = std::mismatch(pa.begin(), pa.begin() + ra, pb.begin());
        prefix += static_cast<std::uint64_t>(at.first - pa.begin());
        if (at.first != pa.begin() + ra) {
            break;
        }
    }
    std::uint64_t suffix = 0;
    const std::uint64_t room = shorter - prefix;
    while (suffix < room) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, room - suffix));
        const std::ptrdiff_t ra = fa.readFullAt(a.start + a.length - suffix - n, pa.data(), n);
        const std::ptrdiff_t rb = fb.readFullAt(b.start + b.length - suffix - n, pb.data(), n);
        if (ra != static_cast<std::ptrdiff_t>(n) || rb != static_cast<std::ptrdiff_t>(n)) {
            break;
        }
        std::size_t k = 0;
        while (k < n && pa[n - 1 - k] == pb[n - 1 - k]) {
            ++k;
        }
        suffix += k;
        if (k < n) {
            break;
        }
    }
    return {ByteRange{prefix, a.length - suffix}, ByteRange{prefix, b.length - suffix}};
}

// A line as a hunk keeps it: whole when it is kHunkLineBytes long or shorter,
// else cut around at.
ShownLine hunkExcerpt(const InputFile& file, const LineSpan& span, std::int64_t number,
                      std::uint64_t at) {
    if (span.length <= kHunkLineBytes) {
        return excerptOf(file, span, number, 0, 0, span.length);
    }
    return excerptOf(file, span, number, at, kExcerptBefore, kHunkLineBytes - kExcerptBefore);
}

// The spans of up to n lines from offset on.
std::vector<LineSpan> spansFrom(LineReader& reader, std::uint64_t offset, std::int64_t n) {
    std::vector<LineSpan> spans;
    reader.seek(offset);
    for (std::int64_t k = 0; k < n && !reader.atEnd(); ++k) {
        spans.push_back(reader.readLine());
    }
    return spans;
}

// The lines of change, read again from the two open files, with context.
struct LinesReading {
    InputFile& source;
    InputFile& target;
    LineReader s;
    LineReader t;
    std::size_t keptLeft; // lines that may still be kept

    LinesReading(InputFile& a, InputFile& b, std::size_t mostKept, LineEnds ends = LineEnds::Cr)
        : source(a), target(b), s(a, std::size_t{64} * 1024, nullptr),
          t(b, std::size_t{64} * 1024, nullptr), keptLeft(mostKept),
          backwards(ends == LineEnds::Cr) {
        s.setLineEnds(ends);
        t.setLineEnds(ends);
    }
    // Lines before a change are found by looking back for a CR: with LF line
    // ends too, a change shows no lines before it.
    bool backwards;

    bool failed() const { return s.failed() || t.failed(); }

    std::vector<ContextLine> context(std::uint64_t sourceAt, std::uint64_t targetAt, std::int64_t n,
                                     std::int64_t firstNumber) {
        const std::vector<LineSpan> a = spansFrom(s, sourceAt, n);
        const std::vector<LineSpan> b = spansFrom(t, targetAt, n);
        std::vector<ContextLine> lines;
        for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
            lines.push_back(
                {hunkExcerpt(source, a[k], firstNumber + static_cast<std::int64_t>(k), 0),
                 b[k].end});
        }
        return lines;
    }

    Hunk hunk(const Change& c, std::size_t contextLines, const Change* before,
              const Change* after) {
        Hunk h;
        h.sourceBefore = c.sourceBefore;
        h.sourceCount = c.sourceCount;
        h.targetBefore = c.targetBefore;
        h.targetCount = c.targetCount;
        const auto most = static_cast<std::int64_t>(keptLeft);
        const std::vector<LineSpan> a = spansFrom(s, c.sourceStart, std::min(c.sourceCount, most));
        const std::vector<LineSpan> b = spansFrom(
            t, c.targetStart, std::min(c.targetCount, most - static_cast<std::int64_t>(a.size())));
        for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
            std::optional<std::pair<ByteRange, ByteRange>> ranges;
            if (k < a.size() && k < b.size()) {
                ranges = changedRanges(source, a[k], target, b[k]);
            }
            const auto number = static_cast<std::int64_t>(k) + 1;
            if (k < a.size()) {
                h.source.push_back(
                    {hunkExcerpt(source, a[k], c.sourceBefore + number,
                                 ranges ? ranges->first.start : 0),
                     ranges ? std::optional<ByteRange>(ranges->first) : std::nullopt});
            }
            if (k < b.size()) {
                h.target.push_back(
                    {hunkExcerpt(target, b[k], c.targetBefore + number,
                                 ranges ? ranges->second.start : 0),
                     ranges ? std::optional<ByteRange>(ranges->second) : std::nullopt});
            }
        }
        keptLeft -= a.size() + b.size();
        h.linesLeftOut = static_cast<std::int64_t>(a.size()) < c.sourceCount ||
                         static_cast<std::int64_t>(b.size()) < c.targetCount;
        const auto ctx = static_cast<std::int64_t>(contextLines);
        // Before: back from the change's start, not into the change before it.
        const std::int64_t room =
            c.sourceBefore - (before != nullptr ? before->sourceBefore + before->sourceCount : 0);
        const std::int64_t lead = backwards ? std::min(ctx, room) : 0;
        std::uint64_t sAt = c.sourceStart;
        std::uint64_t tAt = c.targetStart;
        std::int64_t back = 0;
        for (; back < lead && sAt > 0 && tAt > 0; ++back) {
            sAt = previousLineStart(source, sAt);
            tAt = previousLineStart(target, tAt);
        }
        h.before = context(sAt, tAt, back, c.sourceBefore - back + 1);
        const std::int64_t end = c.sourceBefore + c.sourceCount;
        const std::int64_t trail =
            after != nullptr ? std::min(ctx, after->sourceBefore - end) : ctx;
        h.after = context(c.sourceEnd, c.targetEnd, trail, end + 1);
        return h;
    }
};

// Opens the pair's files; a side that cannot be opened gives its verdict.
struct OpenedPair {
    InputFile source;
    InputFile target;
    PairVerdict verdict = PairVerdict::Same;
    int error = 0;

    explicit OpenedPair(const ComparedPair& pair)
        : source(Directory(pair.workDir), pair.name), target(Directory(pair.targetDir), pair.name) {
        if (!source.isOpen()) {
            verdict = PairVerdict::CannotReadSource;
            error = source.error();
        } else if (!target.isOpen()) {
            verdict = PairVerdict::CannotReadTarget;
            error = target.error();
        }
    }
    bool open() const { return verdict == PairVerdict::Same; }

    // Why a pair that is not open was not: its verdict, error and reason into
    // out (a scan's or a reading's result).
    template <typename Result> void tellInto(Result& out) const {
        out.verdict = verdict;
        out.error = error;
        out.reason = reasonText(error);
    }
};

} // namespace

WholeOptions wholeOptions(const ComparedPair& pair) {
    WholeOptions options;
    if (pair.rules.any()) {
        options.rules = LineRules::compile(pair.rules);
    }
    return options;
}

ChangeScan scanChanges(InputFile& source, InputFile& target, const ResumePoint& from,
                       const ChangeSink& sink, const WholeOptions& options, RunControl* control) {
    return scanChanges(source, target,
                       ChangeStart{from.sourceOffset, from.targetOffset, from.lines, from.lines},
                       sink, options, control);
}

ChangeScan scanChanges(InputFile& source, InputFile& target, const ChangeStart& from,
                       const ChangeSink& sink, const WholeOptions& options, RunControl* control) {
    ChangeScan out;
    if (control != nullptr) {
        // What a reading to the end reads: the progress's whole.
        const auto rest = [](const InputFile& file, std::uint64_t at) {
            return file.size() > at ? file.size() - at : 0;
        };
        control->pairSized(0, rest(source, from.sourceOffset) + rest(target, from.targetOffset));
    }
    Pass(source, target, from, options, control, sink, out).run();
    return out;
}

ResumePoint wholeStart(const ComparedPair& pair, const InputFile& source, const InputFile& target,
                       std::size_t context) {
    ResumePoint from = pair.start;
    from.sourceOffset = pastLineEnd(source, from.sourceOffset);
    from.targetOffset = pastLineEnd(target, from.targetOffset);
    // Back by the context lines, which are read one by one; much context is
    // read from the start.
    constexpr std::size_t kMostBack = 64;
    // Rules that pass lines over or end lines at LF too put the two sides'
    // lines out of the step the run's resume point assumes.
    const bool inStep = pair.rules.lineEnds == LineEnds::Cr && !pair.rules.ignoreBlankLines &&
                        pair.rules.ignorePatterns.empty();
    if (context > kMostBack || !inStep || !startsLine(source, from.sourceOffset) ||
        !startsLine(target, from.targetOffset)) {
        from = ResumePoint{};
    }
    for (std::size_t back = 0; back < context && from.lines > 0; ++back) {
        from.sourceOffset = previousLineStart(source, from.sourceOffset);
        from.targetOffset = previousLineStart(target, from.targetOffset);
        --from.lines;
    }
    from.sourceAfterCR = from.targetAfterCR = from.lineOpen = false;
    return from;
}

std::string changeSinceRun(const ComparedPair& pair, const ChangeScan& scan,
                           const std::optional<Change>& first) {
    if (cannotRead(scan.verdict) || scan.verdict == PairVerdict::Stopped) {
        return {};
    }
    const PairResult& run = pair.finding.pair;
    if (pair.finding.missing || cannotRead(run.verdict) || run.verdict == PairVerdict::Stopped ||
        pair.rules.any()) {
        return {}; // under the rules, the run's line is not a line pair's place to check
    }
    if (!first) {
        return run.verdict == PairVerdict::Same
                   ? std::string{}
                   : "the files changed since the run: they are the same now";
    }
    // A longer side's finding may lie on the last line pair already (a line
    // end that one side lacks), or just after it.
    const std::int64_t at = first->sourceBefore;
    bool asRun = first->targetBefore == at;
    if (run.verdict == PairVerdict::Different) {
        asRun = asRun && at == run.lineNo - 1;
    } else {
        asRun = asRun && (at == run.lineNo || at == run.lineNo - 1);
    }
    return asRun ? std::string{}
                 : "the files changed since the run: the difference shown is the one they have now";
}

ChangeIndex indexChanges(const ComparedPair& pair, RunControl* control, std::size_t maxChanges) {
    ChangeIndex index;
    OpenedPair files(pair);
    if (!files.open()) {
        files.tellInto(index.scan);
        return index;
    }
    std::optional<Change> first;
    const ResumePoint from = wholeStart(pair, files.source, files.target, 0);
    index.scan = scanChanges(
        files.source, files.target, from,
        [&](const Change& c, const HeldLines&) {
            if (!first) {
                first = c;
            }
            if (index.changes.size() == maxChanges) {
                index.more = true;
                return false;
            }
            index.changes.push_back(c);
            return true;
        },
        wholeOptions(pair), control);
    index.changedSinceRun = changeSinceRun(pair, index.scan, first);
    return index;
}

ChangeLines readChangeLines(const ComparedPair& pair, const Change& change, std::size_t context,
                            const Change* before, const Change* after) {
    ChangeLines out;
    OpenedPair files(pair);
    if (!files.open()) {
        files.tellInto(out);
        return out;
    }
    LinesReading reading(files.source, files.target, kMaxKeptLines, pair.rules.lineEnds);
    out.hunk = reading.hunk(change, context, before, after);
    if (reading.failed()) {
        out.verdict =
            reading.s.failed() ? PairVerdict::CannotReadSource : PairVerdict::CannotReadTarget;
        out.error = (reading.s.failed() ? reading.s : reading.t).error();
        out.reason = reasonText(out.error);
    }
    return out;
}

WholeDifference readWholeDifference(InputFile& source, InputFile& target, const ResumePoint& from,
                                    const WholeOptions& options, RunControl* control,
                                    const HunkSink& sink) {
    WholeDifference out;
    // The places first (at most maxHunks of them, a bounded number), then
    // each change's lines read again with its context.
    std::vector<Change> changes;
    const ChangeScan scan = scanChanges(
        source, target, from,
        [&](const Change& c, const HeldLines&) {
            if (changes.size() == options.maxHunks) {
                out.moreHunks = true;
                return false;
            }
            changes.push_back(c);
            return true;
        },
        options, control);
    out.verdict = scan.verdict;
    out.error = scan.error;
    out.reason = scan.reason;
    out.sourceLines = scan.sourceLines;
    out.targetLines = scan.targetLines;
    out.hunkCount = changes.size();
    if (out.moreHunks) {
        out.verdict = PairVerdict::Different;
    }
    LinesReading reading(source, target, options.maxKeptLines,
                         options.rules ? options.rules->rules().lineEnds : LineEnds::Cr);
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (sink) {
            reading.keptLeft =
                options.maxKeptLines; // a hunk handed on keeps its lines until printed
        }
        Hunk hunk =
            reading.hunk(changes[k], options.contextLines, k > 0 ? &changes[k - 1] : nullptr,
                         k + 1 < changes.size() ? &changes[k + 1] : nullptr);
        if (sink) {
            sink(hunk);
        } else {
            out.hunks.push_back(std::move(hunk));
        }
    }
    return out;
}

WholeDifference readWholeDifference(const ComparedPair& pair, const WholeOptions& options,
                                    RunControl* control, const HunkSink& sink) {
    WholeDifference out;
    OpenedPair files(pair);
    if (!files.open()) {
        files.tellInto(out);
        return out;
    }
    const ResumePoint from = wholeStart(pair, files.source, files.target, options.contextLines);
    WholeOptions ruled = options;
    if (!ruled.rules) {
        ruled.rules = wholeOptions(pair).rules;
    }
    return readWholeDifference(files.source, files.target, from, ruled, control, sink);
}

WholeDifference readChangesPage(const ComparedPair& pair, const ChangeIndex& index,
                                std::size_t first, std::size_t count, std::size_t context) {
    WholeDifference out;
    out.hunkCount = index.changes.size();
    out.moreHunks = index.more;
    out.sourceLines = index.scan.sourceLines;
    out.targetLines = index.scan.targetLines;
    out.verdict = index.changes.empty() ? index.scan.verdict : PairVerdict::Different;
    OpenedPair files(pair);
    if (!files.open()) {
        files.tellInto(out);
        return out;
    }
    const std::size_t end = std::min(index.changes.size(), first + count);
    out.moreHunks = out.moreHunks || end < index.changes.size();
    LinesReading reading(files.source, files.target, kMaxKeptLines, pair.rules.lineEnds);
    for (std::size_t k = first; k < end; ++k) {
        out.hunks.push_back(
            reading.hunk(index.changes[k], context, k > 0 ? &index.changes[k - 1] : nullptr,
                         k + 1 < index.changes.size() ? &index.changes[k + 1] : nullptr));
    }
    if (reading.failed()) {
        out.verdict =
            reading.s.failed() ? PairVerdict::CannotReadSource : PairVerdict::CannotReadTarget;
        out.error = (reading.s.failed() ? reading.s : reading.t).error();
        out.reason = reasonText(out.error);
    }
    return out;
}

std::string differenceCountInWords(const WholeDifference& whole) {
    if (whole.moreHunks) {
        return "more than " + groupedNumber(whole.hunkCount) + " differences";
    }
    if (whole.hunkCount == 0) {
        return "no differences";
    }
    return groupedNumber(whole.hunkCount) + (whole.hunkCount == 1 ? " difference" : " differences");
}

} // namespace twinlook
