add_library(launcher_reach OBJECT Reach.cpp)
