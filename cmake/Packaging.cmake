# Installing and packaging the application folder.
#
# Linux (built and tested here): the folder holds the executable and resources/ beside it;
# `cmake --install` lays it out and CPack makes the .tar.gz that is also what the self-updater
# installs (one top-level folder, which the updater accepts).
# macOS (its build machine): a bundle, the executable in Contents/MacOS and the resource folder's
# contents in Contents/Resources (MACOSX_BUNDLE), shipped as .app.tar.gz for the updater.
# Windows (its build machine): the folder layout of Linux, wrapped by an installer whose
# passive mode the updater runs.
if(NOT ZELQ_BUILD_APP)
  return()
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
else()
  install(TARGETS zelq-tv-install RUNTIME DESTINATION .)
  if(ZELQ_ASSEMBLE_RESOURCES)
    install(DIRECTORY "${ZELQ_RESOURCES_DIR}" DESTINATION . USE_SOURCE_PERMISSIONS)
  endif()
endif()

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
  install(FILES "${_menu}/${ZELQ_PACKAGE_NAME}.desktop" "${_menu}/${ZELQ_PACKAGE_NAME}.png"
                "${_menu}/add-to-menu.sh" DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME "${ZELQ_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${ZELQ_PACKAGE_AUTHOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ZELQ_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR "TGZ")
# What users download carries no debug information: every install and update downloads it.
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _platform)
set(CPACK_PACKAGE_FILE_NAME "${ZELQ_PACKAGE_NAME}-${PROJECT_VERSION}-${_platform}")
include(CPack)
