add_library(services_reach OBJECT Reach.cpp)
