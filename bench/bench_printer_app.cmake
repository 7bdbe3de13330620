# The printer application's figures: the real application process, driven
# over IPP with libcups, built like its test suite (the shared library and
# the application's own library, not the static core).
if(NOT TARGET rollwise-printer-app)
  set_target_properties(${bench_target} PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
target_sources(${bench_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/printer_app/harness.cpp)
target_include_directories(${bench_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
set_property(TARGET ${bench_target} PROPERTY LINK_LIBRARIES rollwise_printer_app PkgConfig::STB)
add_dependencies(${bench_target} rollwise-printer-app rollwise-vprinter)
