#pragma once
// The desktop's number format for a program started while it stands: the
// program takes its decimal character from the locale when it starts
// ("de_DE.UTF-8" gives ","). The settings before it come back when it goes.

#include <cstdlib>
#include <optional>
#include <string>

namespace quella::testing {

class NumberLocale {
public:
    explicit NumberLocale(const char* name)
    {
        for (const char* v : {"LC_ALL", "LC_NUMERIC"})
            if (const char* was = std::getenv(v)) saved_[v == std::string("LC_ALL") ? 0 : 1] = was;
        ::unsetenv("LC_ALL");
        ::setenv("LC_NUMERIC", name, 1);
    }
    ~NumberLocale()
    {
        restore("LC_ALL", saved_[0]);
        restore("LC_NUMERIC", saved_[1]);
    }
    NumberLocale(const NumberLocale&) = delete;
    NumberLocale& operator=(const NumberLocale&) = delete;

private:
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> saved_[2];
};

// The decimal characters a desktop gives, with the locale that gives each.
struct DecimalLocale {
    const char* locale;
    const char* decimal;  // the program's decimal character there
    char other;           // the separator of the other convention
};
inline constexpr DecimalLocale kDecimalLocales[] = {{"C.UTF-8", ".", ','}, {"de_DE.UTF-8", ",", '.'}};

}  // namespace quella::testing
