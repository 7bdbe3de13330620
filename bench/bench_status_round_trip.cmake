# The floor is a plain C client and pong server with POSIX threads.
find_package(Threads REQUIRED)
target_sources(${bench_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/status_floor.c)
target_link_libraries(${bench_target} PRIVATE Threads::Threads)
