# Writes the completion scripts that PROGRAM (nandinfo) makes from its command
# table: OUTPUT_DIR/nandinfo for bash and OUTPUT_DIR/_nandinfo for zsh.
file(MAKE_DIRECTORY ${OUTPUT_DIR})
foreach(_shell bash zsh)
  if(_shell STREQUAL "bash")
    set(_file ${OUTPUT_DIR}/nandinfo)
  else()
    set(_file ${OUTPUT_DIR}/_nandinfo)
  endif()
  execute_process(COMMAND ${PROGRAM} completion ${_shell} OUTPUT_FILE ${_file} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} completion ${_shell} failed: ${_rc}")
  endif()
endforeach()
