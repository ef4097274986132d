#pragma once
// A test that needs something scripts/install-deps.sh provides (the German
// locale, a Python module). Without it the test is skipped on a developer's
// machine, but fails with its reason in CI (CI=true), which runs the script
// first: there a missing dependency is a fault of the set-up, not a reason to
// leave the test out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace quella::testing {

inline bool RunningInCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

}  // namespace quella::testing

// Use in a test body: QUELLA_NEEDS_INSTALLED(condition, "what is missing").
#define QUELLA_NEEDS_INSTALLED(present, missing)                                                  \
    do {                                                                                          \
        if (!(present)) {                                                                         \
            if (::quella::testing::RunningInCi())                                                 \
                FAIL() << (missing) << " (scripts/install-deps.sh provides it; CI must have it)"; \
            else                                                                                  \
                GTEST_SKIP() << (missing) << " (scripts/install-deps.sh provides it)";            \
        }                                                                                         \
    } while (0)
