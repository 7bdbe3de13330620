list(APPEND ROLLWISE_SOURCES
  sdk/api_events.cpp sdk/api_library.cpp sdk/api_memory_ports.cpp sdk/api_port.cpp
  sdk/handle.cpp sdk/logging.cpp sdk/open_sequence.cpp sdk/received_handler.cpp
  sdk/registry.cpp sdk/status.cpp)
