# The Windows cross build for this processor: see
# toolchain-mingw-w64.cmake.
set(ROLLWISE_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)
