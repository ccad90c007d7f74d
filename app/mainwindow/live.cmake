# The main window's position readouts, live loop helpers and the exit with its backup.
tavro_library(tavro_mainlive
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/readouts.cpp ${CMAKE_CURRENT_LIST_DIR}/backup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runningbackup.cpp
  PUBLIC_LIBS tavro_commands tavro_devices tavro_calibrate tavro_engine tavro_model tavro_spcitem tavro_texts
              platform_ui)

if(TARGET tavro_mainwindow)
  target_link_libraries(tavro_mainwindow PUBLIC tavro_mainlive)
endif()

tavro_tests(mainwindow_live_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/readouts_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/backup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/runningbackup_test.cpp
  LIBS tavro_mainlive)
if(TARGET mainwindow_live_tests)
  target_include_directories(mainwindow_live_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../devices/tests)
endif()

# The live loop and the exit as the window runs them.
if(TARGET tavro_mainwindow AND TARGET mainwindow_live_tests)
  target_sources(mainwindow_live_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/mainform_live_test.cpp)
  target_link_libraries(mainwindow_live_tests PRIVATE tavro_mainwindow)
endif()
