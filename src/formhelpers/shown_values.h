#pragma once
// What a window put into its number boxes: per box, the text it showed and the
// exact value that text stands for. A box whose text is that text again (left
// untouched, an edit undone, the same text typed over it) holds that value to
// the bit; only a text of the user's own is read as a number.

#include <map>
#include <optional>
#include <string>

namespace quella::forms {
class TextBox;
}

namespace quella::formhelpers {

class ShownValues {
public:
    // The box shows `text` for `value` (in the record's own unit).
    void Remember(const forms::TextBox& box, std::string text, double value);
    // The value the box's text stands for while it reads as it was shown.
    std::optional<double> Held(const forms::TextBox& box) const;
    void Forget(const forms::TextBox& box) { shown_.erase(&box); }

private:
    struct Shown {
        std::string text;
        double value = 0;
    };
    std::map<const forms::TextBox*, Shown> shown_;
};

}  // namespace quella::formhelpers
