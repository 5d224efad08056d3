#pragma once
// An invariant a fuzz target checks on every input. A broken one aborts, so
// libFuzzer keeps the input as a crash, with the reason printed before it.
#include <QString>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                                    \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, \
                         #condition);                                                 \
            fuzzcheck::detail(__VA_ARGS__);                                           \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

namespace fuzzcheck {
inline void detail() {}
inline void detail(const QString& what)
{
    std::fprintf(stderr, "  %s\n", what.toUtf8().constData());
}
}
