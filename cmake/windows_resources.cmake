# The Windows programs' resources: the program's icon, made at build time
# from the SVG (rsvg-convert, icotool), and a version resource with the
# project's version; leds.exe adds its manifest.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(LEDS_ICON ${PROJECT_BINARY_DIR}/leds.ico)
set(LEDS_ICON_SIZES 16 24 32 48 64 256)
set(icon_pngs)
set(icon_commands)
foreach(size ${LEDS_ICON_SIZES})
    set(png ${PROJECT_BINARY_DIR}/icon/leds-${size}.png)
    list(APPEND icon_pngs ${png})
    list(APPEND icon_commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size}
         -o ${png} ${PROJECT_SOURCE_DIR}/data/org.ledseditor.leds.svg)
endforeach()
list(POP_BACK icon_pngs large_png)
add_custom_command(OUTPUT ${LEDS_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icon
    ${icon_commands}
    # The 256-pixel picture stays PNG inside the icon, as Windows expects.
    COMMAND ${ICOTOOL} -c -o ${LEDS_ICON} ${icon_pngs} -r ${large_png}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/org.ledseditor.leds.svg
    VERBATIM)
add_custom_target(leds_icon DEPENDS ${LEDS_ICON})

# leds_windows_resources(TARGET DESCRIPTION text [MANIFEST file])
function(leds_windows_resources target)
    cmake_parse_arguments(ARG "" "DESCRIPTION;MANIFEST" "" ${ARGN})
    set(LEDS_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
    set(LEDS_RC_DESCRIPTION "${ARG_DESCRIPTION}")
    set(LEDS_RC_ICON "${LEDS_ICON}")
    set(LEDS_RC_MANIFEST "")
    if(ARG_MANIFEST)
        set(LEDS_RC_MANIFEST "1 24 \"${ARG_MANIFEST}\"")
    endif()
    set(LEDS_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_resources.rc.in ${rc}.in @ONLY)
    file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${LEDS_ICON};${ARG_MANIFEST}")
    add_dependencies(${target} leds_icon)
endfunction()
