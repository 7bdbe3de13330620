# The table of exported functions drives these tests: configuring checks it
# against the public header and writes the list the tests call from.
include(${PROJECT_SOURCE_DIR}/cmake/exports.cmake)
set(exports_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
rollwise_export_table(${ROLLWISE_PUBLIC_INCLUDE_DIR}/rollwise.h ${PROJECT_SOURCE_DIR}/cmake/exports.txt
  ${exports_generated}/exported_functions.h)
target_include_directories(${suite_target} PRIVATE ${exports_generated})

# The shared library's dynamic symbols are the table, no more and no less.
add_dependencies(${suite_target} rollwise)
add_test(NAME Exports.SharedLibraryExportsExactlyTheTable
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:rollwise>
    -DTABLE=${PROJECT_SOURCE_DIR}/cmake/exports.txt -P ${dir}/check_exports.cmake)
