# Installing and packaging the application folder.
#
# Linux (built and tested here): the application folder is a folder of its own, named after the
# package: `cmake --install build/release --prefix ~/.local` gives ~/.local/zelq-tv-install/,
# never files straight in the prefix. It holds the executable, resources/ and the mark
# (ZELQ_APP_FOLDER_MARK), which names each top-level entry one a line, itself included. The
# self-updater replaces a folder only when its mark names everything at its top, so a prefix or a
# download folder that merely holds the program is never taken for it. CPack makes the .tar.gz with
# that folder at its top; it is also what the self-updater installs.
# macOS (its build machine): a bundle, the executable in Contents/MacOS and the resource folder's
# contents in Contents/Resources (MACOSX_BUNDLE), shipped as .app.tar.gz for the updater. The
# bundle is the unit: its identifier (ZELQ_BUNDLE_ID) is its mark.
# Windows (cross-built here): the executable with resources/ and WebView2Loader.dll beside it,
# wrapped by the setup program of cmake/WindowsSetup.cmake, whose passive mode the updater runs.
# The setup program decides what an update replaces; no mark.
if(NOT ZELQ_BUILD_APP)
  return()
endif()

# Plain files at the top of the Linux application folder, besides the executable, resources/ and
# the mark. Append to this list: the install rules and the mark both follow it.
set(ZELQ_APP_FOLDER_FILES "")

# Linux: a desktop entry and its icon beside the executable, and the script that puts them in
# the user's menu pointed at this folder (README, "The desktop's menu").
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_menu "${PROJECT_BINARY_DIR}/packaging")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/menu-entry.desktop.in"
                 "${_menu}/${ZELQ_PACKAGE_NAME}.desktop" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/add-to-menu.sh" "${_menu}/add-to-menu.sh"
                 @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/config/icons/128x128@2x.png"
                 "${_menu}/${ZELQ_PACKAGE_NAME}.png" COPYONLY)
  list(APPEND ZELQ_APP_FOLDER_FILES "${_menu}/${ZELQ_PACKAGE_NAME}.desktop"
       "${_menu}/${ZELQ_PACKAGE_NAME}.png" "${_menu}/add-to-menu.sh")
endif()

if(APPLE)
  set_target_properties(zelq-tv-install PROPERTIES
    MACOSX_BUNDLE ON
    MACOSX_BUNDLE_BUNDLE_NAME "${ZELQ_PRODUCT_NAME}"
    MACOSX_BUNDLE_GUI_IDENTIFIER "${ZELQ_BUNDLE_ID}"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}")
  install(TARGETS zelq-tv-install BUNDLE DESTINATION .)
  if(ZELQ_ASSEMBLE_RESOURCES)
    install(DIRECTORY "${ZELQ_RESOURCES_DIR}/" DESTINATION "${ZELQ_PRODUCT_NAME}.app/Contents/Resources" USE_SOURCE_PERMISSIONS)
  endif()
elseif(WIN32)
  install(TARGETS zelq-tv-install RUNTIME DESTINATION .)
  if(ZELQ_ASSEMBLE_RESOURCES)
    install(DIRECTORY "${ZELQ_RESOURCES_DIR}" DESTINATION . USE_SOURCE_PERMISSIONS)
  endif()
else()
  set(_app_folder "${ZELQ_PACKAGE_NAME}")
  set(_entries "$<TARGET_FILE_NAME:zelq-tv-install>")
  install(TARGETS zelq-tv-install RUNTIME DESTINATION "${_app_folder}")
  if(ZELQ_ASSEMBLE_RESOURCES)
    install(DIRECTORY "${ZELQ_RESOURCES_DIR}" DESTINATION "${_app_folder}" USE_SOURCE_PERMISSIONS)
    get_filename_component(_resources "${ZELQ_RESOURCES_DIR}" NAME)
    list(APPEND _entries "${_resources}")
  endif()
  foreach(_file IN LISTS ZELQ_APP_FOLDER_FILES)
    get_filename_component(_name "${_file}" NAME)
    list(APPEND _entries "${_name}")
  endforeach()
  if(ZELQ_APP_FOLDER_FILES)
    install(FILES ${ZELQ_APP_FOLDER_FILES} DESTINATION "${_app_folder}")
  endif()
  list(APPEND _entries "${ZELQ_APP_FOLDER_MARK}")
  list(JOIN _entries "\n" _mark_text)
  set(_mark "${PROJECT_BINARY_DIR}/app-folder/${ZELQ_APP_FOLDER_MARK}")
  file(GENERATE OUTPUT "${_mark}" CONTENT "${_mark_text}\n")
  install(FILES "${_mark}" DESTINATION "${_app_folder}")
endif()
if(WIN32)
  install(FILES "${ZELQ_WEBVIEW2_DIR}/x64/WebView2Loader.dll" DESTINATION .)
  if(ZELQ_ASSEMBLE_RESOURCES)
    include(WindowsSetup)
  endif()
endif()

set(CPACK_PACKAGE_NAME "${ZELQ_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${ZELQ_PACKAGE_AUTHOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ZELQ_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR "TGZ")
# What users download carries no debug information: every install and update downloads it.
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  # The install tree already has the application folder (the bundle on macOS) at its top; a
  # folder of CPack's own around it would put it one level too deep for the updater.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _platform)
set(CPACK_PACKAGE_FILE_NAME "${ZELQ_PACKAGE_NAME}-${PROJECT_VERSION}-${_platform}")
include(CPack)
