# Runs the Windows test executables under Wine with a prefix of this build's
# own, created once here at configure time: Wine's first start takes several
# seconds and must not race between tests started in parallel, nor wait for a
# display or for the Mono and Gecko installers.
set(TWINLOOK_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
set(TWINLOOK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

# LANG decides how Wine turns the byte arguments of a test into UTF-16.
set(TWINLOOK_WINE_ENV
    WINEPREFIX=${TWINLOOK_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LANG=C.UTF-8
    LC_ALL=C.UTF-8)

# Qt's offscreen platform on Windows reads its fonts from one folder; this one
# holds the fonts the windows name, or their nearest equivalents.
set(TWINLOOK_WINE_FONTS ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${TWINLOOK_WINE_FONTS})
file(GLOB fonts /usr/share/fonts/truetype/liberation/*.ttf /usr/share/fonts/opentype/ipafont-gothic/*.ttf)
foreach(font IN LISTS fonts)
    get_filename_component(name ${font} NAME)
    file(CREATE_LINK ${font} ${TWINLOOK_WINE_FONTS}/${name} SYMBOLIC)
endforeach()

message(STATUS "Wine prefix for the tests: ${TWINLOOK_WINEPREFIX}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TWINLOOK_WINE=${TWINLOOK_WINE}
            bash ${PROJECT_SOURCE_DIR}/tests/windows/prepare_prefix.sh ${TWINLOOK_WINEPREFIX}
                 ${TWINLOOK_WINE_FONTS}
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    TIMEOUT 600)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Wine could not create its prefix in ${TWINLOOK_WINEPREFIX}")
endif()

# setarch -R: Debian's wine64 has no preloader to reserve the addresses
# Windows programs expect, so a randomised heap now and then lies on the
# shared user data page and the program dies before its first line ("failed
# to map the shared user data: c0000018", three times in about 9000 starts
# here). Without address randomisation the heap stays next to the loader.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env --unset=DISPLAY ${TWINLOOK_WINE_ENV} setarch -R ${TWINLOOK_WINE})
