# Shared settings for every target of the tree.

function(tavro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# tavro_library(name [STATIC|SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(tavro_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  tavro_warnings(${name})
endfunction()

# tavro_tests(name SOURCES ... LIBS ... [TIMEOUT seconds]): one GoogleTest executable per folder.
# Tests run with Qt's offscreen platform and a private machine folder, so they never touch the
# user's files; TIMEOUT is each test's limit under CTest, for tests of very large parts.
function(tavro_tests name)
  if(NOT TAVRO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavro_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TAVRO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  tavro_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${timeout}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tavro_screen_tests(name): the "OnTheScreens" tests of a test program again on the offscreen
# platform at the screen sizes the windows must fit, one CTest test per size.
function(tavro_screen_tests name)
  if(NOT TARGET ${name})
    return()
  endif()
  foreach(size IN ITEMS 1366x768 1920x1200)
    add_test(NAME ${name}_screen_${size} COMMAND ${name} --gtest_filter=*OnTheScreens*
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_screen_${size} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/platform/ui/testing/screen_${size}.json;TAVRO_SCREEN=${size}")
  endforeach()
endfunction()
