# A fuzz build leaves the virtual printer out, so its print engine is added
# here on its own.
if(NOT TARGET rollwise_render)
  add_subdirectory(${CMAKE_SOURCE_DIR}/sim/render ${CMAKE_BINARY_DIR}/sim/render)
endif()
target_link_libraries(${name} PRIVATE rollwise_render)
# Unoptimised dot loops would spend the fuzzer's time on drawing.
target_compile_options(rollwise_render PRIVATE -O1)
