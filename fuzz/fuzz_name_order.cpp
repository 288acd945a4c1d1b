// The name order: a strict weak order (indeed total: equal only for the same
// bytes) on any names, antisymmetric in its sign, transitive; and a listing
// capped by name keeps exactly the first names by that order, whatever order
// the names come in.
#include "core/files/file_services.h"
#include "core/files/name_order.h"
#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace twinlook;
    FuzzedDataProvider in(data, size);
    // The cap runs from 0 to 12 while up to 24 names are read, so inputs can reach a cap that
    // keeps nothing, one that cuts the list and one larger than it.
    const std::size_t limit = in.ConsumeIntegralInRange<std::size_t>(0, 12);
    std::vector<std::string> names;
    // Each pass uses at least one byte, so the loop ends. Stopping at 24 names also bounds the
    // triple loop below to 24 * 24 * 24 = 13824 rounds.
    while (in.remaining_bytes() > 0 && names.size() < 24) {
        names.push_back(in.ConsumeRandomLengthString(24));
    }
    const auto show = [](const std::string& s) {
        std::string out = "\"";
        for (const char c : s) {
            const auto b = static_cast<unsigned char>(c);
            // Escapes quotes, backslashes and everything outside printable ASCII, so a failing
            // name can be read exactly: a line feed shows as \x0a.
            if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            } else {
                out += c;
            }
        }
        return out + '"';
    };
    for (const std::string& a : names) {
        FUZZ_CHECK(compareNames(a, a) == 0 && !nameLess(a, a), "irreflexive: " + show(a));
        for (const std::string& b : names) {
            const int ab = compareNames(a, b);
            const int ba = compareNames(b, a);
            // Compares signs alone, as the two results may differ in size: 5 and -1 reduce to 1
            // and -1 and pass.
            FUZZ_CHECK((ab > 0) - (ab < 0) == -((ba > 0) - (ba < 0)),
                       "antisymmetric: " + show(a) + ", " + show(b));
            FUZZ_CHECK((ab == 0) == (a == b),
                       "equal only for the same bytes: " + show(a) + ", " + show(b));
            for (const std::string& c : names) {
                if (nameLess(a, b) && nameLess(b, c)) {
                    FUZZ_CHECK(nameLess(a, c),
                               "transitive: " + show(a) + " < " + show(b) + " < " + show(c));
                }
            }
        }
    }
    std::vector<std::string> sorted = names;
    sortNames(sorted);
    FUZZ_CHECK(std::is_sorted(sorted.begin(), sorted.end(), nameLess), "sorted");
    Listing byName;
    byName.order = ListOrder::ByName;
    for (const std::string& name : names) {
        byName.add(name, limit);
    }
    const std::size_t kept = std::min(limit, names.size());
    // Sorts what was kept before comparing, so the check is on which names stay, not on the order
    // the listing holds them in.
    sortNames(byName.names);
    FUZZ_CHECK(byName.names ==
                   std::vector<std::string>(sorted.begin(),
                                            sorted.begin() + static_cast<std::ptrdiff_t>(kept)),
               "the cap keeps the first names by name");
    // With 20 names and a cap of 12, kept is 12 and leftOut must be 8.
    FUZZ_CHECK(byName.leftOut == names.size() - kept, "the cap counts the others");
    return 0;
}
