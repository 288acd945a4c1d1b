# What every target of the tree shares beyond warnings: the application id and
# version as a generated header, Debian's hardening flags, and the icon
# rendering. Included before the targets are created.

# The application id, chosen once: the desktop file, the icons and the
# metainfo are named by it, and the window tells the desktop it is this one.
set(TWINLOOK_APP_ID "org.twinlook.Twinlook")
# Year and holder, as the licence at the root states them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TWINLOOK_COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" TWINLOOK_COPYRIGHT "${TWINLOOK_COPYRIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/twinlook_info.h.in
               ${PROJECT_BINARY_DIR}/generated/twinlook_info.h @ONLY)
add_library(twinlook_info INTERFACE)
target_include_directories(twinlook_info INTERFACE ${PROJECT_BINARY_DIR}/generated)

# The hardening Debian builds its packages with, on optimised Linux builds.
# The sanitizer build goes without: its interceptors and _FORTIFY_SOURCE's
# checked functions get in each other's way.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT TWINLOOK_SANITIZE)
    set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    add_compile_options(
        "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
    add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Icons.cmake)
