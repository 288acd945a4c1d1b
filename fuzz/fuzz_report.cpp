// The report's views on any names and findings: the text has one line an
// entry, with nothing in it that ends or reorders a line; CSV and JSON, read
// back by parsers written here from RFC 4180 and RFC 8259, give every name
// spelt alike (the CSV's guard apostrophe taken off), JSON is UTF-8 through,
// and no CSV field would start a spreadsheet formula.
#include "core/compare_state.h"
#include "core/files/path_rules.h"
#include "core/files/shown_name.h"
#include "core/report/report.h"
#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace twinlook;

// The records of an RFC 4180 text; nullopt when it is not one.
std::optional<std::vector<std::vector<std::string>>> parseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::size_t i = 0;
    // Each pass reads one record and the inner loop one field at a time. An empty text gives no
    // records, which is not a failure.
    while (i < text.size()) {
        std::vector<std::string> record;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    // The text ended inside the quotes, so the field was never closed.
                    if (i >= text.size()) {
                        return std::nullopt;
                    }
                    if (text[i] == '"') {
                        // A doubled quote stands for one quote and the field goes on; a single one
                        // closes it. The field "a""b" gives a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                // A bare field ends at a comma or a carriage return. A quote or a lone line feed
                // in it is refused, since either would have needed quoting.
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n') {
                        return std::nullopt;
                    }
                    field += text[i++];
                }
            }
            record.push_back(field);
            // After a comma another field must follow, even an empty one: a, before the line end
            // gives two fields, the second empty.
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            // Refuses stray bytes after a closing quote, as in "a"b, and a last record without its
            // CRLF. i never passes text.size(), so substr cannot throw here.
            if (text.substr(i, 2) != "\r\n") {
                return std::nullopt;
            }
            i += 2;
            break;
        }
        records.push_back(record);
    }
    return records;
}

// A JSON reader for what the report writes: values of objects, arrays,
// strings, numbers and null; every string's decoded bytes in order.
class Json {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit Json(std::string_view text) : text_(text) {}

