# However the program ends: the one close from every way out, with the system's signals.
tavro_tests(mainwindow_ending_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ending_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/startfiles_test.cpp
  LIBS tavro_mainwindow tavro_sim)
if(TARGET mainwindow_ending_tests)
  # The whole program in a process of its own, for the tests that kill it or take its X server.
  add_executable(tavro_programprobe ${CMAKE_CURRENT_LIST_DIR}/tests/programprobe.cpp)
  target_link_libraries(tavro_programprobe PRIVATE tavro_mainwindow tavro_sim GTest::gtest)
  target_include_directories(tavro_programprobe PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/testing)
  tavro_warnings(tavro_programprobe)
  add_dependencies(mainwindow_ending_tests tavro_programprobe)
  target_compile_definitions(mainwindow_ending_tests PRIVATE TAVRO_PROGRAM_PROBE="$<TARGET_FILE:tavro_programprobe>")
endif()
