# CMake's own FindLibArchive, plus what users of a static libarchive for Windows need: without
# LIBARCHIVE_STATIC, archive.h declares every function dllimport and the link fails; the library's
# own dependencies (zlib, and bcrypt for zip encryption) are not recorded anywhere it can be found.
include("${CMAKE_ROOT}/Modules/FindLibArchive.cmake")

if(LibArchive_FOUND)
  find_package(ZLIB QUIET)
  if(NOT ZLIB_FOUND)
    set(LibArchive_FOUND FALSE)
    if(LibArchive_FIND_REQUIRED)
      message(FATAL_ERROR "libarchive was found, but not the zlib it was built with")
    endif()
    return()
  endif()
  list(APPEND LibArchive_LIBRARIES ${ZLIB_LIBRARIES} bcrypt)
  if(TARGET LibArchive::LibArchive)
    set_property(TARGET LibArchive::LibArchive APPEND PROPERTY
                 INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
    set_property(TARGET LibArchive::LibArchive APPEND PROPERTY
                 INTERFACE_LINK_LIBRARIES ZLIB::ZLIB bcrypt)
  endif()
endif()
