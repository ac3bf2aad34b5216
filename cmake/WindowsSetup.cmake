# The Windows setup program, made with NSIS (makensis from Debian's nsis) from
# packaging/windows/setup.nsi: the program (stripped), WebView2Loader.dll and the resource folder,
# as one per-user installer named as the self-updater's signed-name check expects
# (updater/update_document.cpp: PACKAGE-VERSION-windows-x86_64-setup.exe). Built with the rest.
find_program(ZELQ_MAKENSIS makensis)
if(NOT ZELQ_MAKENSIS)
  if(ZELQ_REQUIRE_WINDOW)
    message(FATAL_ERROR "No makensis (Debian's nsis): the Windows setup program cannot be built")
  endif()
  message(WARNING "No makensis (Debian's nsis): the Windows setup program is left out")
  return()
endif()

# The welcome and finish pages' side image, the program's own art: rendered here from its SVG, as
# the 24-bit BMP that NSIS's Modern UI takes (164x314), with the artwork's tools (rsvg-convert
# from librsvg2-bin, ImageMagick's convert).
find_program(ZELQ_RSVG_CONVERT rsvg-convert)
find_program(ZELQ_MAGICK_CONVERT convert)
if(NOT ZELQ_RSVG_CONVERT OR NOT ZELQ_MAGICK_CONVERT)
  message(WARNING "No rsvg-convert or convert (librsvg2-bin, imagemagick): the Windows setup "
                  "program is left out")
  return()
endif()
set(_side_svg "${PROJECT_SOURCE_DIR}/ui/art-src/setup-side.svg")
set(_side_png "${PROJECT_BINARY_DIR}/setup-side.png")
set(_side_bmp "${PROJECT_BINARY_DIR}/setup-side.bmp")
add_custom_command(
  OUTPUT "${_side_bmp}"
  COMMAND "${ZELQ_RSVG_CONVERT}" -w 164 -h 314 -f png -o "${_side_png}" "${_side_svg}"
  COMMAND "${ZELQ_MAGICK_CONVERT}" "${_side_png}" -background "#0b1020" -alpha remove
          -type TrueColor "BMP3:${_side_bmp}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${_side_png}"
  DEPENDS "${_side_svg}"
  COMMENT "Rendering the setup program's side image"
  VERBATIM)

set(ZELQ_SETUP_NAME "${ZELQ_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}-setup.exe")
set(ZELQ_SETUP "${PROJECT_BINARY_DIR}/${ZELQ_SETUP_NAME}")
set(_stage "${PROJECT_BINARY_DIR}/setup-stage")
set(_script "${PROJECT_SOURCE_DIR}/packaging/windows/setup.nsi")
add_custom_command(
  OUTPUT "${ZELQ_SETUP}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${_stage}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_stage}"
  # What users download carries no debug information.
  COMMAND ${CMAKE_STRIP} --strip-all -o "${_stage}/$<TARGET_FILE_NAME:zelq-tv-install>"
          "$<TARGET_FILE:zelq-tv-install>"
  COMMAND ${CMAKE_COMMAND} -E copy "${ZELQ_WEBVIEW2_DIR}/x64/WebView2Loader.dll" "${_stage}/"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZELQ_RESOURCES_DIR}" "${_stage}/resources"
  COMMAND "${ZELQ_MAKENSIS}" -V2 -WX -INPUTCHARSET UTF8 "-DPRODUCT=${ZELQ_PRODUCT_NAME}"
          "-DPUBLISHER=${ZELQ_PACKAGE_AUTHOR}" "-DVERSION=${PROJECT_VERSION}"
          "-DPROGRAM=$<TARGET_FILE_NAME:zelq-tv-install>" "-DSTAGE=${_stage}"
          "-DICON=${PROJECT_SOURCE_DIR}/config/icons/icon.ico" "-DSIDE_IMAGE=${_side_bmp}"
          "-DOUTFILE=${ZELQ_SETUP}" "${_script}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${_stage}"
  DEPENDS zelq-tv-install zelq_resources ${_resource_outputs} "${_script}"
          "${PROJECT_SOURCE_DIR}/config/icons/icon.ico" "${_side_bmp}"
  COMMENT "Making the setup program ${ZELQ_SETUP_NAME}"
  VERBATIM)
add_custom_target(zelq_setup ALL DEPENDS "${ZELQ_SETUP}")
