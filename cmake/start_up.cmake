# How the tools start. A tool run is short (`nandinfo --version`, one
# `diagreport` section), so what happens before main is a large part of it:
# - the C++ runtime (libstdc++, libgcc_s) is linked into the tools, which then
#   load only the C library and libm at start (the archive library is opened
#   when an archive is written, and nothing else is linked shared);
# - --as-needed drops any shared library nothing refers to;
# - the relative relocations of a position-independent executable (tens of
#   thousands: every pointer in the generated key tables) are packed where
#   the linker can (DT_RELR), a few kilobytes instead of hundreds to read.
# The tools stay position-independent. The sanitizer and fuzz builds keep
# the shared runtime, which their run-time libraries expect.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" DIAG_LINKER_PACKS_RELOCATIONS)

function(diag_fast_start)
  if(DIAG_SANITIZE OR DIAG_TSAN OR DIAG_BUILD_FUZZ)
    return()
  endif()
  foreach(_target IN LISTS ARGN)
    target_link_options(${_target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed -Wl,-O1)
    if(DIAG_LINKER_PACKS_RELOCATIONS)
      target_link_options(${_target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  endforeach()
endfunction()
