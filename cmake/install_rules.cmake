# What `cmake --install` puts in place: the two tools (tools/CMakeLists.txt),
# the libraries with their headers under include/diagreporter/ in the source
# layout, a CMake package (find_package(diagreporter) gives diagreporter::pv,
# diagreporter::nandinfo, ...) and diagreporter.pc for pkg-config.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DIAG_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/diagreporter)
set(DIAG_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/diagreporter)

# In link order, lowest first. tools_common stays behind: it is the tools'
# command-line frame, not a library for others.
set(DIAG_INSTALLED_LIBRARIES pv platform platform_sim reporter nandinfo components)

foreach(_lib IN LISTS DIAG_INSTALLED_LIBRARIES)
  get_target_property(_type ${_lib} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${_lib} INTERFACE $<INSTALL_INTERFACE:${DIAG_INSTALL_INCLUDEDIR}>)
    target_compile_features(${_lib} INTERFACE cxx_std_20)
  else()
    target_include_directories(${_lib} PUBLIC $<INSTALL_INTERFACE:${DIAG_INSTALL_INCLUDEDIR}>)
    target_compile_features(${_lib} PUBLIC cxx_std_20)
    # Names like libpv.a would clash with other projects' in a shared lib/.
    set_target_properties(${_lib} PROPERTIES OUTPUT_NAME diagreporter_${_lib} EXPORT_NAME ${_lib})
  endif()
endforeach()

# Libraries built with the sanitizers only link into programs that have them.
if(DIAG_SANITIZE)
  set(DIAG_INSTALLED_LINK_FLAGS -fsanitize=address,undefined)
  target_link_options(pv INTERFACE $<INSTALL_INTERFACE:${DIAG_INSTALLED_LINK_FLAGS}>)
else()
  set(DIAG_INSTALLED_LINK_FLAGS "")
endif()

install(TARGETS ${DIAG_INSTALLED_LIBRARIES}
  EXPORT diagreporterTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Headers include each other as "pv/value.hpp", "nandinfo/parsers/...", so
# each folder keeps its place under the include root.
foreach(_dir pv platform reporter components nandinfo)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir}/
    DESTINATION ${DIAG_INSTALL_INCLUDEDIR}/${_dir}
    FILES_MATCHING PATTERN "*.hpp" PATTERN "*.def")
endforeach()

install(EXPORT diagreporterTargets
  NAMESPACE diagreporter::
  FILE diagreporterTargets.cmake
  DESTINATION ${DIAG_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/diagreporterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/diagreporterConfig.cmake
  INSTALL_DESTINATION ${DIAG_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/diagreporterConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/diagreporterConfig.cmake
  ${PROJECT_BINARY_DIR}/package/diagreporterConfigVersion.cmake
  DESTINATION ${DIAG_INSTALL_CMAKEDIR})

# The .pc file finds the prefix from its own place, so that it is right for
# any --prefix given at install time.
file(RELATIVE_PATH DIAG_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" DIAG_PC_TO_PREFIX "${DIAG_PC_TO_PREFIX}")
set(DIAG_PC_LIBS "")
set(_reversed ${DIAG_INSTALLED_LIBRARIES})
list(REVERSE _reversed)
foreach(_lib IN LISTS _reversed)
  get_target_property(_type ${_lib} TYPE)
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    string(APPEND DIAG_PC_LIBS " -ldiagreporter_${_lib}")
  endif()
endforeach()
string(JOIN " " DIAG_PC_LINK_FLAGS ${DIAG_INSTALLED_LINK_FLAGS})
configure_file(${PROJECT_SOURCE_DIR}/cmake/diagreporter.pc.in ${PROJECT_BINARY_DIR}/package/diagreporter.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/diagreporter.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
