# A library of the device layer that the check does not wait for: only
# generation names its source. Nothing else builds it.
add_library(unwaited OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/app/$<LOWER_CASE:DEVICE>/Device.cpp)
