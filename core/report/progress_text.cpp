/*
 * Divides by 1024 until the value falls below it or the units run out, then prints one decimal for
 * scaled values under 100.
 */
#include "core/report/progress_text.h"

#include <cstdio>

namespace twinlook {

std::string byteCount(std::uint64_t bytes) {
#ifdef _WIN32
    // As Explorer writes sizes: 1024-based, named KB, MB, GB.
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    if (bytes == 1) {
        return "1 byte";
    }
#else
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
#endif
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // The unit is chosen before rounding, so 1048575 bytes stay in the second unit and print as
    // 1024.
    if (unit == 0 || value >= 100) {
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    }
    return text;
}

} // namespace twinlook
