# The window's translations: each ui/translations/twinlook_LANG.ts compiled by
# Qt's lrelease into a .qm file that the target carries as a resource,
# :/i18n/twinlook_LANG.qm (ui/language.h loads it). lrelease runs on the
# build machine, for the Windows build too. The target twinlook_lupdate
# brings the .ts files up to date with the sources' tr() texts.
find_program(TWINLOOK_LRELEASE NAMES lrelease lrelease-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/bin /usr/lib/qt6/libexec)
find_program(TWINLOOK_LUPDATE NAMES lupdate lupdate-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/bin /usr/lib/qt6/libexec)

function(twinlook_add_translations target)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/translations/twinlook_*.ts)
    if(NOT TWINLOOK_LRELEASE)
        message(WARNING "No lrelease (Debian's qt6-l10n-tools): the window speaks English only")
        return()
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/i18n)
    set(qms)
    foreach(ts IN LISTS sources)
        get_filename_component(name ${ts} NAME_WE)
        add_custom_command(OUTPUT ${out}/${name}.qm
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
                           COMMAND ${TWINLOOK_LRELEASE} -silent ${ts} -qm ${out}/${name}.qm
                           DEPENDS ${ts} VERBATIM)
        list(APPEND qms ${out}/${name}.qm)
    endforeach()
    set_source_files_properties(${qms} PROPERTIES GENERATED TRUE)
    qt_add_resources(${target} twinlook_translations PREFIX /i18n BASE ${out} FILES ${qms})
    if(TWINLOOK_LUPDATE)
        add_custom_target(twinlook_lupdate
                          COMMAND ${TWINLOOK_LUPDATE} -silent -locations none -no-obsolete
                                  -I ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/ui -ts ${sources}
                          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
    endif()
endfunction()
