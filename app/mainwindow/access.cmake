# The companion program's link, the lamp and on-screen joystick controls, and the window's access
# levels, companion commands and point-by-point measuring (mainform_access.cpp).
find_package(Qt6 REQUIRED COMPONENTS Network)
tavro_library(tavro_companionlink
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/companionlink.cpp
  PUBLIC_LIBS Qt6::Core Qt6::Network)
tavro_library(tavro_mainwidgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bsled.cpp ${CMAKE_CURRENT_LIST_DIR}/flightjoystick.cpp
  PUBLIC_LIBS Qt6::Widgets)

if(TARGET tavro_mainwindow)
  target_link_libraries(tavro_mainwindow PUBLIC tavro_companionlink tavro_mainwidgets)
endif()

tavro_tests(mainwindow_access_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/companionlink_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/bsled_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/flightjoystick_test.cpp
  LIBS tavro_companionlink tavro_mainwidgets)
if(TARGET tavro_mainwindow AND TARGET mainwindow_access_tests)
  target_sources(mainwindow_access_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/mainform_access_test.cpp)
  target_link_libraries(mainwindow_access_tests PRIVATE tavro_mainwindow tavro_sim platform_office_testing)
  # A companion program the window really starts.
  add_executable(tavro_companionprobe ${CMAKE_CURRENT_LIST_DIR}/tests/companionprobe.cpp)
  target_link_libraries(tavro_companionprobe PRIVATE tavro_companionlink)
  tavro_warnings(tavro_companionprobe)
  add_dependencies(mainwindow_access_tests tavro_companionprobe)
  target_compile_definitions(mainwindow_access_tests PRIVATE TAVRO_COMPANION_PROBE="$<TARGET_FILE:tavro_companionprobe>")
endif()
