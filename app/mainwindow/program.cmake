# Part programs in the window: learning, the step list, the program file and the run, and the
# whole program teaching and running a program on the simulated machine.
target_sources(tavro_mainwindow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mainform_program.cpp)

find_package(Qt6 REQUIRED COMPONENTS Test)
tavro_tests(mainwindow_program_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/program_test.cpp
  LIBS tavro_mainwindow tavro_sim Qt6::Test)
