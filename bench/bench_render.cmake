target_link_libraries(${bench_target} PRIVATE rollwise_render)
