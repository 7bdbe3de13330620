# The command line is tested as users run it: the rollwise program, the
# virtual printer and the SDK's shared library, as processes.
add_dependencies(${suite_target} rollwise_cli)
target_link_libraries(${suite_target} PRIVATE rollwise_markup)
target_compile_definitions(${suite_target} PRIVATE ROLLWISE_CLI="$<TARGET_FILE:rollwise_cli>")
