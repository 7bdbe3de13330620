# The floors call libqrencode and JBIG-KIT's T.85 encoder directly.
target_link_libraries(${bench_target} PRIVATE PkgConfig::QRENCODE ${JBIG_LIBRARY})
