#pragma once
// A calculation benchmark times runs that solve: a failed run marks its
// benchmark as failed with the run's last message, and the program then ends
// with a non-zero status (bench_main.cpp).
#include <benchmark/benchmark.h>

#include <string>

namespace quella::testing {

inline void FailRun(benchmark::State& st, const std::string& message)
{
    const std::string text = "the calculation failed: " + (message.empty() ? std::string("no message") : message);
    st.SkipWithError(text.c_str());
}

}  // namespace quella::testing
