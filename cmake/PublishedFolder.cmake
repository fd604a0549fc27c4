# tarnwick_publish_folder(TARGET FOLDER): makes the headers of FOLDER (a path below the
# source root, such as src/core or tools/scan) includable by the targets that link TARGET,
# and by TARGET itself, as "<last part of FOLDER>/..." for src/ folders ("core/store/
# prices_file.h") and as "tools/<program>/..." for a program's own library. Each library
# publishes only its own folder: a symbolic link to it in a folder of the build tree that
# holds nothing else, so an include of a layer the target does not link fails to compile.
function(tarnwick_publish_folder target folder)
  if(folder MATCHES "^src/(.+)$")
    set(written_as ${CMAKE_MATCH_1})
  else()
    set(written_as ${folder})
  endif()
  set(published ${CMAKE_BINARY_DIR}/published/${target})
  get_filename_component(parent ${published}/${written_as} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${published}/${written_as} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${published})
endfunction()
