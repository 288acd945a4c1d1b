#include "core/report/progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace twinlook {
namespace {

struct SizeCase {
    std::uint64_t bytes;
    const char* posix;   // binary units with the IEC names
    const char* windows; // the same numbers, named as Explorer names them
};

// Each unit's edges: the last count shown in the smaller unit, the first in
// the next, one decimal below 100 of a unit.
TEST(ByteCount, BinaryUnitsAsThePlatformNamesThem) {
    const SizeCase cases[] = {
        {0, "0 B", "0 bytes"},
        {1, "1 B", "1 byte"},
        {1023, "1023 B", "1023 bytes"},
        {1024, "1.0 KiB", "1.0 KB"},
        {1536, "1.5 KiB", "1.5 KB"},
        {100ull << 10, "100 KiB", "100 KB"},
        {(1ull << 20) - 1, "1024 KiB", "1024 KB"},
        {37ull << 20, "37.0 MiB", "37.0 MB"},
        {3ull << 30, "3.0 GiB", "3.0 GB"},
        {(5ull << 40) / 2, "2.5 TiB", "2.5 TB"},
        {2048ull << 50, "2048 PiB", "2048 PB"},
    };
    for (const SizeCase& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(byteCount(c.bytes), c.windows) << c.bytes;
#else
        EXPECT_EQ(byteCount(c.bytes), c.posix) << c.bytes;
#endif
    }
}

} // namespace
} // namespace twinlook
