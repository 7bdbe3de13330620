target_link_libraries(${name} PRIVATE rollwise_vprinter_maintenance)
