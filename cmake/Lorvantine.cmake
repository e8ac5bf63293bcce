# Helpers shared by the src, tests, bench and fuzz trees.

# lv_module(NAME DIR [DEPS ...]): a static, position-independent library made of
# every .cpp file in DIR. The engine's shared library is assembled from these.
function(lv_module name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    set(_srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# Environment of every test in sanitizer builds: the leak suppressions of
# system libraries (tests/lsan.supp), added to any options already set; the
# summary of suppressions used stays out of the output that tests compare.
set(LV_SANITIZER_ENVIRONMENT
    "LSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

# Properties of every GoogleTest case: the empty settings file and, in
# sanitizer builds, the environment above.
set(LV_GTEST_PROPERTIES ENVIRONMENT "LORVANTINE_INI=${CMAKE_BINARY_DIR}/test-none.ini")
if(LV_SANITIZE)
  list(APPEND LV_GTEST_PROPERTIES ENVIRONMENT_MODIFICATION "${LV_SANITIZER_ENVIRONMENT}")
endif()

# lv_sanitizer_environment(): gives the tests added so far in the current
# directory with add_test the sanitizer environment (sanitizer builds only).
# Call it after the directory's last add_test.
function(lv_sanitizer_environment)
  if(NOT LV_SANITIZE)
    return()
  endif()
  get_property(_tests DIRECTORY PROPERTY TESTS)
  if(_tests)
    set_property(TEST ${_tests} APPEND PROPERTY ENVIRONMENT_MODIFICATION "${LV_SANITIZER_ENVIRONMENT}")
  endif()
endfunction()

# lv_test(NAME DIR [DEPS ...]): one GoogleTest executable of every .cpp file in DIR.
function(lv_test name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES ${LV_GTEST_PROPERTIES}
    # Tests that need a server of another test's making are run by that test.
    TEST_FILTER "-*.DISABLED_*"
    DISCOVERY_TIMEOUT 60)
endfunction()
