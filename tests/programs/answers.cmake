# Runs PROGRAM --version and PROGRAM --help (cmake -DPROGRAM=... -DNAME=... -DVERSION=...
# -P answers.cmake). Each must exit 0 at once with nothing on standard error: --version
# printing exactly "NAME VERSION", --help its usage on standard output.
function(expect_answer option pattern)
  execute_process(COMMAND ${PROGRAM} ${option} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(NOT status STREQUAL "0" OR NOT out MATCHES "${pattern}" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${NAME} ${option}: status ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

string(REPLACE "." "\\." version_pattern "${VERSION}")
expect_answer(--version "^${NAME} ${version_pattern}\n$")
expect_answer(--help "^usage: ${NAME} ")
