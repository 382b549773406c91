// The archive library, loaded the first time an archive is written rather
// than linked into every program: most runs never build an archive, and
// loading the library and the ones it pulls in is most of a tool's start-up.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "platform/result.hpp"

namespace sim {

#define DIAG_ARCHIVE_FUNCTIONS(X)              \
    X(archive_write_new)                       \
    X(archive_write_free)                      \
    X(archive_write_add_filter_gzip)           \
    X(archive_write_set_format_pax_restricted) \
    X(archive_write_open_fd)                   \
    X(archive_write_header)                    \
    X(archive_write_data)                      \
    X(archive_write_close)                     \
    X(archive_error_string)                    \
    X(archive_entry_new)                       \
    X(archive_entry_free)                      \
    X(archive_entry_update_pathname_utf8)      \
    X(archive_entry_set_filetype)              \
    X(archive_entry_set_perm)                  \
    X(archive_entry_set_size)                  \
    X(archive_entry_set_mtime)

struct ArchiveLibrary {
    // Success when every function below was found; otherwise Unsupported,
    // saying what went wrong.
    diag::Status loaded;
#define DIAG_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    DIAG_ARCHIVE_FUNCTIONS(DIAG_ARCHIVE_POINTER)
#undef DIAG_ARCHIVE_POINTER
};

// Loads the library on the first call (once per process, from any thread)
// and keeps it loaded.
const ArchiveLibrary& archiveLibrary();

}  // namespace sim
