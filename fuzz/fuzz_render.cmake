target_link_libraries(${name} PRIVATE rollwise_render)
