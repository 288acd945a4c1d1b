# The Windows side of the programs: resources (icon, version, manifest) and
# the plugins a static Qt links in. Included from the top level on Windows.

# The icon as a multi-size .ico, rendered from the one SVG; the 256 px image
# is kept as PNG inside it, as Windows expects.
set(TWINLOOK_ICO ${PROJECT_BINARY_DIR}/icons/twinlook.ico)
function(twinlook_render_ico)
    find_program(TWINLOOK_RSVG_CONVERT rsvg-convert REQUIRED)
    find_program(TWINLOOK_ICOTOOL icotool REQUIRED)
    set(dir ${PROJECT_BINARY_DIR}/icons/ico)
    set(commands)
    set(images)
    foreach(size 16 24 32 48 64 128 256)
        list(APPEND commands COMMAND ${TWINLOOK_RSVG_CONVERT} -w ${size} -h ${size}
             -o ${dir}/${size}.png ${TWINLOOK_ICON_SVG})
        if(size EQUAL 256)
            list(APPEND images -r ${dir}/${size}.png)
        else()
            list(APPEND images ${dir}/${size}.png)
        endif()
    endforeach()
    add_custom_command(
        OUTPUT ${TWINLOOK_ICO}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        ${commands}
        COMMAND ${TWINLOOK_ICOTOOL} -c -o ${TWINLOOK_ICO} ${images}
        DEPENDS ${TWINLOOK_ICON_SVG}
        COMMENT "Rendering the Windows icon"
        VERBATIM)
endfunction()

# Gives target its version resource and manifest, and the icon when
# with_icon is set; file is the program's file name, description what
# Windows shows for it.
function(twinlook_windows_resources target file description with_icon)
    set(TWINLOOK_RC_NAME ${target})
    set(TWINLOOK_RC_FILE ${file})
    set(TWINLOOK_RC_DESCRIPTION ${description})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    set(TWINLOOK_RC_MANIFEST ${dir}/${target}.manifest)
    set(TWINLOOK_RC_ICON "")
    if(with_icon)
        set(TWINLOOK_RC_ICON "1 ICON \"${TWINLOOK_ICO}\"")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/twinlook.manifest.in
                   ${TWINLOOK_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/twinlook.rc.in ${dir}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    set(depends ${TWINLOOK_RC_MANIFEST})
    if(with_icon)
        twinlook_render_ico()
        list(APPEND depends ${TWINLOOK_ICO})
    endif()
    set_source_files_properties(${dir}/${target}.rc TARGET_DIRECTORY ${target}
                                PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()

# A static Qt links the windows platform plugin and the Windows styles in by
# itself; the offscreen platform, for tests and for runs without a display,
# must be asked for.
function(twinlook_static_qt_plugins target)
    if(TARGET Qt6::QOffscreenIntegrationPlugin)
        qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
endfunction()

# What a Windows installation holds, all in one folder: both programs, the
# README and the licence as text files with Windows line ends, and the
# licences of the Qt that is linked in (tools/windows.sh puts them beside it).
function(twinlook_windows_install)
    install(TARGETS twinlook-cli RUNTIME DESTINATION .)
    if(TARGET twinlook)
        install(TARGETS twinlook RUNTIME DESTINATION .)
    endif()
    set(out ${PROJECT_BINARY_DIR}/windows-docs)
    foreach(pair "README.md=README.txt" "LICENSE=LICENSE.txt")
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        configure_file(${PROJECT_SOURCE_DIR}/${from} ${out}/${to} @ONLY NEWLINE_STYLE CRLF)
        install(FILES ${out}/${to} DESTINATION .)
    endforeach()
    # PowerShell's completion of twinlook-cli.exe, loaded from the profile.
    configure_file(${PROJECT_SOURCE_DIR}/data/completion/twinlook-cli.ps1 ${out}/twinlook-cli.ps1 @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${out}/twinlook-cli.ps1 DESTINATION .)
    if(TWINLOOK_QT_PREFIX AND EXISTS ${TWINLOOK_QT_PREFIX}/twinlook-licenses)
        install(DIRECTORY ${TWINLOOK_QT_PREFIX}/twinlook-licenses/ DESTINATION licenses)
    endif()
    if(TWINLOOK_PCRE2_PREFIX AND EXISTS ${TWINLOOK_PCRE2_PREFIX}/twinlook-licenses)
        install(DIRECTORY ${TWINLOOK_PCRE2_PREFIX}/twinlook-licenses/ DESTINATION licenses)
    endif()
    if(TWINLOOK_UCHARDET_PREFIX AND EXISTS ${TWINLOOK_UCHARDET_PREFIX}/twinlook-licenses)
        install(DIRECTORY ${TWINLOOK_UCHARDET_PREFIX}/twinlook-licenses/ DESTINATION licenses)
    endif()
endfunction()
