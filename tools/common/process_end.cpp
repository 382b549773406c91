#include "tools/common/process_end.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DIAG_KEEP_EXIT_HANDLERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DIAG_KEEP_EXIT_HANDLERS 1
#endif
#endif

namespace tools {

int endProcess(int code) {
#ifdef DIAG_KEEP_EXIT_HANDLERS
    return code;
#else
    // What exit() would flush; a failure here is as silent as it is there.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(code);
#endif
}

}  // namespace tools
