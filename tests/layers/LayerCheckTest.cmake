cmake_minimum_required(VERSION 3.25)

# Runs the layer checks on small trees written here, in which some files and
# libraries reach up and others use what their layer may, and compares the
# faults they report.
#   cmake -DCHECK=<LayerCheck.cmake> -DTREE=<scratch folder> -P LayerCheckTest.cmake

file(REMOVE_RECURSE ${TREE})

# A file of the tree with the headers it includes (a quoted name is looked up
# beside the file).
function(fixture path)
    set(text "")
    foreach(header IN LISTS ARGN)
        if(header MATCHES "^\"")
            string(APPEND text "#include ${header}\n")
        else()
            string(APPEND text "#include <${header}>\n")
        endif()
    endforeach()
    file(WRITE ${TREE}/${path} "${text}")
endfunction()

fixture(corekit/JThing.h corekit/JString.h string)
fixture(corekit/JReach.cpp viewkit/JWidget.h)
# Paths that climb out of their own folder are taken where they lead.
fixture(corekit/JClimb.cpp corekit/../viewkit/JWidget.h)
fixture(app/common/Climb.cpp "\"app/common/../pages/RecordPage.h\"")
fixture(app/device/Climb.cpp app/device/../shell/Skin.h)
fixture(viewkit/JWidget.h corekit/JString.h app/common/Language.h)
fixture(app/common/Book.cpp app/common/Book.h app/device/Device.h)
fixture(app/device/Client.cpp app/common/DeviceId.h corekit/JFile.h "\"../shell/Window.h\"")
fixture(app/services/Player.cpp app/device/Device.h viewkit/JWidget.h)
fixture(app/shell/Window.h viewkit/JWidget.h app/services/Player.h app/common/Book.h)
fixture(app/shell/MainWindow.cpp app/shell/Window.h app/pages/RecordPage.h)
fixture(app/pages/settings/BasePage.cpp app/shell/Window.h app/pages/RecordPage.h viewkit/JLabel.h)
fixture(app/VirtualDevice/Host.cpp app/common/DeviceId.h app/common/Language.h app/device/WebDevice.h)
fixture(app/Launcher/Main.cpp app/shell/UpdatePath.h app/shell/Window.h corekit/JFile.h)
fixture(app/Program/Main.cpp app/pages/RecordPage.h)

set(expected
    "app/Launcher/Main.cpp includes app/shell/Window.h"
    "app/Launcher/Main.cpp includes corekit/JFile.h"
    "app/Program/Main.cpp: its folder is in no layer"
    "app/VirtualDevice/Host.cpp includes app/common/Language.h"
    "app/VirtualDevice/Host.cpp includes app/device/WebDevice.h"
    "app/common/Book.cpp includes app/device/Device.h"
    "app/common/Climb.cpp includes app/pages/RecordPage.h"
    "app/device/Client.cpp includes app/shell/Window.h"
    "app/device/Climb.cpp includes app/shell/Skin.h"
    "app/services/Player.cpp includes viewkit/JWidget.h"
    "app/shell/MainWindow.cpp includes app/pages/RecordPage.h"
    "corekit/JClimb.cpp includes viewkit/JWidget.h"
    "corekit/JReach.cpp includes viewkit/JWidget.h"
    "viewkit/JWidget.h includes app/common/Language.h"
)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a tree that reaches up:\n${output}")
endif()
# The faults are the indented lines of the check's message.
string(REGEX MATCHALL "\n    [^\n]+" lines "${output}")
set(found "")
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND found "${line}")
endforeach()
if(NOT found STREQUAL expected)
    list(JOIN expected "\n  " expectedText)
    list(JOIN found "\n  " foundText)
    message(FATAL_ERROR "Expected the faults\n  ${expectedText}\nbut the check reported\n  ${foundText}\n${output}")
endif()

# Without the files that reach up, the check passes.
file(REMOVE_RECURSE ${TREE})
fixture(corekit/JThing.h corekit/JString.h)
fixture(app/device/Client.cpp app/common/DeviceId.h corekit/JFile.h)
fixture(app/pages/settings/BasePage.cpp app/shell/Window.h viewkit/JLabel.h)
fixture(app/VirtualDevice/Host.cpp app/common/DeviceId.h corekit/JString.h)
fixture(app/Launcher/Main.cpp app/shell/UpdatePath.h)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -DSTAMP=${TREE}/checked -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${TREE}/checked)
    message(FATAL_ERROR "The check refused a tree that keeps to its layers:\n${output}")
endif()

# The link check of the configuration, on a project whose device library is
# built from `device` (its folder's CMakeLists.txt).
get_filename_component(layers ${CHECK} DIRECTORY)
function(link_fixture device)
    file(REMOVE_RECURSE ${TREE})
    file(WRITE ${TREE}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(LinkFixture C)
include(${layers}/Layers.cmake)
foreach(folder app/common app/device app/shell app/Launcher)
    add_subdirectory(\${folder})
endforeach()
parlon_check_layer_links()
")
    foreach(library Common Device Shell ShellObjects Launcher)
        file(WRITE ${TREE}/sources/${library}.c "int ${library};\n")
    endforeach()
    file(WRITE ${TREE}/app/common/CMakeLists.txt "add_library(common STATIC ../../sources/Common.c)\n")
    file(WRITE ${TREE}/app/device/CMakeLists.txt "${device}\n")
    file(WRITE ${TREE}/app/shell/CMakeLists.txt "add_library(shell STATIC ../../sources/Shell.c)
target_link_libraries(shell PUBLIC device common)
add_library(shell_objects OBJECT ../../sources/ShellObjects.c)
add_library(update_path STATIC UpdatePath.c)
")
    file(WRITE ${TREE}/app/shell/UpdatePath.c "int UpdatePath;\n")
    file(WRITE ${TREE}/app/shell/Skin.c "int Skin;\n")
    file(WRITE ${TREE}/app/Launcher/CMakeLists.txt "add_library(launcher STATIC ../../sources/Launcher.c)
target_link_libraries(launcher PUBLIC update_path)
")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${TREE}/build
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(result ${result} PARENT_SCOPE)
    set(output ${output} PARENT_SCOPE)
endfunction()

# Each way for the device library to take the shell's code is refused.
set(deviceLibrary "add_library(device STATIC ../../sources/Device.c")
foreach(reach
        "${deviceLibrary})\ntarget_link_libraries(device PUBLIC common shell)|device in app/device links shell of app/shell"
        "${deviceLibrary})\ntarget_link_libraries(device PRIVATE shell)|device in app/device links shell of app/shell"
        "${deviceLibrary})\ntarget_link_libraries(device INTERFACE shell)|device in app/device links shell of app/shell"
        "${deviceLibrary} ../shell/Skin.c)|device in app/device builds app/shell/Skin.c"
        "${deviceLibrary} $<TARGET_OBJECTS:shell_objects>)|device in app/device links shell_objects of app/shell")
    string(REPLACE "|" ";" reach "${reach}")
    list(GET reach 0 device)
    list(GET reach 1 fault)
    link_fixture("${device}")
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    if(result EQUAL 0 OR NOT flat MATCHES "${fault}")
        message(FATAL_ERROR "The link check let the device library reach the shell:\n${device}\n${output}")
    endif()
endforeach()
link_fixture("${deviceLibrary})\ntarget_link_libraries(device PUBLIC common)")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The link check refused libraries that keep to their layers:\n${output}")
endif()
