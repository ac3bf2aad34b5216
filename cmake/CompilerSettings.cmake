# Warnings and sanitizers for every target of the project (not for third-party code).
add_library(zelq_compile_options INTERFACE)
target_compile_options(zelq_compile_options INTERFACE -Wall -Wextra)
target_compile_definitions(zelq_compile_options INTERFACE
  BOOST_ASIO_NO_DEPRECATED)

if(ZELQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
