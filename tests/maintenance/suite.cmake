# The virtual printer's maintenance service is tested on its own as well.
target_link_libraries(${suite_target} PRIVATE rollwise_vprinter_maintenance)
# Some tests play the device on a pseudo-terminal.
target_link_libraries(${suite_target} PRIVATE util)