    // Takes exactly one value; anything but white space after it fails the document.
    bool document() {
        if (!value()) {
            return false;
        }
        space();
        return at_ == text_.size();
    }
    // Keys and string values alike, in the order they are read, so a caller can find one by its
    // position.
    std::vector<std::string> strings;

private:
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    // Skips white space, then consumes c only if it is next. On a mismatch c's place is left
    // unread, so the caller can try another character.
    bool take(char c) {
        space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Picks the kind of value by its first character and calls itself for nested ones. On failure
    // at_ stays wherever reading stopped, so the whole parse has to be given up.
    bool value() {
        space();
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            if (take('}')) {
                return true;
            }
            // A comma obliges another member, so a trailing one fails: after it string() finds the
            // closing brace instead of a quote.
            do {
                space();
                // string() does not skip white space itself, hence the space() before it.
                if (!string() || !take(':') || !value()) {
                    return false;
                }
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++at_;
            if (take(']')) {
                return true;
            }
            do {
                if (!value()) {
                    return false;
                }
            } while (take(','));
            return take(']');
        }
        if (c == '"') {
            return string();
        }
        if (text_.substr(at_, 4) == "null") {
            at_ += 4;
            return true;
        }
        // Numbers are runs of digits, with no sign, fraction or exponent. Any other start, such as
        // -1 or true, consumes nothing here and so fails.
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            ++at_;
        }
        return at_ > start;
    }
    // Expects at_ on the opening quote. Decodes into a local string that joins strings only once
    // the closing quote is found, so a broken string leaves no entry.
    bool string() {
        if (at_ >= text_.size() || text_[at_] != '"') {
            return false;
        }
        ++at_;
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                char32_t cp = 0;
                // The view runs to the end of the text and n says how many bytes the character
                // takes; all of them are copied as they are.
                const std::size_t n = utf8Sequence(text_.substr(at_), cp);
                if (n == 0) {
                    return false; // JSON is UTF-8
                }
                s.append(text_.substr(at_, n));
                at_ += n;
                continue;
            }
            if (c != '\\') {
                s += static_cast<char>(c);
                ++at_;
                continue;
            }
            if (at_ + 1 >= text_.size()) {
                return false;
            }
            const char e = text_[at_ + 1];
            // Steps over the backslash and the letter together, so for u the next byte is the
            // first hex digit.
            at_ += 2;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                s += e;
                break;
            case 'n':
                s += '\n';
                break;
            case 'r':
                s += '\r';
                break;
            case 't':
                s += '\t';
                break;
            case 'b':
                s += '\b';
                break;
            case 'f':
                s += '\f';
                break;
            case 'u': {
                // All four digits must be there before the loop reads them unchecked.
                if (at_ + 4 > text_.size()) {
                    return false;
                }
                unsigned v = 0;
                for (int k = 0; k < 4; ++k) {
                    const char h = text_[at_++];
                    // Each digit shifts the earlier ones up four bits: 001f goes 0, 0, 1, then
                    // 0x1F.
                    v <<= 4;
                    if (h >= '0' && h <= '9') {
                        v |= static_cast<unsigned>(h - '0');
                    } else if (h >= 'a' && h <= 'f') {
                        v |= static_cast<unsigned>(h - 'a' + 10);
                    } else if (h >= 'A' && h <= 'F') {
                        v |= static_cast<unsigned>(h - 'A' + 10);
                    } else {
                        return false;
                    }
                }
                if (v >= 0x80) {
                    return false; // the report escapes controls alone this way
                }
                // Below 0x80 the value is its own single UTF-8 byte, so no encoding step is
                // needed.
                s += static_cast<char>(v);
                break;
            }
            default:
                return false;
            }
        }
        // The loop ends at a closing quote or at the end of the text; only the quote completes the
        // string.
        if (at_ >= text_.size()) {
            return false;
        }
        ++at_;
        strings.push_back(s);
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Whether text holds a byte below 0x20 or a character that ends or reorders
// a line.
bool breaks(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        char32_t cp = 0;
        // Only bytes from 0x80 up are decoded. One that starts no valid sequence gives n = 0 and
        // is passed over alone; after a sequence of 3, i moves by 2 here and by 1 in the loop.
        if (const std::size_t n = c >= 0x80 ? utf8Sequence(text.substr(i), cp) : 0; n > 0) {
            if (breaksTheLine(cp)) {
                return true;
            }
            i += n - 1;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool onlyInTarget = in.ConsumeBool();
    const bool window = in.ConsumeBool();
    std::vector<std::string> names;
    std::vector<Finding> findings;
    std::vector<std::string> others;
    // At most 16 entries in all, which keeps the pairwise name check at the end small.
    while (in.remaining_bytes() > 0 && names.size() + others.size() < 16) {
        const int kind = in.ConsumeIntegralInRange<int>(0, 7);
        std::string name = in.ConsumeRandomLengthString(40);
        // Kind 7 is a name found only in the target, if such names are wanted. Otherwise it falls
        // through and becomes an ordinary finding.
        if (kind == 7 && onlyInTarget) {
            others.push_back(std::move(name));
            continue;
        }
        Finding f;
        f.missing = kind == 6;
        // Kinds 0 to 5 are cast to the verdict of that value; 6 and 7 are held at 5 so the cast
        // stays in that range.
        f.pair.verdict = static_cast<PairVerdict>(std::min(kind, 5));
        f.pair.lineNo = in.ConsumeIntegralInRange<std::int64_t>(0, 1000000);
        // Names and findings grow together, so the same index means the same file in both.
        names.push_back(std::move(name));
        findings.push_back(f);
    }
    Report report = buildReport("/w/", "/t/", names, findings,
                                onlyInTarget ? std::optional(others) : std::nullopt);
    report.nonUtf8 = window ? NonUtf8::Escape : NonUtf8::Keep;

    // The text: the three (or four) headings, the directories, one line an
    // entry or the banner's four.
    const std::string text = reportText(report).whole();
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        FUZZ_CHECK(end != std::string::npos, "the text's last line has no end");
        // The piece checked leaves out its own line feed, which breaks() would otherwise report.
        FUZZ_CHECK(!breaks(std::string_view(text).substr(start, end - start)),
                   "a text line holds a break: " + text.substr(start, end - start));
        ++lines;
        start = end + 1;
    }
    std::size_t sameCount = 0;
    for (const ReportEntry& e : report.entries) {
        sameCount += e.kind == ReportKind::Same;
    }
    // Holds for no names too, since 0 equals 0, so an empty selection is expected to show the
    // banner.
    const bool banner = sameCount == names.size();
    // The banner's four lines stand in place of the Same entries. Three names, all the same, give
    // 5 + 3 + (4 - 3) = 9 lines. With ten, 4 - 10 wraps around as unsigned, but adding it to 5 +
    // 10 wraps back to 9.
    const std::size_t expected =
        2 + 3 + (onlyInTarget ? 1 : 0) + report.entries.size() + (banner ? 4 - sameCount : 0);
    FUZZ_CHECK(lines == expected,
               "the text has " + std::to_string(lines) + " lines, not " + std::to_string(expected));

    // CSV and JSON.
    const std::string csv = reportCsv(report);
    FUZZ_CHECK(csv.rfind(kCsvByteOrderMark, 0) == 0, "no byte-order mark where one belongs");
    // The mark is cut off first, or it would be read as part of the first field.
    const auto records = parseCsv(std::string_view(csv).substr(kCsvByteOrderMark.size()));
    FUZZ_CHECK(records.has_value(), "the CSV is not RFC 4180");
    // The extra record is the heading row, which the loop below skips with i + 1.
    FUZZ_CHECK(records->size() == report.entries.size() + 1, "a CSV record an entry");
    const std::string jsonText = reportJson(report);
    Json json(jsonText);
    FUZZ_CHECK(json.document(), "the JSON does not parse");
    // "workingDirectory", its value, "targetDirectory", its value, "entries",
    // then per entry: "name", NAME, "report", KIND, "line", "note", NOTE.
    FUZZ_CHECK(json.strings.size() == 5 + 7 * report.entries.size(), "the JSON's strings");
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        const std::vector<std::string>& record = (*records)[i + 1];
        FUZZ_CHECK(record.size() == 4, "four CSV fields a record");
        for (const std::string& field : record) {
            FUZZ_CHECK(field.empty() ||
                           std::string_view("=+-@\t\r").find(field[0]) == std::string_view::npos,
                       "a CSV field starts a formula: " + field);
        }
        std::string fromCsv = record[0];
        // Takes off one apostrophe only. A name that begins with one itself must therefore be
        // guarded as well, or it would lose its own and no longer match the JSON.
        if (!fromCsv.empty() && fromCsv[0] == '\'') {
            fromCsv.erase(0, 1);
        }
        // Entry 2 starts at 5 + 14 = 19 with the key "name", so its name is string 20.
        const std::string& fromJson = json.strings[5 + 7 * i + 1];
        FUZZ_CHECK(fromCsv == fromJson,
                   "CSV and JSON spell a name differently: " + fromCsv + " / " + fromJson);
        // Always the Escape spelling, whatever report.nonUtf8 was set to for the text.
        FUZZ_CHECK(fromJson == escapeName(report.entries[i].name, NonUtf8::Escape),
                   "the JSON name is not the window's spelling");
        FUZZ_CHECK(!breaks(fromJson), "a name holds a break: " + fromJson);
        // Looks only at earlier entries, so each pair is compared once. Equal names are passed
        // over, as the input may repeat one.
        for (std::size_t j = 0; j < i; ++j) {
            if (kSeparator != '\\' && report.entries[j].name != report.entries[i].name) {
                FUZZ_CHECK(json.strings[5 + 7 * j + 1] != fromJson,
                           "two names spelt alike: " + fromJson);
            }
        }
    }
    return 0;
}
