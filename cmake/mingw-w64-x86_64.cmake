# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# compilers, so std::thread works), linked statically into one .exe that runs
# on a bare Windows. Tests run under Wine when it is installed:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TWINLOOK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TWINLOOK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TWINLOOK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TWINLOOK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TWINLOOK_MINGW_TRIPLE})
# Qt for Windows lives outside the sysroot (tools/windows.sh builds it):
# searches may look in its prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TWINLOOK_QT_PREFIX)
if(TWINLOOK_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TWINLOOK_QT_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${TWINLOOK_QT_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libstdc++, libgcc or winpthread DLLs beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine runs the test executables; cmake/wine.cmake gives it a prefix of the
# build's own.
if(EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
