# Each library here reaches the shell's layer in its own way. Object libraries:
# nothing here needs archiving.

# Includes: an absolute path (the test writes Absolute.cpp), paths that climb
# out of the layer's folder, a comment, a macro, a .inc file, a .cc source, a
# header generated in the build folder, one found through an include folder,
# through a symbolic link to the shell's folder (the test makes app/device/up;
# one in the build folder; one outside both trees used as an include folder),
# a copy of the shell's header, headers of the top build folder that others
# made, the shell's header precompiled, a header of the top build folder this
# layer makes that includes the shell's.
add_library(absolute_include OBJECT Absolute.cpp)
add_library(relative_include OBJECT Client.cpp Climb.cpp)
add_library(commented_include OBJECT Commented.cpp)
add_library(macro_include OBJECT Macro.cpp)
add_library(inc_include OBJECT Inc.cpp)
add_library(cc_include OBJECT Source.cc)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Generated.h CONTENT "#include <app/shell/Skin.h>\n")
add_library(generated_include OBJECT Generated.cpp)
target_include_directories(generated_include PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/Elsewhere.h CONTENT "int Elsewhere();\n")
add_library(generated_elsewhere OBJECT Elsewhere.cpp)
target_include_directories(generated_elsewhere PRIVATE ${CMAKE_BINARY_DIR}/generated)
add_library(include_folder OBJECT Bare.cpp)
target_include_directories(include_folder PRIVATE ${PROJECT_SOURCE_DIR}/app/shell)
add_library(linked_folder OBJECT Up.cpp)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/app/shell ${CMAKE_CURRENT_BINARY_DIR}/linked SYMBOLIC)
add_library(build_linked_folder OBJECT BuildLinked.cpp)
target_include_directories(build_linked_folder PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
file(MAKE_DIRECTORY ${PROJECT_SOURCE_DIR}-outside)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/app/shell ${PROJECT_SOURCE_DIR}-outside/shell SYMBOLIC)
add_library(outside_folder OBJECT Outside.cpp)
target_include_directories(outside_folder PRIVATE ${PROJECT_SOURCE_DIR}-outside/shell)
configure_file(${PROJECT_SOURCE_DIR}/app/shell/Skin.h ${CMAKE_CURRENT_BINARY_DIR}/copied/Skin.h COPYONLY)
add_library(copied_header OBJECT Copied.cpp)
target_include_directories(copied_header PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/copied)
# The shell and the tests make these in their escapes.
add_library(configured_header OBJECT Configured.cpp)
add_library(made_header OBJECT Made.cpp)
add_dependencies(made_header shell_stamp)
add_library(test_made_header OBJECT TestMade.cpp)
add_dependencies(test_made_header test_stamp)
add_library(precompiled_upper OBJECT Device.cpp)
target_precompile_headers(precompiled_upper PRIVATE <app/shell/Skin.h>)
# A header this layer makes in the top build folder that itself reaches up:
# the shell may read it, and what it includes, but it is the device's code.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/DeviceStamp.h
    COMMAND ${CMAKE_COMMAND} -DOUT=${PROJECT_BINARY_DIR}/DeviceStamp.h -P ${CMAKE_CURRENT_SOURCE_DIR}/WriteStamp.cmake
    VERBATIM)
add_custom_target(device_stamp DEPENDS ${PROJECT_BINARY_DIR}/DeviceStamp.h)

# Links, however they are written.
add_library(public_link OBJECT Device.cpp)
target_link_libraries(public_link PUBLIC common shell)
add_library(private_link OBJECT Device.cpp)
target_link_libraries(private_link PRIVATE shell)
add_library(interface_link OBJECT Device.cpp)
target_link_libraries(interface_link INTERFACE shell)
add_library(if_link OBJECT Device.cpp)
target_link_libraries(if_link PRIVATE $<IF:1,shell,common>)
add_library(objects_link STATIC Device.cpp $<TARGET_OBJECTS:shell_objects>)
add_library(conditional_objects_link STATIC Device.cpp $<$<BOOL:1>:$<TARGET_OBJECTS:shell_objects>>)
add_library(shell_wrapper INTERFACE IMPORTED)
set_target_properties(shell_wrapper PROPERTIES INTERFACE_LINK_LIBRARIES shell)
add_library(wrapped_link OBJECT Device.cpp)
target_link_libraries(wrapped_link PRIVATE shell_wrapper)
add_library(wrapped_interface_link OBJECT Device.cpp)
target_link_libraries(wrapped_interface_link INTERFACE shell_wrapper)
add_library(test_link OBJECT Device.cpp)
target_link_libraries(test_link PRIVATE test_helper)
add_library(path_link OBJECT Device.cpp)
target_link_libraries(path_link PRIVATE ${CMAKE_BINARY_DIR}/app/shell/libshell.a)
add_library(file_link OBJECT Device.cpp)
target_link_libraries(file_link PRIVATE $<TARGET_FILE:shell>)
add_library(option_link OBJECT Device.cpp)
target_link_options(option_link INTERFACE $<TARGET_FILE:shell>)
# The device library itself, in a cycle with the shell's.
target_link_libraries(device PRIVATE shell)

# A source of a higher layer.
add_library(upward_source OBJECT Device.cpp ../shell/Skin.cpp)
# The shell's source compiled by a command of its own into a device library,
# and copied into the device's build folder to be compiled there.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Skin.o
    COMMAND ${CMAKE_CXX_COMPILER} -I${PROJECT_SOURCE_DIR} -c ${PROJECT_SOURCE_DIR}/app/shell/Skin.cpp
        -o ${CMAKE_CURRENT_BINARY_DIR}/Skin.o
    DEPENDS ${PROJECT_SOURCE_DIR}/app/shell/Skin.cpp
    VERBATIM)
add_library(custom_compiled STATIC Device.cpp ${CMAKE_CURRENT_BINARY_DIR}/Skin.o)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/SkinCopy.cpp
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/app/shell/Skin.cpp ${CMAKE_CURRENT_BINARY_DIR}/SkinCopy.cpp
    DEPENDS ${PROJECT_SOURCE_DIR}/app/shell/Skin.cpp
    VERBATIM)
add_library(custom_copied OBJECT ${CMAKE_CURRENT_BINARY_DIR}/SkinCopy.cpp)
# A source added to the device library: once it is taken away, what it read no
# longer counts.
target_sources(device PRIVATE Extra.cpp)
