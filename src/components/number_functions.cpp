/*
 * Reads numbers from text in the user's format and does a few calculations that return a fallback
 * value instead of failing. TryParse is the core: it walks the text with a Cursor, builds a plain
 * number string and leaves the conversion to from_chars. SmartVal and the division helper both
 * rely on it, the latter through asNumber when an operand is text. The locale is set at
 * construction and decides the decimal, grouping and currency marks.
 */
#include "components/number_functions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace quella {

// Any character but a comma gives a point as decimal, so ';' yields '.' with ',' for grouping. The
// two marks therefore differ.
NumberLocale NumberLocale::fromDecimalChar(char decimalChar, std::string currencySymbol)
{
    NumberLocale l;
    l.decimal = decimalChar == ',' ? ',' : '.';
    l.grouping = l.decimal == ',' ? '.' : ',';
    l.currency = std::move(currencySymbol);
    return l;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A read position in a text it refers to but does not own, so the text must outlive it.
struct Cursor {
    const std::string& s;
    std::size_t i = 0;
    bool atEnd() const { return i >= s.size(); }
    // The '\0' at the end matches no digit, sign or bracket, so callers can test the next
    // character without a bounds check.
    char peek() const { return atEnd() ? '\0' : s[i]; }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(s[i])) ++i;
    }
    bool take(const std::string& word)
    {
        // An empty word would match everywhere, so it counts as absent; this is what switches off
        // an empty currency symbol.
        if (word.empty() || s.compare(i, word.size(), word) != 0) return false;
        i += word.size();
        return true;
    }
};

// &H and &O numbers: at most 32 bits, taken as a signed Long as the platform does.
bool parsePrefixed(const std::string& body, int base, double& out)
{
    if (body.empty()) return false;
    std::uint64_t v = 0;
    for (char c : body) {
        int d;
        if (isDigit(c))
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Rejects 8, 9 and letters in an octal number: &O17 gives 15, &O18 fails.
        if (d >= base) return false;
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // the 64-bit value cannot wrap. Leading zeros do not count towards the limit.
        if (v > 0xFFFFFFFFull) return false;
    }
    // The bits are reread as signed: &H7FFFFFFF gives 2147483647 and &HFFFFFFFF gives -1.
    out = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return true;
}

}  // namespace

// Works from left to right: opening bracket, currency and sign, whole digits, fraction, exponent,
// then trailing currency and sign. Whatever is left over makes the text invalid. out is written
// only on success.
bool CNumberFunctions::TryParse(const std::string& text, double& out) const
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b == e) return false;
    const std::string s = text.substr(b, e - b);

    // Tested before any sign is taken, so -&H10 is not a number.
    if (s.size() >= 2 && s[0] == '&') {
        const char k = s[1];
        if (k == 'H' || k == 'h') return parsePrefixed(s.substr(2), 16, out);
        if (k == 'O' || k == 'o') return parsePrefixed(s.substr(2), 8, out);
        return false;
    }

    Cursor c{s};
    bool negative = false;
    bool signSeen = false;
    bool currencySeen = false;
    // Brackets mean negative: (12.5) gives -12.5. takeSign does nothing inside them, so (-5) fails
    // on the minus.
    const bool paren = c.peek() == '(';
    if (paren) {
        ++c.i;
        c.skipBlanks();
    }
    auto takeCurrency = [&] {
        if (!currencySeen && c.take(locale_.currency)) {
            currencySeen = true;
            c.skipBlanks();
        }
    };
    auto takeSign = [&] {
        if (signSeen || paren) return;
        if (c.peek() == '+' || c.peek() == '-') {
            negative = c.peek() == '-';
            signSeen = true;
            ++c.i;
            c.skipBlanks();
        }
    };
    // Tried on both sides of the sign, so with '$' as currency $-5 and -$5 both give -5. The seen
    // flags allow one symbol and one sign in the whole text.
    takeCurrency();
    takeSign();
    takeCurrency();

    std::string number;
    bool anyDigit = false;
    // With ',' as grouping, 1,2,34 gives 1234, while ,5 stops at once and fails for want of a
    // digit.
    while (!c.atEnd()) {
        const char ch = c.peek();
        if (isDigit(ch)) {
            number += ch;
            anyDigit = true;
        } else if (ch == locale_.grouping && anyDigit) {
            // grouping characters may stand anywhere among the whole digits
        } else {
            break;
        }
        ++c.i;
    }
    if (c.peek() == locale_.decimal) {
        ++c.i;
        // from_chars expects a point, whatever the user's decimal character is.
        number += '.';
        while (isDigit(c.peek())) {
            number += c.peek();
            anyDigit = true;
            ++c.i;
        }
    }
    // Both 5. and .5 pass; a lone decimal character does not.
    if (!anyDigit) return false;
    if (c.peek() == 'E' || c.peek() == 'e') {
        ++c.i;
        number += 'e';
        if (c.peek() == '+' || c.peek() == '-') {
            number += c.peek();
            ++c.i;
        }
        // An exponent mark needs digits, so 1E and 1E+ fail.
        if (!isDigit(c.peek())) return false;
        while (isDigit(c.peek())) {
            number += c.peek();
            ++c.i;
        }
    }
    c.skipBlanks();
    takeCurrency();
    // A trailing sign counts if none came before: 5- gives -5, but in -5- the second minus is left
    // over and the text fails.
    takeSign();
    takeCurrency();
    if (paren) {
        if (c.peek() != ')') return false;
        ++c.i;
        negative = true;
        c.skipBlanks();
    }
    if (!c.atEnd()) return false;

    double v = 0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // A value too large for a double, such as 1E400, fails here.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

