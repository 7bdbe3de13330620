# The framer is part of the virtual printer, which fuzz builds leave out.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/sim/command_framer.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
