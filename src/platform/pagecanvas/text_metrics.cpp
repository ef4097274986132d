/*
 * Computes a width from the character count and font size alone, without a real font.
 */
#include "platform/pagecanvas/text_metrics.h"

namespace quella::pagecanvas {

double FixedTextMetrics::TextWidth(const FontSpec& font, std::string_view text) const
{
    int count = 0;
    // Skips UTF-8 continuation bytes, so a two-byte "é" counts once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count * factor_ * font.size * 20;
}

}  // namespace quella::pagecanvas
