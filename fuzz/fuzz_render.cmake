target_link_libraries(${name} PRIVATE rollwise_render)
# Unoptimised dot loops would spend the fuzzer's time on drawing.
target_compile_options(rollwise_render PRIVATE -O1)
