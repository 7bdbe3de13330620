# Run by CTest after the suites' discovered tests are defined: tests that
# must have the machine to themselves say so here instead of hoping.
#
# ProgramExit starts two thousand programs in four lanes at once; it keeps
# both cores busy and would stretch the waits of every test beside it.
set_tests_properties(ProgramExit.CloseThenReturnFromMainEndsCleanly PROPERTIES RUN_SERIAL TRUE)
