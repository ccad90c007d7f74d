# The measuring tool, construction, view, unit, edit and dialog commands: the File menu's project,
# picture and DXF commands run the exchange's command objects with the window as their host.
if(TARGET tavro_mainwindow)
  target_link_libraries(tavro_mainwindow PUBLIC tavro_exchange)
endif()

# The keys reach the window as the desktop delivers them (QTest), so their shortcuts answer.
find_package(Qt6 REQUIRED COMPONENTS Test)
tavro_tests(mainwindow_commands_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mainform_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/program_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/openprogress_test.cpp
  LIBS tavro_mainwindow tavro_sim Qt6::Test)
