#pragma once
// The one guard for a flag set around a call: it sets the flag and puts back the
// value the flag had when the scope ends, by a return or an exception alike, so
// scopes of the same flag nest.
// Header only: the windows' layers, which link no core library, use it too.
#include <type_traits>
#include <utility>

namespace quella {

template <class T>
class ScopedFlag {
public:
    // Sets the flag to the given value.
    ScopedFlag(T& flag, T value) : flag_(flag), old_(std::move(flag)) { flag_ = std::move(value); }
    // Sets the flag on: true, or -1 for the program's numeric flags.
    explicit ScopedFlag(T& flag) : ScopedFlag(flag, On()) {}
    ~ScopedFlag() { flag_ = std::move(old_); }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    static T On()
    {
        if constexpr (std::is_same_v<T, bool>)
            return true;
        else
            return T(-1);
    }

    T& flag_;
    T old_;
};

}  // namespace quella
