target_link_libraries(${suite_target} PRIVATE util)

# The Windows build's INI reader, against inih itself (it is plain C++, so
# it builds here too), apart from the suite, whose reader is inih.
add_executable(windows_ini_reader_check ${CMAKE_CURRENT_SOURCE_DIR}/port/windows_ini_reader_check.cpp
  ${PROJECT_SOURCE_DIR}/port/win32/ini_text_win32.cpp)
target_include_directories(windows_ini_reader_check PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(windows_ini_reader_check PRIVATE GTest::gtest GTest::gtest_main PkgConfig::INIH)
gtest_discover_tests(windows_ini_reader_check DISCOVERY_TIMEOUT 60)
