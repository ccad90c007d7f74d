# The stage moves only when the operator means it: every way out, pause and interruption of the
# whole program on the motorised simulated machine.
tavro_tests(mainwindow_motion_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/motion_test.cpp
  LIBS tavro_mainwindow tavro_sim Qt6::Test)
