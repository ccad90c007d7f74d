# The mouse on the live image and the drawing view, the coordinate-system commands and the choice
# box, as the window runs them; the program's start as the entry runs it; and the whole program
# measuring on the simulated machine.
target_sources(tavro_mainwindow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/programentry.cpp)

tavro_tests(mainwindow_mouse_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mainform_mouse_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/mission_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/motorisedstart_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/readability_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/unusableport_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/verdicts_program_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/answers_test.cpp
  LIBS tavro_mainwindow tavro_sim platform_office_testing)
if(TARGET mainwindow_mouse_tests)
  # The angle choice's crossing of two lines.
  target_include_directories(mainwindow_mouse_tests PRIVATE ${CMAKE_SOURCE_DIR}/app/measuringset/testing)
  # The part program of every step kind, which Open Program opens.
  target_include_directories(mainwindow_mouse_tests PRIVATE ${CMAKE_SOURCE_DIR}/app/program/testing)
endif()
# The object grid on a laptop's screen and a large one.
tavro_screen_tests(mainwindow_mouse_tests)
if(TARGET mainwindow_mouse_tests)
  # The program's windows in each language as pictures (scripts/screenshots runs it under Xvfb).
  add_executable(tavro_screenshots ${CMAKE_CURRENT_LIST_DIR}/tests/screenshots.cpp)
  target_link_libraries(tavro_screenshots PRIVATE tavro_mainwindow tavro_sim)
  target_include_directories(tavro_screenshots PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/testing)
  tavro_warnings(tavro_screenshots)
endif()
