// Progress of a run in words, for whoever shows it: byte counts and rates in
// binary units (named as the platform names them), one decimal once the
// number has fewer than three digits.
#pragma once

#include <cstdint>
#include <string>

namespace twinlook {

// "0 B", "512 B", "1.5 KiB", "37 MiB", "1.2 GiB"; on Windows, as Explorer
// names them, "0 bytes", "512 bytes", "1.5 KB", "37 MB", "1.2 GB".
std::string byteCount(std::uint64_t bytes);

} // namespace twinlook
