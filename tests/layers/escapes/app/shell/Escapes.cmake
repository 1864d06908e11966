# A folder of the device layer added from the shell's.
add_subdirectory(${PROJECT_SOURCE_DIR}/app/device/added ${CMAKE_CURRENT_BINARY_DIR}/added)
# The main window includes a page.
add_library(main_window OBJECT MainWindow.cpp)
# A library of the device layer that reuses the shell's precompiled header.
target_precompile_headers(shell PRIVATE Skin.h)
add_library(reused_header OBJECT ${PROJECT_SOURCE_DIR}/app/device/Device.cpp)
target_precompile_headers(reused_header REUSE_FROM shell)
# Headers the shell makes in the top build folder, where the device finds
# them: one configured from the shell's template, one made by a command.
set(SHELL_VERSION 2.0)
configure_file(ShellVersion.h.in ${PROJECT_BINARY_DIR}/ShellVersion.h)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/ShellStamp.h
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/ShellStamp.h VERBATIM)
add_custom_target(shell_stamp DEPENDS ${PROJECT_BINARY_DIR}/ShellStamp.h)
# The shell reads the header the device makes in the top build folder.
add_library(device_made_header OBJECT DeviceMade.cpp)
add_dependencies(device_made_header device_stamp)
