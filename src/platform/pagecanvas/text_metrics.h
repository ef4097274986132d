#pragma once
// How the canvas measures text, in twips. The Qt renderer supplies real font
// metrics; tests use the fixed-width fake.
#include <string_view>

#include "platform/pagecanvas/document.h"

namespace quella::pagecanvas {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual double TextWidth(const FontSpec& font, std::string_view text) const = 0;
    // Height of one line (ascent + descent + leading) and the ascent.
    virtual double LineHeight(const FontSpec& font) const = 0;
    virtual double Ascent(const FontSpec& font) const = 0;
};

// Every character (UTF-8 code point) is `widthFactor` × size × 20 twips wide,
// a line is 1.2 × size × 20 high.
class FixedTextMetrics final : public TextMetrics {
public:
    explicit FixedTextMetrics(double widthFactor = 0.5) : factor_(widthFactor) {}
    double TextWidth(const FontSpec& font, std::string_view text) const override;
    double LineHeight(const FontSpec& font) const override { return font.size * 24; }
    double Ascent(const FontSpec& font) const override { return font.size * 18; }

private:
    double factor_;
};

}  // namespace quella::pagecanvas
