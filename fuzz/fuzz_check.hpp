// A broken promise of the code under test, found by a fuzz target: the message
// goes to standard error and the process traps, which libFuzzer reports as a
// crash and keeps the input that caused it.
#pragma once

#include <cstdio>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            __builtin_trap();                                                                  \
        }                                                                                      \
    } while (false)
