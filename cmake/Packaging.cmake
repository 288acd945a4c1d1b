# The Debian package, built by `cpack -G DEB` in a release tree
# (tools/package.sh). Its Depends are what dpkg-shlibdeps finds in the
# binaries, plus what the window needs that no linker sees.

set(TWINLOOK_MAINTAINER "The Twinlook developers <twinlook@example.org>" CACHE STRING
    "Maintainer of the Debian package, name and e-mail address")

set(CPACK_PACKAGE_NAME twinlook)
# Between releases, as cmake/Version.cmake names the commit (1.5+git23.gabc1234).
set(CPACK_PACKAGE_VERSION ${TWINLOOK_DEBIAN_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${TWINLOOK_DEBIAN_VERSION})
set(CPACK_PACKAGE_VENDOR "The Twinlook developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "check that text files have identical copies in another directory")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Twinlook compares every selected text file of a working directory with its
namesake in a target directory, by default the working directory's temp
subdirectory. Each pair is compared line by line and stops at the first
finding; the files land in one of three reports: the files that differ, with
the first differing line or the note which side is longer, the files that are
the same, with their line count, and the files without a copy.

A line ends at CR, with or without an LF after it, so files with CR LF and
with CR line ends compare as the same. Twinlook only reads files.

This package holds the window, twinlook, and twinlook-cli, the same
comparison for scripts, with exit statuses in the manner of cmp.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TWINLOOK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# The Debian package that holds file, or fallback when dpkg knows no owner.
function(twinlook_debian_owner out file fallback)
    set(owner ${fallback})
    if(file AND EXISTS "${file}")
        execute_process(COMMAND dpkg-query --search ${file}
                        OUTPUT_VARIABLE found RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0 AND found MATCHES "^([a-z0-9][a-z0-9.+-]+)")
            set(owner ${CMAKE_MATCH_1})
        endif()
    endif()
    set(${out} ${owner} PARENT_SCOPE)
endfunction()

if(TARGET twinlook)
    # The fonts the windows ask for, by name, through fontconfig.
    set(depends fonts-liberation fonts-ipafont-gothic)
    # Qt loads its platform plugin by name at run time: without the X11 one
    # the window does not start on a desktop. Where the plugin ships with
    # Qt's Gui library (Debian 12), dpkg-shlibdeps has that package already.
    get_target_property(gui Qt6::Gui LOCATION)
    twinlook_debian_owner(gui_package "${gui}" "")
    twinlook_debian_owner(xcb_package
        ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms/libqxcb.so qt6-qpa-plugins)
    if(NOT xcb_package STREQUAL gui_package)
        list(PREPEND depends ${xcb_package})
    endif()
    list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    # The Wayland plugin lets the window run natively there; without it Qt
    # falls back to X11 through XWayland. Without DejaVu, the desktop's
    # default font on a bare system would be IPA's, whose Latin letters are
    # of one width.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-dejavu-core")
endif()

include(CPack)
