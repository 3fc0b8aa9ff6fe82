# GoogleTest is built from Debian's source package with the tree's own flags,
# so sanitizer builds instrument it too.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# qy_add_test(name SOURCES ... LIBS ... [THREADS])
# THREADS marks tests that run threads; they also run under ThreadSanitizer.
function(qy_add_test name)
  cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  # One label a test: a list would be split into separate properties here.
  set(label unit)
  if(T_THREADS)
    set(label threads)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} TIMEOUT 120
                       DISCOVERY_TIMEOUT 60)
endfunction()
