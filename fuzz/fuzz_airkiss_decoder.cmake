# A fuzz build leaves the virtual printer out, so the decoder comes along as
# source.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/sim/airkiss_decoder.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
