# Flashdesk's figures: the window's start and the event loop during an
# update. Built like the tool: the shared library and the tool's own
# library, not the static core.
if(NOT TARGET flashdesk_app)
  set_target_properties(${bench_target} PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
find_package(Qt5 REQUIRED COMPONENTS Test)
set_property(TARGET ${bench_target} PROPERTY LINK_LIBRARIES flashdesk_app Qt5::Test)
target_include_directories(${bench_target} PRIVATE ${CMAKE_SOURCE_DIR})
if(TARGET rollwise-vprinter)
  add_dependencies(${bench_target} rollwise-vprinter)
endif()
