# The markup engine and its printer commands, as rollwise print runs them.
target_sources(${bench_target} PRIVATE ${CMAKE_SOURCE_DIR}/cli/printer_sink.cpp)
target_link_libraries(${bench_target} PRIVATE rollwise_markup PkgConfig::STB)
if(TARGET rollwise_cli)
  add_dependencies(${bench_target} rollwise_cli)
endif()
