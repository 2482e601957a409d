# What `cmake --install` puts under the prefix: the programs in bin/, the example
# parameter file and sweep in share/tembrix2/examples/, the README and its figures in
# share/doc/tembrix2/. Included last, once every program target exists.
include(GNUInstallDirs)

install(TARGETS tembrix2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The companions are built with TEMBRIX_INSPECT; the program alone installs without them.
if(TARGET tembrix2-inspect)
  install(TARGETS tembrix2-inspect tembrix2-params RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The package's commands (tembrix2-plot, tembrix2-sweep) are installed with the package
# by python/CMakeLists.txt.
install(FILES ${PROJECT_SOURCE_DIR}/examples/Tembrix2.dat ${PROJECT_SOURCE_DIR}/examples/sweep.toml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tembrix2/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/example.png ${PROJECT_SOURCE_DIR}/docs/sweep-feasibility.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
