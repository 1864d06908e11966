add_library(common_reach OBJECT Book.cpp Climb.cpp)
