# The update runs against the virtual printer process.
if(TARGET rollwise-vprinter)
  add_dependencies(${bench_target} rollwise-vprinter)
endif()
