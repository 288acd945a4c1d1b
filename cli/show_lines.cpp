#include "cli/show_lines.h"

#include "cli/unified.h"
#include "core/difference/character_columns.h"
#include "core/difference/difference.h"

#include <ostream>
#include <string_view>

namespace twinlook {

namespace {

constexpr const char* kIndent = "    ";

// A shown line: its visible bytes, "..." where it is cut.
void printLine(std::ostream& out, char side, const ShownLine& line) {
    out << kIndent << side << ' ' << (line.cutBefore() ? "..." : "") << visibleText(line)
        << (line.cutAfter() ? "..." : "") << '\n';
}

void printLines(std::ostream& out, const ComparedPair& pair, const Difference& d) {
    if (d.changed()) {
        out << kIndent << "! " << changeInWords(d) << " Now: " << findingInWords(d) << '\n';
        return;
    }
    if (d.extra) {
        // Where the sides part first, so that the extra line reads as what it
        // is: one side's line end that the other side's line lacks.
        if (d.source && d.target) {
            printLine(out, '<', *d.source);
            printLine(out, '>', *d.target);
        }
        printLine(out, d.found.verdict == PairVerdict::LongTarget ? '>' : '<', *d.extra);
        return;
    }
    if (d.found.verdict != PairVerdict::Different || !d.source || !d.target || !d.column()) {
        return; // a file that could not be read: standard error says so
    }
    printLine(out, '<', *d.source);
    printLine(out, '>', *d.target);
    out << kIndent << "^ column " << *d.column();
    // The byte's column stays; where a character before it takes more than
    // one byte, the column an editor shows is said beside it.
    if (const auto character = characterColumn(pair, d); character && *character != *d.column()) {
        out << ", character " << *character;
    }
    if (d.source->cutBefore() || d.source->cutAfter() || d.target->cutBefore() ||
        d.target->cutAfter()) {
        out << " (lines of " << d.source->length << " and " << d.target->length
            << " bytes, cut around it)";
    }
    out << '\n';
    // Characters that look alike (an accented letter against a letter and a
    // combining accent) are told apart by their code points.
    if (const auto points = differingCodePoints(*d.source, *d.target, *d.offset)) {
        out << kIndent << "  " << points->source << " against " << points->target << '\n';
    }
}

} // namespace

void printDifferentWithLines(std::ostream& out, const CompareState& state,
                             const std::string& diffText, bool showLines,
                             std::optional<std::size_t> unified,
                             std::vector<UnifiedNote>* troubles) {
    std::size_t entry = 0;
    for (std::size_t begin = 0; begin < diffText.size(); ++entry) {
        std::size_t end = diffText.find(kLineEnd, begin);
        if (end == std::string::npos) {
            end = diffText.size();
        }
        out << std::string_view(diffText).substr(begin, end - begin) << '\n';
        begin = end + std::string_view(kLineEnd).size();
        if (const std::optional<ComparedPair> pair = differentEntry(state, entry)) {
            if (showLines) {
                printLines(out, *pair, findDifference(*pair));
            }
            if (unified) {
                const std::optional<UnifiedNote> note = printUnified(out, *pair, *unified);
                if (note && troubles != nullptr) {
                    troubles->push_back(*note);
                }
            }
        }
    }
}

} // namespace twinlook
