# tarnwick_program(TARGET): makes the executable TARGET one of Tarnwick's programs. It
# links the version library (for answerVersion) and installs the program into bin/ with
# its hand-written man page packaging/man/TARGET.1, whose source path the target property
# TARNWICK_MAN_PAGE holds for the tests. The global property TARNWICK_PROGRAMS lists
# every such program, for the tests that run them all.
#
# The man page is installed as Debian wants it, compressed with gzip -9n (no name and no
# time stamp inside, so that the same page always gives the same bytes). It is compressed
# into the build folder as part of building the program, so that `cmake --install` and
# cpack find it after a build of the programs alone.
find_program(TARNWICK_GZIP gzip REQUIRED)

function(tarnwick_program target)
  set_property(GLOBAL APPEND PROPERTY TARNWICK_PROGRAMS ${target})
  target_link_libraries(${target} PRIVATE tarnwick_version)
  set(man_page ${PROJECT_SOURCE_DIR}/packaging/man/${target}.1)
  set_target_properties(${target} PROPERTIES TARNWICK_MAN_PAGE ${man_page})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cpack's, or `cmake --install --strip`) also loses the sections
  # that only name the compilers and tools that made the program (.comment, .note), as
  # Debian's own packages do; plain strip keeps them.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

  set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${target}.1)
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${man_page} ${copy}
    COMMAND ${TARNWICK_GZIP} -9nf ${copy}
    DEPENDS ${man_page}
    COMMENT "Compressing the man page ${target}.1"
    VERBATIM)
  add_custom_target(${target}_man_page DEPENDS ${copy}.gz)
  add_dependencies(${target} ${target}_man_page)
  install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
