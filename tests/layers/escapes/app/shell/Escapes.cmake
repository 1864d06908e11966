# A folder of the device layer added from the shell's.
add_subdirectory(${PROJECT_SOURCE_DIR}/app/device/added ${CMAKE_CURRENT_BINARY_DIR}/added)
# The main window includes a page.
add_library(main_window OBJECT MainWindow.cpp)
