# The printer application's suite drives the real application process and
# uses its parts through the shared library, as the application does: the
# static core that the other suites link is taken out.
if(NOT TARGET rollwise-printer-app)
  set_property(TARGET ${suite_target} PROPERTY SOURCES ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  set_property(TARGET ${suite_target} PROPERTY LINK_LIBRARIES GTest::gtest GTest::gtest_main)
  return()
endif()
target_sources(${suite_target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/harness.cpp)
set_property(TARGET ${suite_target} PROPERTY LINK_LIBRARIES rollwise_printer_app PkgConfig::STB GTest::gtest
  GTest::gtest_main)
add_dependencies(${suite_target} rollwise-printer-app)
