list(APPEND ROLLWISE_SOURCES
  port/filter.cpp port/io.cpp port/io_base.cpp port/memory_ports.cpp port/thread_io.cpp)
