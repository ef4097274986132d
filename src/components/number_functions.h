#pragma once
// Small numeric helpers that never fail, used by the drawing import: a division
// that gives 0 instead of an error, larger/smaller of two numbers, a text-to-number
// reading that follows the user's number format, and the full-circle direction angle.

#include <cstdint>
#include <string>
#include <variant>

namespace quella {

// The parts of the user's number format that reading a number depends on.
struct NumberLocale {
    char decimal = '.';
    char grouping = ',';
    std::string currency;  // empty: no currency symbol is accepted

    // The grouping character is the other one of "." and ",".
    static NumberLocale fromDecimalChar(char decimalChar, std::string currencySymbol = {});
};

// The automation variant as far as the division helper needs it.
struct VariantNull {
    friend bool operator==(VariantNull, VariantNull) { return true; }
};
using NumberVariant = std::variant<std::monostate,  // Empty
                                   VariantNull, bool, std::int16_t, std::int32_t, float, double, std::string>;

class CNumberFunctions {
public:
    explicit CNumberFunctions(NumberLocale locale = {}) : locale_(std::move(locale)) {}
    explicit CNumberFunctions(char decimalChar) : locale_(NumberLocale::fromDecimalChar(decimalChar)) {}

    const NumberLocale& locale() const { return locale_; }

    // 0 (an Integer) when the denominator is 0 or empty, or when the division fails;
    // otherwise the quotient as a Double, or Null when an operand is Null.
    NumberVariant AvoidDivideByZeroSoReturnZeroIfDZ(const NumberVariant& argNumerator,
                                                    const NumberVariant& argDenominator) const;

    // Equal arguments give the first one.
    static float Single_Larger(float argX, float argY) { return argY > argX ? argY : argX; }
    static float Single_Smaller(float argX, float argY) { return argY < argX ? argY : argX; }
    static std::int32_t Long_Larger(std::int32_t X, std::int32_t Y) { return Y > X ? Y : X; }
    static std::int16_t Integer_Larger(std::int16_t X, std::int16_t Y) { return Y > X ? Y : X; }
    static std::int16_t Integer_Smaller(std::int16_t X, std::int16_t Y) { return Y < X ? Y : X; }
    static std::int32_t Long_Smaller(std::int32_t X, std::int32_t Y) { return Y < X ? Y : X; }

    // The text as a Double in the user's number format; 0 for anything it cannot read.
    double SmartVal(const std::string& argString) const;

    // Angle of (argX, argY) counter-clockwise from +X, in [0, 2*pi). Y comes first.
    // An X closer to 0 than 1E-9 is replaced, in the caller's variable, by +/-1E-9.
    static float ArcTangentEx(float& argY, float& argX);

    // The strict reading behind SmartVal: false when the text is not a number.
    bool TryParse(const std::string& text, double& out) const;

private:
    NumberLocale locale_;
};

}  // namespace quella
