target_link_libraries(${suite_target} PRIVATE util)
# A program on the shared library alone, run many times by the tests of
# what happens when a program ends.
add_executable(close_then_exit ${dir}/close_then_exit.c)
target_link_libraries(close_then_exit PRIVATE rollwise)
add_dependencies(${suite_target} close_then_exit)
target_compile_definitions(${suite_target} PRIVATE CLOSE_THEN_EXIT="$<TARGET_FILE:close_then_exit>")
