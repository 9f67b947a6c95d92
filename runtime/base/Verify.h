#pragma once
// VERIFY: a broken invariant of our own code. It stops the program with the place that broke,
// in every build type; bad content never reaches a VERIFY (it is logged and refused instead).

#include <cstdio>
#include <cstdlib>

#define VERIFY(cond)                                                                                         \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "VERIFY(%s) failed at %s:%d\n", #cond, __FILE__, __LINE__);                 \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

#define VERIFY_NOT_REACHED() VERIFY(false && "not reached")
