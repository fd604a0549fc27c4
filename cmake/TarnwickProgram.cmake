# tarnwick_program(TARGET): makes the executable TARGET one of Tarnwick's programs. It
# links the version library (for answerVersion). The global property TARNWICK_PROGRAMS
# lists every such program, for the tests that run them all.
function(tarnwick_program target)
  set_property(GLOBAL APPEND PROPERTY TARNWICK_PROGRAMS ${target})
  target_link_libraries(${target} PRIVATE tarnwick_version)
endfunction()
