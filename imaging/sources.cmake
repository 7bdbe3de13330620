list(APPEND ROLLWISE_SOURCES
  imaging/debug_channel.cpp imaging/text_encoding.cpp)
