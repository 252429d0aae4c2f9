#pragma once
// A property a fuzz target finds broken ends the run as a crash, so that
// libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace ruvo::fuzz {

inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace ruvo::fuzz
