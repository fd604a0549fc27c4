# tarnwick_program(TARGET): makes the executable TARGET one of Tarnwick's programs. It
# links the version library (for answerVersion) and installs the program into bin/ with
# its hand-written man page docs/man/TARGET.1, whose source path the target property
# TARNWICK_MAN_PAGE holds for the tests. The global property TARNWICK_PROGRAMS lists
# every such program, for the tests that run them all.
function(tarnwick_program target)
  set_property(GLOBAL APPEND PROPERTY TARNWICK_PROGRAMS ${target})
  target_link_libraries(${target} PRIVATE tarnwick_version)
  set(man_page ${PROJECT_SOURCE_DIR}/docs/man/${target}.1)
  set_target_properties(${target} PROPERTIES TARNWICK_MAN_PAGE ${man_page})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
