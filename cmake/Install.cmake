# Install rules: both programs with their manual pages, the licence and the
# changelog; for the window also its menu entry, icons and AppStream metainfo.
# Paths follow GNUInstallDirs and stay relative, so the package can install
# under /usr what a plain `cmake --install` puts under /usr/local.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TWINLOOK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/twinlook)
set(TWINLOOK_DATA_OUT ${PROJECT_BINARY_DIR}/data)
# The Debian changelog and the metainfo's releases, from NEWS.
include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)

# Files installed compressed, as Debian wants manual pages and changelogs;
# gzip -n leaves out the time stamp, so the same input gives the same bytes.
set(TWINLOOK_GZIPPED)
function(twinlook_gzip source destination)
    get_filename_component(name ${source} NAME)
    set(copy ${TWINLOOK_DATA_OUT}/gz/${name})
    add_custom_command(
        OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TWINLOOK_DATA_OUT}/gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND gzip -9 -n -f ${copy}
        DEPENDS ${source}
        VERBATIM)
    set(TWINLOOK_GZIPPED ${TWINLOOK_GZIPPED} ${copy}.gz PARENT_SCOPE)
    install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

function(twinlook_install_manual program)
    configure_file(${PROJECT_SOURCE_DIR}/data/man/${program}.1.in
                   ${TWINLOOK_DATA_OUT}/${program}.1 @ONLY)
    twinlook_gzip(${TWINLOOK_DATA_OUT}/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1)
    set(TWINLOOK_GZIPPED ${TWINLOOK_GZIPPED} PARENT_SCOPE)
endfunction()

install(TARGETS twinlook-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The static PIE that cli/CMakeLists.txt links on Linux is no shared library:
# lintian is told so.
if(NOT TWINLOOK_SANITIZE AND NOT TWINLOOK_TSAN AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    install(FILES ${PROJECT_SOURCE_DIR}/data/lintian/twinlook
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
endif()
twinlook_install_manual(twinlook-cli)
# Found by bash-completion when twinlook-cli is first completed.
install(FILES ${PROJECT_SOURCE_DIR}/data/completion/twinlook-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# Where Debian's zsh and fish look for completions that packages install.
install(FILES ${PROJECT_SOURCE_DIR}/data/completion/_twinlook-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/data/completion/twinlook-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

if(TARGET twinlook)
    install(TARGETS twinlook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    twinlook_install_manual(twinlook)

    configure_file(${PROJECT_SOURCE_DIR}/data/twinlook.desktop.in
                   ${TWINLOOK_DATA_OUT}/${TWINLOOK_APP_ID}.desktop @ONLY)
    install(FILES ${TWINLOOK_DATA_OUT}/${TWINLOOK_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    configure_file(${PROJECT_SOURCE_DIR}/data/twinlook.metainfo.xml.in
                   ${TWINLOOK_DATA_OUT}/${TWINLOOK_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${TWINLOOK_DATA_OUT}/${TWINLOOK_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

    # The PNGs are those the window carries (cmake/Icons.cmake).
    set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
    install(FILES ${TWINLOOK_ICON_SVG} DESTINATION ${icons}/scalable/apps
            RENAME ${TWINLOOK_APP_ID}.svg)
    foreach(size IN LISTS TWINLOOK_ICON_SIZES)
        install(FILES ${TWINLOOK_ICON_DIR}/twinlook-${size}.png
                DESTINATION ${icons}/${size}x${size}/apps RENAME ${TWINLOOK_APP_ID}.png)
    endforeach()
endif()

# The licence in Debian's machine-readable form, its text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(TWINLOOK_LICENSE_BODY " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${TWINLOOK_DATA_OUT}/copyright @ONLY)
install(FILES ${TWINLOOK_DATA_OUT}/copyright DESTINATION ${TWINLOOK_DOC_DIR})
twinlook_gzip(${TWINLOOK_DATA_OUT}/changelog ${TWINLOOK_DOC_DIR})

add_custom_target(twinlook_gzipped ALL DEPENDS ${TWINLOOK_GZIPPED})
