# The command line is tested as users run it: the rollwise program, the
# virtual printer and the SDK's shared library, as processes.
target_link_libraries(${suite_target} PRIVATE rollwise_markup)
if(TARGET rollwise_cli)
  add_dependencies(${suite_target} rollwise_cli)
  target_compile_definitions(${suite_target} PRIVATE ROLLWISE_CLI="$<TARGET_FILE:rollwise_cli>")
  # Documents print as receiptline prints them (skipped without node, npm
  # or zbarimg).
  add_test(NAME cli.ReceiptlineCompatibility COMMAND ${PROJECT_SOURCE_DIR}/scripts/receiptline-compat ${CMAKE_BINARY_DIR})
  set_tests_properties(cli.ReceiptlineCompatibility PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
else()
  # Without the program (its packages missing) only the markup is tested.
  set_source_files_properties(${dir}/print_test.cpp ${dir}/device_test.cpp PROPERTIES HEADER_FILE_ONLY ON)
endif()
