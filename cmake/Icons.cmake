# The icon has one source, data/icons/twinlook.svg. It is rendered to PNGs at
# build time; the window carries those PNGs as resources and the install
# copies the very same files, so the two cannot drift apart.
set(TWINLOOK_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/twinlook.svg)
set(TWINLOOK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TWINLOOK_ICON_DIR ${PROJECT_BINARY_DIR}/icons)

# Renders the icon at every size into TWINLOOK_ICON_DIR as twinlook-SIZE.png
# and adds those files to target's resources under :/icons.
function(twinlook_add_icon_resources target)
    find_program(TWINLOOK_RSVG_CONVERT rsvg-convert REQUIRED)
    set(pngs)
    foreach(size IN LISTS TWINLOOK_ICON_SIZES)
        set(png ${TWINLOOK_ICON_DIR}/twinlook-${size}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${TWINLOOK_ICON_DIR}
            COMMAND ${TWINLOOK_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TWINLOOK_ICON_SVG}
            DEPENDS ${TWINLOOK_ICON_SVG}
            COMMENT "Rendering the ${size} px icon"
            VERBATIM)
        list(APPEND pngs ${png})
    endforeach()
    qt_add_resources(${target} twinlook_icon PREFIX /icons BASE ${TWINLOOK_ICON_DIR} FILES ${pngs})
endfunction()
