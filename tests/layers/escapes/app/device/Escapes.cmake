# Each library here reaches the shell's layer in its own way. Object libraries:
# nothing here needs archiving.

# Includes: an absolute path (the test writes Absolute.cpp), a comment, a macro,
# a .inc file, a .cc source, a header generated in the build folder, one found
# through an include folder.
add_library(absolute_include OBJECT Absolute.cpp)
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

# A source of a higher layer.
add_library(upward_source OBJECT Device.cpp ../shell/Skin.cpp)
# A source added to the device library: once it is taken away, what it read no
# longer counts.
target_sources(device PRIVATE Extra.cpp)
