# The framer is part of the virtual printer, which fuzz builds leave out; the
# interpreter it is compared with comes with the render engine.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/sim/command_framer.cpp)
target_link_libraries(${name} PRIVATE rollwise_render)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
