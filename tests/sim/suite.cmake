target_link_libraries(${suite_target} PRIVATE rollwise_vprinter)
