cmake_minimum_required(VERSION 3.25)

# Builds a small tree in layers (tree/) with the escapes added (escapes/:
# libraries and files that reach up, each in its own way) and expects the layer
# check to fail the build with exactly the faults below; takes the escapes away,
# and the check passes. The tree holds what looks like an #include but is none:
# in comments, a group of #if 0, a raw string, a script, a Markdown file.
#   cmake -DLAYERS=<folder of LayerCheck.cmake> -DTREE=<scratch folder>
#         -DGENERATOR=<CMake generator> [-DCOMPILER=<C++ compiler>] [-DPYTHON=<python3>]
#         -P LayerCheckTest.cmake

set(expected
    "<build>/app/device/CMakeFiles/precompiled_upper.dir/cmake_pch.hxx includes <app/shell/Skin.h>"
    "<build>/DeviceStamp.h includes <app/shell/Skin.h>"
    "<build>/app/device/Generated.h includes <app/shell/Skin.h>"
    "added in app/device links shell of app/shell"
    "app/Launcher/Reach.cpp includes <app/shell/Skin.h>"
    "app/Launcher/Reach.cpp includes <corekit/JString.h>"
    "app/VirtualDevice/Reach.cpp includes <app/common/Language.h>"
    "app/VirtualDevice/Reach.cpp includes <app/device/Device.h>"
    "app/common/Book.cpp includes <app/device/Device.h>"
    "app/common/Climb.cpp includes \"app/common/../pages/RecordPage.h\", which is app/pages/RecordPage.h"
    "app/device/Absolute.cpp includes \"${TREE}/app/shell/Skin.h\", which is app/shell/Skin.h"
    "app/device/Bare.cpp includes <Skin.h>, which is app/shell/Skin.h"
    "app/device/BuildLinked.cpp includes <linked/Skin.h>, which is app/shell/Skin.h"
    "app/device/Client.cpp includes \"../shell/Window.h\", which is app/shell/Window.h"
    "app/device/Climb.cpp includes <app/device/../shell/Skin.h>, which is app/shell/Skin.h"
    "app/device/Commented.cpp includes <app/shell/Skin.h>"
    "app/device/Configured.cpp includes <ShellVersion.h>, which is <build>/ShellVersion.h, configured from app/shell/ShellVersion.h.in"
    "app/device/Copied.cpp includes <Skin.h>, which is <build>/app/device/copied/Skin.h, a copy of app/shell/Skin.h"
    "app/device/Extra.cpp includes <app/shell/Skin.h>"
    "app/device/Made.cpp includes <ShellStamp.h>, which is <build>/ShellStamp.h, made by shell_stamp of app/shell"
    "app/device/Outside.cpp includes <Skin.h>, which is app/shell/Skin.h"
    "app/device/Source.cc includes <app/shell/Skin.h>"
    "app/device/TestMade.cpp includes <TestStamp.h>, which is <build>/TestStamp.h, made by test_stamp, which lies in no layer"
    "app/device/Up.cpp includes \"up/Skin.h\", which is app/shell/Skin.h"
    "app/device/Upward.inc includes <app/shell/Skin.h>"
    "app/services/Reach.cpp includes <viewkit/JWidget.h>"
    "app/shell/MainWindow.cpp includes <app/pages/RecordPage.h>"
    "conditional_objects_link in app/device links shell_objects of app/shell"
    "corekit/JClimb.cpp includes <corekit/../viewkit/JWidget.h>, which is viewkit/JWidget.h"
    "corekit/JReach.cpp includes <viewkit/JWidget.h>"
    "custom_compiled in app/device links <build>/app/device/Skin.o, which no target builds"
    "custom_copied in app/device reads <build>/app/device/SkinCopy.cpp, a copy of app/shell/Skin.cpp"
    "device in app/device links shell of app/shell"
    "direct_carrier in app/common links shell of app/shell"
    "file_link in app/device links shell of app/shell through $<TARGET_FILE:shell>"
    "generated_elsewhere in app/device searches <build>/generated for headers, which no layer generates"
    "if_link in app/device links shell of app/shell through $<IF:1,shell,common>"
    "include_folder in app/device searches app/shell for headers"
    "interface_link in app/device links shell of app/shell"
    "macro_include in app/device reads app/shell/Skin.h: app/device/Macro.cpp includes SKIN"
    "objects_link in app/device links shell_objects of app/shell"
    "option_link in app/device links shell of app/shell through $<TARGET_FILE:shell>"
    "outside_folder in app/device searches ${TREE}-outside/shell for headers, which is app/shell"
    "path_link in app/device links <build>/app/shell/libshell.a, which is shell of app/shell"
    "private_link in app/device links shell of app/shell"
    "public_link in app/device links shell of app/shell"
    "reused_header in app/device reuses the precompiled header of shell of app/shell"
    "rooted in app/device links shell of app/shell"
    "stray builds app/Program/Main.cpp, whose folder is in no layer"
    "test_link in app/device links test_helper, which lies in no layer"
    "unwaited builds layered sources, but the layer check does not wait for it"
    "unwaited in app/device: the build holds no record of what app/device/Device.cpp read"
    "upward_source builds sources of app/device and app/shell"
    "viewkit/JReach.h includes <app/common/Language.h>"
    "wrapped_interface_link in app/device links shell of app/shell through shell_wrapper"
    "wrapped_link in app/device links shell of app/shell through shell_wrapper"
)

# Configures the tree (the first time only: later the build runs CMake when
# it must) and builds it; `result` and `output` as execute_process gives them.
function(build_tree)
    if(NOT EXISTS ${TREE}/build)
        set(compiler "")
        if(COMPILER)
            set(compiler -DCMAKE_CXX_COMPILER=${COMPILER})
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${TREE}/build -G ${GENERATOR} -DPARLON_CMAKE=${LAYERS}
            -DPARLON_PYTHON=${PYTHON} -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_COLOR_MAKEFILE=OFF ${compiler}
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "The tree does not configure:\n${output}")
        endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE}/build --parallel 4
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(result ${result} PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${TREE} ${TREE}-outside)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/tree/ ${CMAKE_CURRENT_LIST_DIR}/escapes/ DESTINATION ${TREE})
file(WRITE ${TREE}/app/device/Absolute.cpp "#include \"${TREE}/app/shell/Skin.h\"\n")
file(CREATE_LINK ../shell ${TREE}/app/device/up SYMBOLIC)
build_tree()
string(REGEX MATCH "A layer reaches up[^\n]*(\n  [^\n]+)+" report "${output}")
string(REGEX MATCHALL "\n  [^\n]+" lines "${report}")
set(found "")
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND found "${line}")
endforeach()
list(SORT found)
list(SORT expected)
if(result EQUAL 0 OR NOT found STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    set(unexpected ${found})
    list(REMOVE_ITEM unexpected ${expected})
    list(JOIN missing "\n  " missing)
    list(JOIN unexpected "\n  " unexpected)
    message(FATAL_ERROR "The layer check missed\n  ${missing}\nand reported besides\n  ${unexpected}\n${output}")
endif()

# What the escapes compiled is still in the build's records (Ninja's log, the
# dependency files beside the objects); the check passes over it.
file(GLOB_RECURSE escapes RELATIVE ${CMAKE_CURRENT_LIST_DIR}/escapes ${CMAKE_CURRENT_LIST_DIR}/escapes/*)
list(TRANSFORM escapes PREPEND ${TREE}/)
file(REMOVE ${escapes} ${TREE}/app/device/Absolute.cpp ${TREE}/app/device/up)
build_tree()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The build of a tree that keeps to its layers failed:\n${output}")
endif()
