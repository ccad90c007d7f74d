# Reference-frame capture, the object grid and SPC items (mainform_capture.cpp is in the library).
tavro_tests(mainwindow_capture_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/capture_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/spcitems_test.cpp
  LIBS tavro_mainwindow tavro_sim)
