# Runs the Windows test executables under Wine with a prefix of this build's
# own, created once here at configure time: Wine's first start takes several
# seconds and must not race between tests started in parallel, nor wait for a
# display or for the Mono and Gecko installers.
set(TWINLOOK_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
set(TWINLOOK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
get_filename_component(wine_dir ${TWINLOOK_WINE} DIRECTORY)
find_program(TWINLOOK_WINESERVER NAMES wineserver wineserver64 HINTS ${wine_dir} NO_DEFAULT_PATH)

# LANG decides how Wine turns the byte arguments of a test into UTF-16.
set(TWINLOOK_WINE_ENV
    WINEPREFIX=${TWINLOOK_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LANG=C.UTF-8
    LC_ALL=C.UTF-8)

if(NOT EXISTS ${TWINLOOK_WINEPREFIX}/system.reg)
    message(STATUS "Creating the Wine prefix ${TWINLOOK_WINEPREFIX}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${TWINLOOK_WINE_ENV} ${TWINLOOK_WINE} wineboot -i
        INPUT_FILE /dev/null
        OUTPUT_QUIET ERROR_QUIET
        TIMEOUT 300)
    # Wine marks names that start with a dot as hidden; Windows does not, and
    # the tests expect Windows.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${TWINLOOK_WINE_ENV} ${TWINLOOK_WINE}
                reg add "HKCU\\Software\\Wine" /v ShowDotFiles /d Y /f
        INPUT_FILE /dev/null
        OUTPUT_QUIET ERROR_QUIET
        TIMEOUT 120)
    if(TWINLOOK_WINESERVER)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env ${TWINLOOK_WINE_ENV} ${TWINLOOK_WINESERVER} -w
            TIMEOUT 120)
    endif()
    if(NOT EXISTS ${TWINLOOK_WINEPREFIX}/system.reg)
        message(FATAL_ERROR "Wine could not create its prefix in ${TWINLOOK_WINEPREFIX}")
    endif()
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env --unset=DISPLAY ${TWINLOOK_WINE_ENV} ${TWINLOOK_WINE})
