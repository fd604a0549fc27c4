# tarnwick_program(TARGET): makes the executable TARGET one of Tarnwick's programs. It
# links the version library (for answerVersion) and installs the program into bin/ with
# its hand-written man page docs/man/TARGET.1. The global property TARNWICK_PROGRAMS
# lists every such program, for the tests that run them all.
function(tarnwick_program target)
  set_property(GLOBAL APPEND PROPERTY TARNWICK_PROGRAMS ${target})
  target_link_libraries(${target} PRIVATE tarnwick_version)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/${target}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
