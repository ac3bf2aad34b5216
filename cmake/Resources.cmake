# The resource folder as it ships, assembled in the build folder beside the executables:
#   resources/runtime/node                          the Node of this build machine
#   resources/runtime/node_modules/@webos-tools/cli the LG webOS tools, from the committed lockfile
#   resources/payload/zelq-tv.ipk, manifest.json    the sample webOS application, packaged here
#   resources/samsung/                              the maker's Samsung tool (ZELQ_SAMSUNG_DIR)
option(ZELQ_ASSEMBLE_RESOURCES "Assemble the shipped resource folder (needs npm)" ON)
set(ZELQ_SAMSUNG_DIR "" CACHE PATH
    "Folder with apps2samsung-cli-x64, VADIZIVUZadado.wgt and version.txt to ship; none when empty")

if(NOT ZELQ_ASSEMBLE_RESOURCES)
  return()
endif()

find_program(ZELQ_NODE_EXE node REQUIRED)
find_program(NPM_EXECUTABLE npm REQUIRED)
file(REAL_PATH "${ZELQ_NODE_EXE}" _node)
set(ZELQ_RESOURCES_DIR "${PROJECT_BINARY_DIR}/resources")
set(_runtime "${ZELQ_RESOURCES_DIR}/runtime")
set(_cli_marker "${_runtime}/node_modules/@webos-tools/cli/bin/ares-install.js")

add_custom_command(
  OUTPUT "${_cli_marker}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_runtime}"
  COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/packaging/runtime/package.json"
          "${PROJECT_SOURCE_DIR}/packaging/runtime/package-lock.json" "${_runtime}/"
  # The package's install script only changes file modes; its native add-ons are optional.
  COMMAND ${NPM_EXECUTABLE} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch "${_cli_marker}"
  WORKING_DIRECTORY "${_runtime}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/runtime/package-lock.json"
  COMMENT "Installing the LG webOS tools"
  VERBATIM)
add_custom_command(
  OUTPUT "${_runtime}/node"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_runtime}"
  COMMAND ${CMAKE_COMMAND} -E copy "${_node}" "${_runtime}/node"
  DEPENDS "${_node}"
  COMMENT "Copying Node"
  VERBATIM)

file(GLOB _sample_app CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/sample-app/*")
add_custom_command(
  OUTPUT "${ZELQ_RESOURCES_DIR}/payload/zelq-tv.ipk" "${ZELQ_RESOURCES_DIR}/payload/manifest.json"
  COMMAND ${CMAKE_COMMAND} "-DNODE=${_runtime}/node" "-DCLI=${_runtime}/node_modules/@webos-tools/cli"
          "-DAPP=${PROJECT_SOURCE_DIR}/packaging/sample-app" "-DWORK=${PROJECT_BINARY_DIR}/payload-build"
          "-DOUT=${ZELQ_RESOURCES_DIR}/payload" -P "${PROJECT_SOURCE_DIR}/cmake/MakePayload.cmake"
  DEPENDS "${_cli_marker}" "${_runtime}/node" ${_sample_app} "${PROJECT_SOURCE_DIR}/cmake/MakePayload.cmake"
  COMMENT "Packaging the shipped webOS application"
  VERBATIM)

set(_resource_outputs "${_cli_marker}" "${_runtime}/node" "${ZELQ_RESOURCES_DIR}/payload/zelq-tv.ipk")
if(NOT ZELQ_SAMSUNG_DIR STREQUAL "")
  file(GLOB _samsung CONFIGURE_DEPENDS "${ZELQ_SAMSUNG_DIR}/*")
  add_custom_command(
    OUTPUT "${ZELQ_RESOURCES_DIR}/samsung/apps2samsung-cli-x64"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ZELQ_SAMSUNG_DIR}" "${ZELQ_RESOURCES_DIR}/samsung"
    DEPENDS ${_samsung}
    COMMENT "Copying the Samsung tool"
    VERBATIM)
  list(APPEND _resource_outputs "${ZELQ_RESOURCES_DIR}/samsung/apps2samsung-cli-x64")
endif()
add_custom_target(zelq_resources ALL DEPENDS ${_resource_outputs})
