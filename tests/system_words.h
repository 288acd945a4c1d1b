// The system's words for the failures tests provoke, as a user reads them:
// glibc's on POSIX, Windows' own messages on Windows. On Windows also
// HeldFile: a file held open with no sharing, as a spreadsheet program holds
// the files it has open; until it goes, every other open of the file fails.
#pragma once

#include <string>

#ifndef _WIN32

namespace twinlook::testing {

inline std::string noSuchFileWords() {
    return "No such file or directory";
}
inline std::string notADirectoryWords() {
    return "Not a directory";
}
inline std::string isADirectoryWords() {
    return "Is a directory";
}
inline std::string permissionDeniedWords() {
    return "Permission denied";
}

} // namespace twinlook::testing

#else

#include "core/files/byte_path.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

namespace twinlook::testing {

class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : handle_(::CreateFileW(pathFromBytes(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << "cannot hold " << path;
    }
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    HANDLE handle_;
};

// The system's message for code in the user's language, its final period and
// line break taken off.
inline std::string windowsWords(DWORD code) {
    wchar_t text[1024];
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, text, 1024, nullptr);
    std::wstring words(text, n);
    while (!words.empty() && std::wstring(L"\r\n .").find(words.back()) != std::wstring::npos) {
        words.pop_back();
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()), utf8.data(),
                          size, nullptr, nullptr);
    return utf8;
}

// What a user reads for a file that another program holds open.
inline std::string sharingViolationWords() {
    return windowsWords(ERROR_SHARING_VIOLATION);
}
inline std::string noSuchFileWords() {
    return windowsWords(ERROR_FILE_NOT_FOUND);
}
inline std::string notADirectoryWords() {
    return windowsWords(ERROR_DIRECTORY);
}
// Where the system has no words for it (Wine), the C library's.
inline std::string isADirectoryWords() {
    const std::string words = windowsWords(336) /* ERROR_DIRECTORY_NOT_SUPPORTED */;
    return words.empty() ? "Is a directory" : words;
}
inline std::string permissionDeniedWords() {
    return windowsWords(ERROR_ACCESS_DENIED);
}

} // namespace twinlook::testing

#endif
