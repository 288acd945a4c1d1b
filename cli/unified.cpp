#include "cli/unified.h"

#include "core/difference/whole_difference.h"

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace twinlook {

namespace {

constexpr const char* kIndent = "    ";

// A range as GNU diff writes it: "start,count", the count left out when it is
// 1, and an empty range named by the line before it.
std::string range(std::int64_t before, std::int64_t count) {
    if (count == 1) {
        return std::to_string(before + 1);
    }
    return std::to_string(count == 0 ? before : before + 1) + "," + std::to_string(count);
}

void printLine(std::ostream& out, char mark, const ShownLine& line) {
    out << kIndent << mark << (line.cutBefore() ? "..." : "") << visibleText(line)
        << (line.cutAfter() ? "..." : "") << '\n';
}

void printChange(std::ostream& out, const Hunk& h) {
    for (const HunkLine& l : h.source) {
        printLine(out, '-', l.line);
    }
    for (const HunkLine& l : h.target) {
        printLine(out, '+', l.line);
    }
    if (h.linesLeftOut) {
        const auto shown = static_cast<std::int64_t>(h.source.size() + h.target.size());
        out << kIndent << "  (" << h.sourceCount + h.targetCount - shown
            << " more lines of this change not shown)\n";
    }
}

// Changes whose context lines meet, printed as one hunk.
class Group {
public:
    explicit Group(std::size_t context) : context_(context) {}

    void add(const Hunk& h) { hunks_.push_back(h); }
    // h shares a hunk with the changes before it: their context lines meet.
    bool joins(const Hunk& h) const {
        if (hunks_.empty()) {
            return true;
        }
        const Hunk& last = hunks_.back();
        return h.sourceBefore - (last.sourceBefore + last.sourceCount) <=
               2 * static_cast<std::int64_t>(context_);
    }

    void print(std::ostream& out) {
        if (hunks_.empty()) {
            return;
        }
        const Hunk& first = hunks_.front();
        const Hunk& last = hunks_.back();
        const auto lead = static_cast<std::int64_t>(first.before.size());
        const auto trail = static_cast<std::int64_t>(last.after.size());
        const std::int64_t s0 = first.sourceBefore - lead;
        const std::int64_t t0 = first.targetBefore - lead;
        out << kIndent << "@@ -" << range(s0, last.sourceBefore + last.sourceCount + trail - s0)
            << " +" << range(t0, last.targetBefore + last.targetCount + trail - t0) << " @@\n";
        for (const ContextLine& c : first.before) {
            printLine(out, ' ', c.line);
        }
        for (std::size_t i = 0; i < hunks_.size(); ++i) {
            const Hunk& h = hunks_[i];
            printChange(out, h);
            if (i + 1 == hunks_.size()) {
                for (const ContextLine& c : h.after) {
                    printLine(out, ' ', c.line);
                }
                break;
            }
            // The equal lines up to the next change: this one's context after
            // it, then the rest of the next one's context before it.
            const Hunk& next = hunks_[i + 1];
            const std::size_t gap =
                static_cast<std::size_t>(next.sourceBefore - (h.sourceBefore + h.sourceCount));
            for (const ContextLine& c : h.after) {
                printLine(out, ' ', c.line);
            }
            const std::size_t rest = gap - h.after.size();
            for (std::size_t k = next.before.size() - rest; k < next.before.size(); ++k) {
                printLine(out, ' ', next.before[k].line);
            }
        }
        hunks_.clear();
    }

private:
    std::size_t context_;
    std::vector<Hunk> hunks_;
};

} // namespace

std::optional<std::size_t> parseContextLines(std::string_view text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(std::string(text)));
}

void printUnified(std::ostream& out, const ComparedPair& pair, std::size_t context) {
    WholeOptions options;
    options.contextLines = context;
    options.maxHunks = std::numeric_limits<std::size_t>::max(); // printed as they come
    Group group(context);
    const WholeDifference whole = readWholeDifference(pair, options, nullptr, [&](const Hunk& h) {
        if (!group.joins(h)) {
            group.print(out);
        }
        group.add(h);
    });
    group.print(out);
    if (whole.unmet) {
        out << kIndent << "  (some changes are longer than the look-ahead of "
            << groupedNumber(options.windowLines)
            << " lines: their hunks end where it ends, not where the files agree again)\n";
    }
}

} // namespace twinlook
