target_link_libraries(${suite_target} PRIVATE util)

# The public header must stay valid C99 under the strictest warnings; the
# C side is linked in so the header test can compare the two languages.
add_library(public_header_c_check OBJECT ${CMAKE_CURRENT_LIST_DIR}/public_header_c_check.c)
set_target_properties(public_header_c_check PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(public_header_c_check PRIVATE -Wall -Wextra -pedantic -Werror)
target_include_directories(public_header_c_check PRIVATE ${ROLLWISE_PUBLIC_INCLUDE_DIR})
target_link_libraries(${suite_target} PRIVATE public_header_c_check)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/public_header_test.cpp PROPERTIES COMPILE_OPTIONS "-pedantic;-Werror")
target_compile_definitions(${suite_target} PRIVATE ROLLWISE_PROJECT_VERSION="${PROJECT_VERSION}")

# A program on the shared library alone, run many times by the tests of
# what happens when a program ends.
add_executable(close_then_exit ${dir}/close_then_exit.c)
target_link_libraries(close_then_exit PRIVATE rollwise)
add_dependencies(${suite_target} close_then_exit)
target_compile_definitions(${suite_target} PRIVATE CLOSE_THEN_EXIT="$<TARGET_FILE:close_then_exit>")

# The README's example of telling why a call failed, run by a test so that
# it stays true.
add_dependencies(${suite_target} why_failed)
target_compile_definitions(${suite_target} PRIVATE WHY_FAILED="$<TARGET_FILE:why_failed>")
