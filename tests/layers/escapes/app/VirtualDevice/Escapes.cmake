add_library(virtual_device_reach OBJECT Reach.cpp)
