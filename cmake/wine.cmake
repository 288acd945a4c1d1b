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

# Qt's offscreen platform on Windows reads its fonts from one folder; this one
# holds the fonts the windows name, or their nearest equivalents.
set(TWINLOOK_WINE_FONTS ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${TWINLOOK_WINE_FONTS})
file(GLOB fonts /usr/share/fonts/truetype/liberation/*.ttf /usr/share/fonts/opentype/ipafont-gothic/*.ttf)
foreach(font IN LISTS fonts)
    get_filename_component(name ${font} NAME)
    file(CREATE_LINK ${font} ${TWINLOOK_WINE_FONTS}/${name} SYMBOLIC)
endforeach()

# twinlook_wine_run(ARGS...): a Windows command in the prefix, without a display.
function(twinlook_wine_run)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${TWINLOOK_WINE_ENV} ${TWINLOOK_WINE} ${ARGN}
        INPUT_FILE /dev/null
        OUTPUT_QUIET ERROR_QUIET
        TIMEOUT 120)
endfunction()

if(NOT EXISTS ${TWINLOOK_WINEPREFIX}/system.reg)
    message(STATUS "Creating the Wine prefix ${TWINLOOK_WINEPREFIX}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${TWINLOOK_WINE_ENV} ${TWINLOOK_WINE} wineboot -i
        INPUT_FILE /dev/null
        OUTPUT_QUIET ERROR_QUIET
        TIMEOUT 300)
    # Wine marks names that start with a dot as hidden; Windows does not, and
    # the tests expect Windows.
    twinlook_wine_run(reg add "HKCU\\Software\\Wine" /v ShowDotFiles /d Y /f)
    # Wine hands no QT_* variable of ours on to a program; the prefix's own
    # environment gives the offscreen platform its font folder.
    string(REPLACE "/" "\\" fonts_windows "Z:${TWINLOOK_WINE_FONTS}")
    twinlook_wine_run(reg add "HKCU\\Environment" /v QT_QPA_FONTDIR /d "${fonts_windows}" /f)
    # Windows' font names drawn with the metric twins that Debian has, for a
    # real window under Wine as on Windows.
    foreach(pair "Times New Roman=Liberation Serif" "MS Sans Serif=Liberation Sans"
                 "MS Shell Dlg=Liberation Sans" "MS Shell Dlg 2=Liberation Sans"
                 "Arial=Liberation Sans" "MS PGothic=IPAPGothic"
                 "ＭＳ Ｐゴシック=IPAPGothic" "MS UI Gothic=IPAPGothic")
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        twinlook_wine_run(reg add "HKCU\\Software\\Wine\\Fonts\\Replacements" /v "${from}" /d "${to}" /f)
    endforeach()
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
