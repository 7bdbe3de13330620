# The floors decode with libpng and libjpeg-turbo in plain C.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_sources(${bench_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/decode_floor.c)
target_link_libraries(${bench_target} PRIVATE PNG::PNG JPEG::JPEG)
