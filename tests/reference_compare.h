// The pair comparison written straight from the line rules, one line at a time
// through a plain character reader. Slow and obviously right: the yardstick
// that the block comparator is tested against.
#pragma once

#include "core/scan/compare_pair.h"

#include <fstream>
#include <string>

namespace twinlook {

// Sequential text input: a line ends at CR, an LF directly after it belongs
// to that line end, a lone LF stays in the line.
class TextInput {
public:
    explicit TextInput(const std::string& path);
    bool isOpen() const { return in_.is_open(); }
    bool atEnd();
    std::string readLine();

private:
    std::ifstream in_;
};

PairResult comparePairByLines(const std::string& sourcePath, const std::string& targetPath);

} // namespace twinlook
