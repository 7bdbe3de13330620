// The shared library is made of rollwise_core; this unit only gives the target a source.
