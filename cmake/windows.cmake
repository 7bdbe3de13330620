# The Windows build: rollwise.dll for i686 or x86_64, cross-built with
# MinGW-w64 (cmake/toolchain-*-w64-mingw32.cmake). The third-party libraries
# come from ROLLWISE_WIN_DEPS, the prefix scripts/build-win-deps fills from
# Debian's source packages; they are linked in statically, as are the C++
# runtime and winpthreads, so the DLL needs nothing outside Windows itself.

set(ROLLWISE_WIN_DEPS "" CACHE PATH "prefix of the third-party libraries built by scripts/build-win-deps")
if(NOT ROLLWISE_WIN_DEPS OR NOT EXISTS ${ROLLWISE_WIN_DEPS}/lib/libpng.a)
  message(FATAL_ERROR "ROLLWISE_WIN_DEPS must name the prefix scripts/build-win-deps made (got '${ROLLWISE_WIN_DEPS}')")
endif()

# Windows 7 and later: SetupAPI's device properties, CancelIoEx.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
# The C++ runtime formats with the C99 printf (__USE_MINGW_ANSI_STDIO), so
# the format checks must know %zu and %lld: see base/printf_format.h.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 ROLLWISE_PRINTF=gnu_printf)

function(rollwise_win_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${ROLLWISE_WIN_DEPS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${ROLLWISE_WIN_DEPS}/include)
endfunction()
rollwise_win_library(ZLIB::ZLIB libz.a)
rollwise_win_library(PNG::PNG libpng.a)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
rollwise_win_library(JPEG::JPEG libjpeg.a)
rollwise_win_library(GIF::GIF libgif.a)
rollwise_win_library(PkgConfig::QRENCODE libqrencode.a)
set(JBIG_LIBRARY ${ROLLWISE_WIN_DEPS}/lib/libjbig.a)
set(JBIG_INCLUDE_DIR ${ROLLWISE_WIN_DEPS}/include)
set(ROLLWISE_PLATFORM_LIBRARIES ws2_32 iphlpapi setupapi advapi32)

# The module definition file of the DLL, from the table of exported
# functions: what Microsoft's linker needs to make an import library
# (lib.exe /def or dlltool), and what the DLL exports, nothing else.
function(rollwise_write_def table def)
  file(STRINGS ${table} names REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
  set(text "; rollwise.dll: the exported functions, cdecl, undecorated.\nLIBRARY rollwise.dll\nEXPORTS\n")
  foreach(name ${names})
    string(APPEND text "  ${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${def} CONTENT "${text}")
endfunction()

function(rollwise_windows_dll)
  set(def ${CMAKE_BINARY_DIR}/rollwise.def)
  rollwise_write_def(${PROJECT_SOURCE_DIR}/cmake/exports.txt ${def})
  add_library(rollwise SHARED cmake/empty.cpp ${def})
  set_target_properties(rollwise PROPERTIES PREFIX "" OUTPUT_NAME rollwise IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")
  target_link_libraries(rollwise PRIVATE -Wl,--whole-archive ${layer_targets} -Wl,--no-whole-archive)
  # Nothing but Windows' own DLLs at run time; no symbol exported by
  # accident (the .def names them all); a release DLL without symbols.
  target_link_options(rollwise PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-undefined
    -Wl,--exclude-all-symbols $<$<CONFIG:Release>:-s>)
  target_include_directories(rollwise INTERFACE $<BUILD_INTERFACE:${ROLLWISE_PUBLIC_INCLUDE_DIR}>)

  # The import library for Microsoft's linker, made from the .def file.
  set(mslib ${CMAKE_BINARY_DIR}/rollwise.lib)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(machine i386)
  else()
    set(machine i386:x86-64)
  endif()
  add_custom_command(OUTPUT ${mslib}
    COMMAND ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool -m ${machine} -d ${def} -D rollwise.dll -l ${mslib}
    DEPENDS ${def} rollwise VERBATIM)
  add_custom_target(rollwise_mslib ALL DEPENDS ${mslib})

  # The examples as Windows programs.
  file(GLOB example_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.c)
  set(example_targets "")
  foreach(src ${example_sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE rollwise)
    target_link_options(${name} PRIVATE -static -static-libgcc $<$<CONFIG:Release>:-s>)
    list(APPEND example_targets ${name})
  endforeach()

  # The zip: rollwise-<version>-win32.zip or -win64.zip.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(flavour win32)
  else()
    set(flavour win64)
  endif()
  set(stage ${CMAKE_BINARY_DIR}/rollwise-${PROJECT_VERSION}-${flavour})
  set(zip ${CMAKE_BINARY_DIR}/rollwise-${PROJECT_VERSION}-${flavour}.zip)
  set(example_files "")
  foreach(name ${example_targets})
    list(APPEND example_files $<TARGET_FILE:${name}>)
  endforeach()
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/bin ${stage}/lib ${stage}/include ${stage}/examples
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:rollwise> ${stage}/bin/
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_LINKER_FILE:rollwise> ${mslib} ${def} ${stage}/lib/
    COMMAND ${CMAKE_COMMAND} -E copy ${ROLLWISE_PUBLIC_INCLUDE_DIR}/rollwise.h ${stage}/include/
    COMMAND ${CMAKE_COMMAND} -E copy ${example_files} ${example_sources} ${stage}/examples/
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/windows/README.txt ${stage}/README.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip
      rollwise-${PROJECT_VERSION}-${flavour}
    DEPENDS rollwise rollwise_mslib ${example_targets} ${PROJECT_SOURCE_DIR}/docs/windows/README.txt
    VERBATIM)
  add_custom_target(rollwise_zip ALL DEPENDS ${zip})

  if(ROLLWISE_BUILD_TESTS)
    add_subdirectory(tests/windows)
  endif()
endfunction()
