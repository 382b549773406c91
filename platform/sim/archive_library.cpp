/*
 * Opens libarchive with dlopen and fills a table of function pointers, one for each name in
 * DIAG_ARCHIVE_FUNCTIONS. Failures end up in the table's `loaded` status, so callers check that
 * before they call through a pointer.
 */
#include "platform/sim/archive_library.hpp"

#include <dlfcn.h>

namespace sim {

namespace {

diag::Status unavailable(std::string what) {
    return diag::Status::described(diag::Reason::Unsupported, {}, std::move(what));
}

ArchiveLibrary load() {
    ArchiveLibrary lib;
    // The library's file name is fixed at build time, never taken from the
    // environment or the profile.
    void* handle = ::dlopen(DIAG_ARCHIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        lib.loaded = unavailable(std::string("the archive library ") + DIAG_ARCHIVE_LIBRARY + " could not be loaded" +
                                 (why != nullptr ? std::string(": ") + why : std::string()));
        return lib;
    }
// Once one name is missing `loaded` is false, so the message names the first missing function; the
// later ones are still looked up.
#define DIAG_ARCHIVE_RESOLVE(name)                                          \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (lib.name == nullptr && lib.loaded)                                  \
        lib.loaded = unavailable(std::string("the archive library ") + DIAG_ARCHIVE_LIBRARY + " has no " #name);
    DIAG_ARCHIVE_FUNCTIONS(DIAG_ARCHIVE_RESOLVE)
#undef DIAG_ARCHIVE_RESOLVE
    return lib;
}

}  // namespace

const ArchiveLibrary& archiveLibrary() {
    // A failed load is kept as well: later calls return the same status without trying again.
    static const ArchiveLibrary lib = load();
    return lib;
}

}  // namespace sim
