# The main window's settings file, machine configuration, device start-up, first start and the
# simulated machine it runs on by default.
tavro_library(tavro_mainstartup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/appsettings.cpp ${CMAKE_CURRENT_LIST_DIR}/devicestartup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/firststart.cpp ${CMAKE_CURRENT_LIST_DIR}/simulatedmachine.cpp
  PUBLIC_LIBS tavro_commands tavro_devices tavro_serialdevices tavro_deviceio platform_machinesimulation platform_ui
    Qt6::Widgets
  PRIVATE_LIBS tavro_interaction tavro_program tavro_overlay tavro_calibrate tavro_texts tavro_sim
    tavro_sim_window platform_vendor)

tavro_tests(mainwindow_startup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/appsettings_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/devicestartup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/firststart_test.cpp
  LIBS tavro_mainstartup tavro_interaction tavro_program tavro_overlay tavro_calibrate tavro_texts tavro_sim
    tavro_sim_window platform_vendor)

if(TARGET tavro_mainwindow)
  target_link_libraries(tavro_mainwindow PUBLIC tavro_mainstartup)
endif()

# The settings and the devices as the window runs them.
if(TARGET tavro_mainwindow AND TARGET mainwindow_startup_tests)
  target_sources(mainwindow_startup_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/mainform_settings_test.cpp)
  target_link_libraries(mainwindow_startup_tests PRIVATE tavro_mainwindow)
endif()
