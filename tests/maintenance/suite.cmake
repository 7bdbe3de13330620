# The virtual printer's maintenance service is tested on its own as well.
target_link_libraries(${suite_target} PRIVATE rollwise_vprinter_maintenance)
