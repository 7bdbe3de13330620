# The layer order holds (and the virtual printer, which plays the far end,
# sees only the public header, codec/ and base/, while the firmware update
# tool sees only the public header): each layer's code,
# compiled as the build compiles it, finds the headers of its own and lower
# layers and none of the layers above. One test per layer; each refused header must fail for want of the
# file itself, and each allowed one must compile, so that a test cannot pass
# because the compiler failed for another reason. Headers are separated by
# commas.
#
#   layer         refused                                           allowed
set(rollwise_layer_cases
  "base|port/io.h,imaging/bit_image.h|base/clock.h"
  "codec|sdk/handle.h,maintenance/exchange.h,port/io.h|codec/packet_stream_codec.h,codec/status_codec.h,base/byte_order.h"
  "imaging|port/io.h,sdk/handle.h|imaging/bit_image.h,base/guarded.h"
  "port|port/posix/socket_io_posix.h,sdk/handle.h,imaging/bit_image.h|port/thread_io.h"
  "port_posix|sdk/handle.h,codec/packet_codec.h|port/posix/socket_io_posix.h"
  "sdk|printer/printer_state.h,maintenance/maintenance_state.h,imaging/bit_image.h,port/posix/socket_io_posix.h|sdk/handle.h,port/platform_ports.h,rollwise.h"
  "printer|maintenance/maintenance_state.h|printer/printer_state.h,imaging/raster_pipeline.h"
  "maintenance|printer/printer_state.h,imaging/bit_image.h|maintenance/exchange.h"
  "netprov|sdk/handle.h,maintenance/exchange.h,printer/printer_state.h,port/posix/udp_client_io_posix.h|netprov/udp_broadcast_handler.h,codec/config_codec.h,rollwise.h"
  "vprinter|sdk/handle.h,port/io.h,imaging/bit_image.h,maintenance/exchange.h,netprov/udp_broadcast_handler.h|sim/context.h,codec/packet_codec.h,base/byte_order.h,rollwise.h")
if(TARGET flashdesk_app)
  list(APPEND rollwise_layer_cases
    "tool|sdk/handle.h,port/io.h,port/posix/socket_io_posix.h,codec/packet_codec.h,base/byte_order.h,imaging/bit_image.h,printer/printer_state.h,sim/context.h|tool/proto_work_object.h,rollwise.h")
endif()

foreach(case ${rollwise_layer_cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 refused)
  list(GET fields 2 allowed)
  set(target rollwise_${layer})
  if(layer STREQUAL "tool")
    set(target flashdesk_app)
  endif()
  add_test(NAME LayerOrder.${layer}
    COMMAND ${CMAKE_COMMAND}
      -DCOMPILER=${CMAKE_CXX_COMPILER}
      "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,,>"
      "-DDEFINES=$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,,>"
      -DREFUSED=${refused} -DALLOWED=${allowed}
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layers/${layer}
      -P ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)
endforeach()
