list(APPEND ROLLWISE_SOURCES
  port/posix/async_file_io_posix.cpp)