// Gives 0 both for a text that reads as 0 and for one that cannot be read; TryParse tells them
// apart.
double CNumberFunctions::SmartVal(const std::string& argString) const
{
    double v = 0;
    return TryParse(argString, v) ? v : 0.0;
}

namespace {

// An operand as a number; nullopt when it cannot be taken as one.
std::optional<double> asNumber(const NumberVariant& v, const CNumberFunctions& f)
{
    // Empty counts as 0 and True as -1, so True divided by 2 gives -0.5.
    struct Visitor {
        const CNumberFunctions& f;
        std::optional<double> operator()(std::monostate) const { return 0.0; }
        std::optional<double> operator()(VariantNull) const { return std::nullopt; }
        std::optional<double> operator()(bool b) const { return b ? -1.0 : 0.0; }
        std::optional<double> operator()(std::int16_t n) const { return n; }
        std::optional<double> operator()(std::int32_t n) const { return n; }
        std::optional<double> operator()(float x) const { return x; }
        std::optional<double> operator()(double x) const { return x; }
        std::optional<double> operator()(const std::string& s) const
        {
            double d = 0;
            if (f.TryParse(s, d)) return d;
            return std::nullopt;
        }
    };
    return std::visit(Visitor{f}, v);
}

// The variant comparison "x = 0": Empty and numbers compare as numbers; a text is
// never equal to a number, and Null is never equal to anything.
bool equalsZero(const NumberVariant& v)
{
    if (std::holds_alternative<std::string>(v) || std::holds_alternative<VariantNull>(v)) return false;
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto* b = std::get_if<bool>(&v)) return !*b;
    if (auto* i = std::get_if<std::int16_t>(&v)) return *i == 0;
    if (auto* l = std::get_if<std::int32_t>(&v)) return *l == 0;
    if (auto* x = std::get_if<float>(&v)) return *x == 0.0f;
    return std::get<double>(v) == 0.0;
}

}  // namespace

NumberVariant CNumberFunctions::AvoidDivideByZeroSoReturnZeroIfDZ(const NumberVariant& argNumerator,
                                                                  const NumberVariant& argDenominator) const
{
    const NumberVariant zero = std::int16_t{0};
    // Comes before the Null test, so Null divided by 0 gives 0, while Null divided by 5 gives
    // Null.
    if (equalsZero(argDenominator)) return zero;
    if (std::holds_alternative<VariantNull>(argNumerator) || std::holds_alternative<VariantNull>(argDenominator))
        return VariantNull{};
    const auto n = asNumber(argNumerator, *this);
    const auto d = asNumber(argDenominator, *this);
    // equalsZero does not read text, so a denominator of "0" is caught here, as is text that is no
    // number.
    if (!n || !d || *d == 0.0) return zero;
    const double q = *n / *d;
    if (!std::isfinite(q)) return zero;  // overflow
    return q;
}

float CNumberFunctions::ArcTangentEx(float& argY, float& argX)
{
    constexpr float tiny = 1e-09f;
    constexpr double pi = 3.141592654;  // this constant, not the full-precision one
    // An X of exactly 0 becomes -1E-9. With Y = 1, atan then gives about -pi/2, and adding pi
    // below brings it to pi/2.
    if (std::fabs(argX) < tiny) argX = argX > 0 ? tiny : -tiny;
    float r = 0;
    // Divided as doubles, because a large Y over 1E-9 can exceed the float range.
    const double a = std::atan(static_cast<double>(argY) / static_cast<double>(argX));
    if (!std::isnan(a)) r = static_cast<float>(a);
    // atan covers only the right half plane. For X = -1, Y = -1 it gives 0.785, and adding pi
    // makes 3.927.
    if (argX < 0) r = static_cast<float>(r + pi);
    // Reached with a negative r when X is positive and Y negative: X = 1, Y = -1 gives -0.785,
    // which becomes 5.498.
    if (r < 0) r = static_cast<float>(r + 2 * pi);
    return r;
}

}  // namespace quella
