# Installs the build tree into WORK_DIR/prefix and uses it from outside:
# the installed tools run on their embedded device, the consumer project finds
# the CMake package (and is refused a version the package cannot serve), and
# the same program builds from the pkg-config file alone. The scratch
# directory stays behind when a step fails, for a look at what went wrong.
foreach(_var BUILD_DIR WORK_DIR CONSUMER_DIR GENERATOR CXX_COMPILER VERSION LIBDIR)
  if("${${_var}}" STREQUAL "")
    message(FATAL_ERROR "check_install.cmake needs -D${_var}=...")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_rc}):\n${_out}\n${_err}")
  endif()
  set(STEP_OUTPUT "${_out}" PARENT_SCOPE)
endfunction()

set(_prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${_prefix})

foreach(_file
    bin/diagreport bin/nandinfo
    ${LIBDIR}/libdiagreporter_pv.a ${LIBDIR}/libdiagreporter_platform.a ${LIBDIR}/libdiagreporter_platform_sim.a
    ${LIBDIR}/libdiagreporter_reporter.a ${LIBDIR}/libdiagreporter_nandinfo.a ${LIBDIR}/libdiagreporter_components.a
    ${LIBDIR}/cmake/diagreporter/diagreporterConfig.cmake
    ${LIBDIR}/cmake/diagreporter/diagreporterConfigVersion.cmake
    ${LIBDIR}/cmake/diagreporter/diagreporterTargets.cmake
    ${LIBDIR}/pkgconfig/diagreporter.pc
    include/diagreporter/pv/value.hpp
    include/diagreporter/platform/sim/device.hpp
    include/diagreporter/nandinfo/parsers/ftl_parser.hpp
    include/diagreporter/components/component_classes.hpp)
  if(NOT EXISTS ${_prefix}/${_file})
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()
file(GLOB_RECURSE _strays ${_prefix}/include/*.cpp ${_prefix}/include/*CMakeLists.txt)
if(_strays)
  message(FATAL_ERROR "sources installed among the headers: ${_strays}")
endif()

# The tools carry the default device with them, so they work from anywhere.
foreach(_tool diagreport nandinfo)
  run_step("${_tool} --version" ${_prefix}/bin/${_tool} --version)
  if(NOT STEP_OUTPUT MATCHES "^${_tool} ${VERSION}\ncommit [0-9a-z]+\ncompiler [^\n]+\n$")
    message(FATAL_ERROR "${_tool} --version printed '${STEP_OUTPUT}'")
  endif()
endforeach()
run_step("installed nandinfo health" ${_prefix}/bin/nandinfo health --format json --quiet --state ${WORK_DIR}/state)
if(NOT STEP_OUTPUT MATCHES "\"result\"")
  message(FATAL_ERROR "installed nandinfo health gave no result:\n${STEP_OUTPUT}")
endif()

set(_configure ${CMAKE_COMMAND} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${_prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(BUILD_TYPE)
  list(APPEND _configure -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()

# A later major version than the one installed is refused.
string(REGEX MATCH "^[0-9]+" _major "${VERSION}")
math(EXPR _next_major "${_major} + 1")
execute_process(COMMAND ${_configure} -DDIAGREPORTER_WANTED=${_next_major}.0
                        -S ${CONSUMER_DIR} -B ${WORK_DIR}/refused
                RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
if(_rc EQUAL 0)
  message(FATAL_ERROR "find_package(diagreporter ${_next_major}.0) accepted version ${VERSION}")
endif()

run_step("configuring the consumer" ${_configure} -DDIAGREPORTER_WANTED=${VERSION}
         -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer)
run_step("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run_step("running the consumer" ${WORK_DIR}/consumer/consumer)
message(STATUS "consumer: ${STEP_OUTPUT}")

# The same program from the pkg-config file alone (which carries the
# sanitizer flags of a sanitized build, too).
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${_prefix}/${LIBDIR}/pkgconfig)
  run_step("pkg-config" ${PKG_CONFIG} --cflags --libs diagreporter)
  string(STRIP "${STEP_OUTPUT}" _flags)
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  run_step("building with pkg-config flags" ${CXX_COMPILER} -std=c++20 ${CONSUMER_DIR}/main.cpp ${_flags}
           -o ${WORK_DIR}/pkg-config-consumer)
  run_step("running the pkg-config consumer" ${WORK_DIR}/pkg-config-consumer)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
