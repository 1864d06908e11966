# A library of the device layer that the check does not wait for: only
# generation names its source. Nothing else builds it.
add_library(unwaited OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/app/$<LOWER_CASE:DEVICE>/Device.cpp)
# A header the tests make in the top build folder.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/TestStamp.h
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/TestStamp.h VERBATIM)
add_custom_target(test_stamp DEPENDS ${PROJECT_BINARY_DIR}/TestStamp.h)
