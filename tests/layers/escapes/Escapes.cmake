# A library of the top folder built from the device layer's source.
add_library(rooted OBJECT app/device/Device.cpp)
target_link_libraries(rooted PRIVATE shell)
# A common library that makes those that link it link the shell directly.
add_library(direct_carrier OBJECT app/common/Language.cpp)
set_property(TARGET direct_carrier PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT shell)
add_library(direct_link OBJECT app/device/Device.cpp)
target_link_libraries(direct_link PRIVATE direct_carrier)
# A source in a folder of app/ that is in no layer.
add_library(stray OBJECT app/Program/Main.cpp)
