# The mouse on the live image and the drawing view, the coordinate-system commands and the choice
# box, as the window runs them; and the whole program measuring on the simulated machine.
tavro_tests(mainwindow_mouse_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mainform_mouse_test.cpp
  LIBS tavro_mainwindow)
