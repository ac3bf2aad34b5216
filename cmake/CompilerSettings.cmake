# Warnings and sanitizers for every target of the project (not for third-party code): they travel
# with the interface target that every project library links.
add_library(zelq_compile_options INTERFACE)
target_compile_options(zelq_compile_options INTERFACE -Wall -Wextra)
target_compile_definitions(zelq_compile_options INTERFACE
  BOOST_ASIO_NO_DEPRECATED)
if(WIN32)
  # Windows 10's API, without the parts of windows.h that clash with Asio's sockets (winsock.h)
  # and with std::min/std::max.
  target_compile_definitions(zelq_compile_options INTERFACE
    _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
  target_link_libraries(zelq_compile_options INTERFACE ws2_32 mswsock)
  # MinGW's GCC 12 in C++23 mode defines std::type_info::operator== inline in every object that
  # compares types, and its static libstdc++ defines it once more: the same function twice.
  target_link_options(zelq_compile_options INTERFACE -Wl,--allow-multiple-definition)
endif()

# address: AddressSanitizer with UndefinedBehaviorSanitizer; thread: ThreadSanitizer;
# fuzzer: libFuzzer's coverage with AddressSanitizer and UndefinedBehaviorSanitizer (clang), for
# the targets in fuzz/.
set(ZELQ_SANITIZE "" CACHE STRING "Sanitizers for the project's code: address, thread or fuzzer")
set_property(CACHE ZELQ_SANITIZE PROPERTY STRINGS "" address thread fuzzer)
if(ZELQ_SANITIZE STREQUAL "address" OR ZELQ_SANITIZE STREQUAL "ON")
  set(_sanitize -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  set(_sanitize_link -fsanitize=address,undefined)
elseif(ZELQ_SANITIZE STREQUAL "thread")
  # GCC says it cannot see the fences Asio's reference counts use (tests/tsan.supp has why).
  set(_sanitize -fsanitize=thread -Wno-tsan)
  set(_sanitize_link -fsanitize=thread)
elseif(ZELQ_SANITIZE STREQUAL "fuzzer")
  set(_sanitize -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  set(_sanitize_link -fsanitize=address,undefined)
elseif(NOT ZELQ_SANITIZE STREQUAL "" AND NOT ZELQ_SANITIZE STREQUAL "OFF")
  message(FATAL_ERROR "ZELQ_SANITIZE must be empty, address, thread or fuzzer")
endif()
if(DEFINED _sanitize)
  target_compile_options(zelq_compile_options INTERFACE ${_sanitize} -fno-omit-frame-pointer)
  target_link_options(zelq_compile_options INTERFACE ${_sanitize_link})
endif()
