# Cross-builds 64-bit Windows programs with Debian's MinGW-w64 g++ (posix thread model, so
# std::thread and std::mutex work) and runs them under Wine.
#
#   cmake -G Ninja -S . -B build/windows --toolchain cmake/toolchains/mingw-w64.cmake
#
# The libraries come from scripts/windows/build-deps.sh, which installs static builds into the
# folder named by ZELQ_WINDOWS_DEPS: this cache variable, else the environment variable of that
# name, else ${XDG_CACHE_HOME:-$HOME/.cache}/zelq-windows-deps (the script's default).
#
# What a project using this file gets:
# - Everything linked statically (-static): libgcc, libstdc++ and winpthread are inside the .exe,
#   so it needs no MinGW DLL beside it.
# - find_package(OpenSSL): CMake's FindOpenSSL with OPENSSL_USE_STATIC_LIBS, whose OpenSSL::SSL
#   and OpenSSL::Crypto also link ws2_32 and crypt32.
# - find_package(CURL): curl's own CURLConfig.cmake; CURL::libcurl carries CURL_STATICLIB and
#   links OpenSSL, zlib, ws2_32, winmm, bcrypt, advapi32 and crypt32.
# - find_package(LibArchive): CMake's FindLibArchive, wrapped by mingw-w64/FindLibArchive.cmake
#   (appended to CMAKE_MODULE_PATH here) so LibArchive::LibArchive also carries LIBARCHIVE_STATIC
#   and links zlib and bcrypt. A project must append to CMAKE_MODULE_PATH, not overwrite it.
# - find_package(ZLIB): Debian's MinGW zlib, the static one (ZLIB_USE_STATIC_LIBS).
# - find_package(GTest): GoogleTest's own GTestConfig.cmake (GTest::gtest, GTest::gtest_main,
#   GTest::gmock, GTest::gmock_main).
# - find_package(nlohmann_json) and find_package(Boost CONFIG) for the header-only parts: small
#   configs in the deps folder. No compiled Boost library exists for Windows, so asking Boost for
#   a component (filesystem, ...) fails.
# - Boost and nlohmann/json headers on every compile line through -isystem, from links in the
#   deps folder to Debian's /usr/include/boost and /usr/include/nlohmann.
# - CMAKE_CROSSCOMPILING_EMULATOR = scripts/windows/wine-run.sh, so ctest, add_test(NAME ...
#   COMMAND <target>) and gtest_discover_tests run the .exe files under Wine.
#
# Only the deps folder and the MinGW sysroot are searched for libraries, headers and packages;
# programs (perl, openssl, nginx) are still found on the build machine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_zelq_triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_zelq_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zelq_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_zelq_triple}-windres)

if(NOT ZELQ_WINDOWS_DEPS)
  if(DEFINED ENV{ZELQ_WINDOWS_DEPS} AND NOT "$ENV{ZELQ_WINDOWS_DEPS}" STREQUAL "")
    set(_zelq_deps "$ENV{ZELQ_WINDOWS_DEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_zelq_deps "$ENV{XDG_CACHE_HOME}/zelq-windows-deps")
  else()
    set(_zelq_deps "$ENV{HOME}/.cache/zelq-windows-deps")
  endif()
  set(ZELQ_WINDOWS_DEPS "${_zelq_deps}" CACHE PATH
      "Static Windows libraries made by scripts/windows/build-deps.sh")
endif()
# try_compile projects read this file again; hand them the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELQ_WINDOWS_DEPS)
if(NOT EXISTS "${ZELQ_WINDOWS_DEPS}/include")
  message(WARNING "No Windows libraries in ${ZELQ_WINDOWS_DEPS}: run scripts/windows/build-deps.sh")
endif()

# wxwidgets/: the window's static wxWidgets (find_package(wxWidgets CONFIG)), when it was built.
set(CMAKE_FIND_ROOT_PATH "${ZELQ_WINDOWS_DEPS}" "${ZELQ_WINDOWS_DEPS}/wxwidgets" /usr/${_zelq_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "-isystem \"${ZELQ_WINDOWS_DEPS}/system-include\"")
set(CMAKE_CXX_FLAGS_INIT "-isystem \"${ZELQ_WINDOWS_DEPS}/system-include\"")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# The deps folder holds only static libraries; the MinGW sysroot holds zlib both ways.
set(OPENSSL_USE_STATIC_LIBS ON)
set(ZLIB_USE_STATIC_LIBS ON)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/mingw-w64")

get_filename_component(_zelq_wine_run "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run.sh"
                       ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR /bin/bash "${_zelq_wine_run}")
