# Installing and packaging the application folder.
#
# Linux (built and tested here): the folder holds the executable and resources/ beside it;
# `cmake --install` lays it out and CPack makes the .tar.gz that is also what the self-updater
# installs (one top-level folder, which the updater accepts).
# macOS (its build machine): a bundle, the executable in Contents/MacOS and the resource folder's
# contents in Contents/Resources (MACOSX_BUNDLE), shipped as .app.tar.gz for the updater.
# Windows (cross-built here): the folder layout of Linux with WebView2Loader.dll beside the
# program, wrapped by the setup program of cmake/WindowsSetup.cmake, whose passive mode the
# updater runs.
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
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _platform)
set(CPACK_PACKAGE_FILE_NAME "${ZELQ_PACKAGE_NAME}-${PROJECT_VERSION}-${_platform}")
include(CPack)
