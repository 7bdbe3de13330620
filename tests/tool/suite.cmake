# The tool's tests build windows and workers of the tool's own library and
# use the printer library as the tool does, through the shared library: the
# static core that the other suites link is taken out. The packet codecs
# stay, to read back what the tool sent; Qt Test drives the widgets, and the
# suite's own main() creates the application object.
if(NOT TARGET flashdesk_app)
  set_property(TARGET ${suite_target} PROPERTY SOURCES ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  set_property(TARGET ${suite_target} PROPERTY LINK_LIBRARIES GTest::gtest GTest::gtest_main)
  return()
endif()
find_package(Qt5 REQUIRED COMPONENTS Test)
target_sources(${suite_target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gui_test_main.cpp)
set_property(TARGET ${suite_target} PROPERTY LINK_LIBRARIES flashdesk_app Qt5::Test rollwise_codec GTest::gtest)
set_property(TARGET ${suite_target} PROPERTY AUTOMOC ON)
