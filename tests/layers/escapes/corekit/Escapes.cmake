add_library(corekit_reach OBJECT JClimb.cpp JReach.cpp)
