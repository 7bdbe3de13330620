target_link_libraries(${suite_target} PRIVATE rollwise_vprinter)
# The render tests drive the print engine directly and run the preview
# program; both come from sim/render.
if(TARGET rollwise_render)
  target_link_libraries(${suite_target} PRIVATE rollwise_render)
  add_dependencies(${suite_target} rollwise-render)
endif()
