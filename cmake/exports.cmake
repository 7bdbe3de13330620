# rollwise_export_table(<header> <table> <generated>)
#
# The table of exported functions (cmake/exports.txt) against the public
# header: every name in the table must be declared there with JX_API, and
# every JX_API declaration must have its row, or configuring stops with the
# names that differ. Then writes <generated>, a C++ header with one line per
# exported function for the tests that call them all:
#
#   X(name, takes_handle, has_integer_parameter, call)
#
# where takes_handle is 1 when the first parameter is a JX_HANDLE, and call
# is the function called with `h` as that handle (or no handle) and every
# other argument zero or null.
function(rollwise_export_table header table generated)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header} ${table})
  file(STRINGS ${table} table_names REGEX "^[A-Za-z_][A-Za-z0-9_]*$")

  file(READ ${header} text)
  # The macro's own definitions are not declarations.
  string(REGEX REPLACE "#define JX_API[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "JX_API[^;]*" declarations "${text}")

  set(lines "")
  set(declared "")
  foreach(declaration ${declarations})
    string(REGEX REPLACE "[ \t\n]+" " " declaration "${declaration}")
    if(NOT declaration MATCHES "^JX_API [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*) ?\\((.*)\\) ?$")
      message(FATAL_ERROR "exports: cannot read the declaration \"${declaration}\" in ${header}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(parameters "${CMAKE_MATCH_2}")
    list(APPEND declared ${name})
    # A callback parameter's own parameter list is no parameter of ours.
    set(previous "")
    while(NOT parameters STREQUAL previous)
      set(previous "${parameters}")
      string(REGEX REPLACE "\\(([^()]*)\\)" "" parameters "${parameters}")
    endwhile()
    string(STRIP "${parameters}" parameters)
    if(parameters STREQUAL "void" OR parameters STREQUAL "")
      set(parameters "")
    endif()
    string(REPLACE "," ";" parameter_list "${parameters}")
    set(takes_handle 0)
    set(has_integer 0)
    set(arguments "")
    set(index 0)
    foreach(parameter ${parameter_list})
      string(STRIP "${parameter}" parameter)
      if(index EQUAL 0 AND parameter MATCHES "^JX_HANDLE ")
        set(takes_handle 1)
        list(APPEND arguments "h")
      else()
        list(APPEND arguments "{}")
      endif()
      if(parameter MATCHES "^(const )?(int|unsigned|unsigned int|int32_t|uint32_t|int64_t|uint64_t) [A-Za-z_0-9]+$")
        set(has_integer 1)
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    list(JOIN arguments ", " arguments)
    string(APPEND lines "  X(${name}, ${takes_handle}, ${has_integer}, ${name}(${arguments})) \\\n")
  endforeach()

  set(missing ${declared})
  list(REMOVE_ITEM missing ${table_names})
  set(unknown ${table_names})
  list(REMOVE_ITEM unknown ${declared})
  if(missing OR unknown)
    list(JOIN missing "\n  " missing)
    list(JOIN unknown "\n  " unknown)
    message(FATAL_ERROR "The exported functions of ${header} and ${table} differ.\n"
      "Declared but without a row in the table:\n  ${missing}\n"
      "In the table but not declared:\n  ${unknown}\n")
  endif()

  file(CONFIGURE OUTPUT ${generated} CONTENT
"// Generated from ${table} and ${header}: every exported function.
// X(name, takes_handle, has_integer_parameter, call with handle h and zero or null arguments)
#pragma once
#define ROLLWISE_EXPORTED_FUNCTIONS(X) \\
${lines}
")
endfunction()
