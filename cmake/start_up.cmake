# How the tools start. A tool run is short (`nandinfo --version`, one
# `diagreport` section), so loading shared libraries is a large part of it:
# the C++ runtime (libstdc++, libgcc_s and, through them, libm) is linked into
# the tools themselves, which then load only the C library at start (the
# archive library is opened when an archive is written). The sanitizer builds
# keep the shared runtime, which their run-time libraries expect.
function(diag_fast_start)
  if(DIAG_SANITIZE OR DIAG_TSAN OR DIAG_BUILD_FUZZ)
    return()
  endif()
  foreach(_target IN LISTS ARGN)
    target_link_options(${_target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed -Wl,-O1)
  endforeach()
endfunction()
