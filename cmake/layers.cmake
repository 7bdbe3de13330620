# rollwise_layer(<name> SOURCES <.cpp...> HEADERS <.h...> [BELOW <layer...>]
#                [PUBLIC_HEADER] [PLATFORM] [LIBRARIES <item...>])
#
# One layer of the library: the static library rollwise_<name> of its
# sources, linked to the layers BELOW it and nothing else. Its code
# compiles against include roots in the build tree alone, never against the
# source tree: layers/<name>/ holds a link to each of the layer's own
# headers, and the roots of the layers below come with their libraries. An
# include that climbs to a layer above therefore names a file that is not
# there, and the build stops at that line. PUBLIC_HEADER adds the public
# header (made from include/rollwise.h.in in the build tree), for the layers
# that define exported functions. A PLATFORM layer (port/posix/, port/win32/)
# keeps its root to itself: the layers above link its code but reach the
# platform only through the platform-neutral headers of port/, so none of
# them can name one platform's classes.
#
# Every header of the layer is also compiled once against those roots (the
# target rollwise_<name>_headers, part of every build), so that a header no
# source of its own layer includes cannot climb unnoticed either.

function(rollwise_layer name)
  cmake_parse_arguments(LAYER "PUBLIC_HEADER;PLATFORM" "" "SOURCES;HEADERS;BELOW;LIBRARIES" ${ARGN})
  set(target rollwise_${name})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})

  # The root is made afresh at every configure, so a header that left the
  # layer leaves its root too.
  file(REMOVE_RECURSE ${root})
  set(probe "// Generated: every header of the ${name} layer, compiled against its include roots.\n")
  foreach(header ${LAYER_HEADERS})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
    string(APPEND probe "#include \"${relative}\"\n")
  endforeach()

  add_library(${target} STATIC ${LAYER_SOURCES})
  if(LAYER_PLATFORM)
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
  if(LAYER_PUBLIC_HEADER)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${ROLLWISE_PUBLIC_INCLUDE_DIR}>)
    target_compile_definitions(${target} PUBLIC ROLLWISE_BUILD)
  endif()
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  foreach(below ${LAYER_BELOW})
    target_link_libraries(${target} PUBLIC rollwise_${below})
  endforeach()
  target_link_libraries(${target} PUBLIC ${LAYER_LIBRARIES})

  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers/${name}_headers.cpp CONTENT "${probe}")
  add_library(${target}_headers OBJECT ${CMAKE_BINARY_DIR}/layers/${name}_headers.cpp)
  target_link_libraries(${target}_headers PRIVATE ${target})
  target_include_directories(${target}_headers PRIVATE ${root})
endfunction()

# The .cpp and .h files directly in `folder`, less the paths in EXCEPT.
function(rollwise_folder_files folder sources_var headers_var)
  cmake_parse_arguments(FOLDER "" "" "EXCEPT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(path ${FOLDER_EXCEPT})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${path})
    list(REMOVE_ITEM headers ${PROJECT_SOURCE_DIR}/${path})
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
  set(${headers_var} ${headers} PARENT_SCOPE)
endfunction()

# rollwise_tree_root(<folder> <target...>)
#
# For code outside the library that must not reach into it (the virtual
# printer, the firmware update tool): an include root in the build tree of
# its own, holding links to every header under `folder`, given to each
# target in place of the source tree. Such a target then sees its own
# headers and what the libraries it links bring (the virtual printer: the
# public header, codec/ and base/; the tool: the public header alone), and
# an include of anything else fails to build.
function(rollwise_tree_root folder)
  set(root ${CMAKE_BINARY_DIR}/trees/${folder})
  # Made afresh at each call, so a header that left the folder leaves too.
  file(REMOVE_RECURSE ${root})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(directory ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
  endforeach()
  foreach(target ${ARGN})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endforeach()
endfunction()
