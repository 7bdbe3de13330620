# A fuzz build leaves the virtual printer out, so the service comes along as
# source.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/sim/maintenance/maintenance_service.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
