# Keeps to its layer, but reads a toolkit header that reaches up: the header is
# refused, whoever reads it.
add_library(settings_reach OBJECT Reach.cpp)
