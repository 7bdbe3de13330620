# libzint is the reference the software barcodes are measured against.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
target_include_directories(${bench_target} SYSTEM PRIVATE ${ZINT_INCLUDE_DIR})
target_link_libraries(${bench_target} PRIVATE ${ZINT_LIBRARY})
