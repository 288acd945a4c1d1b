#include "reference_compare.h"

#include "core/files/file_services.h"

namespace twinlook {

TextInput::TextInput(const std::string& path) {
    in_.open(path, std::ios::binary);
}

bool TextInput::atEnd() {
    return in_.peek() == std::ifstream::traits_type::eof();
}

std::string TextInput::readLine() {
    std::string line;
    for (int c = in_.get(); c != std::ifstream::traits_type::eof(); c = in_.get()) {
        if (c == '\r') {
            if (in_.peek() == '\n') {
                in_.get();
            }
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return line;
}

PairResult comparePairByLines(const std::string& sourcePath, const std::string& targetPath) {
    // The same refusal of files that are not regular, and the same order.
    if (const std::optional<PairResult> unopened =
            unopenedPair(InputFile(sourcePath), InputFile(targetPath))) {
        return *unopened;
    }
    TextInput source(sourcePath);
    TextInput target(targetPath);
    std::int64_t lineNo = 0;
    for (;;) {
        if (source.atEnd()) {
            return {PairVerdict::Same, lineNo};
        }
        ++lineNo;
        const std::string a = source.readLine();
        if (target.atEnd()) {
            // Only a target without any line gets here: every later end of
            // the target is caught by the tests below first.
            return {PairVerdict::LongSource, lineNo - 1};
        }
        const std::string b = target.readLine();
        const bool sourceEnded = source.atEnd();
        const bool targetEnded = target.atEnd();
        if (sourceEnded && !targetEnded) {
            return {PairVerdict::LongTarget, lineNo};
        }
        if (targetEnded && !sourceEnded) {
            return {PairVerdict::LongSource, lineNo};
        }
        if (a != b) {
            return {PairVerdict::Different, lineNo};
        }
    }
}

} // namespace twinlook
