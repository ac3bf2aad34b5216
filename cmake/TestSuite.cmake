# zelq_add_test_suite(NAME LABEL <label> TIMEOUT <s> SOURCES <files...>
#                     [LINK <libraries...>] [USES <programs the tests run...>] [DEFINES <...>]
#                     [PREFIX <test name prefix>] [RESOURCE_LOCK <name>] [FIXTURES <names...>])
# One GoogleTest executable whose tests each become a CTest entry with the label and time limit.
# USES names targets the tests start, so that they are built first; DEFINES usually tells the
# tests where those are ($<TARGET_FILE:...>). FIXTURES names ctest fixtures every test needs.
function(zelq_add_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;PREFIX;RESOURCE_LOCK"
                        "SOURCES;LINK;USES;DEFINES;FIXTURES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} zelq_test_support GTest::gtest_main)
  if(arg_DEFINES)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_USES)
    add_dependencies(${name} ${arg_USES})
  endif()
  # The program prefers the session's runtime folder to the temporary folder the tests give it;
  # tests that want one set it themselves.
  set(_properties LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT}
                  ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=unset:")
  if(arg_RESOURCE_LOCK)
    list(APPEND _properties RESOURCE_LOCK ${arg_RESOURCE_LOCK})
  endif()
  if(arg_FIXTURES)
    list(JOIN arg_FIXTURES ";" _fixtures)
    list(APPEND _properties FIXTURES_REQUIRED "${_fixtures}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${arg_PREFIX}" PROPERTIES ${_properties})
endfunction()
