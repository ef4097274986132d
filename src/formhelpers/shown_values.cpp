/*
 * Stores the text and value last shown for a box under the box's address, and gives the value back
 * on an exact text match.
 */
#include "formhelpers/shown_values.h"

#include "platform/forms/textbox.h"

namespace quella::formhelpers {

void ShownValues::Remember(const forms::TextBox& box, std::string text, double value)
{
    shown_[&box] = Shown{std::move(text), value};
}

std::optional<double> ShownValues::Held(const forms::TextBox& box) const
{
    const auto it = shown_.find(&box);
    if (it == shown_.end() || it->second.text != box.Text()) return std::nullopt;
    return it->second.value;
}

}  // namespace quella::formhelpers
