# However the program ends: the one close from every way out, with the system's signals.
tavro_tests(mainwindow_ending_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ending_test.cpp
  LIBS tavro_mainwindow tavro_sim)
