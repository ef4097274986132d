/*
 * Decides whether a typed key, a delete or a paste may change a node grid box, and gives the text
 * and caret that result. Keys go through the shared pipe row filter, with a context built from the
 * column. A paste into a numeric column is replayed through that same key filter one character at
 * a time, while an area group paste is judged as a whole. A refusal comes back as an empty result,
 * so the caller's box text is left alone.
 */
#include "nodes/model/node_keys.h"

#include <cctype>

#include "project/numbers.h"
#include "project/textcodec.h"

namespace quella::nodes {

namespace {

bool excludes(NodeColumn c) { return c == NodeColumn::KFactor || c == NodeColumn::NonSprinklerFlow; }

pipedata::RowKeyContext contextOf(const NodeKeyInput& in)
{
    pipedata::RowKeyContext c;
    c.kind = in.column == NodeColumn::AreaGroup ? pipedata::RowFieldKind::AreaGroup : pipedata::RowFieldKind::NodeValue;
    c.limits = in.limits;
    c.decimalChar = in.decimalChar;
    // The area group branch of NodePaste checks the same limit of six; change both together.
    c.maxLength = in.column == NodeColumn::AreaGroup ? 6 : 0;
    return c;
}

// Positions count UTF-8 characters, not bytes, and are clamped to the text. Pasting "9" over the
// "23" of "1234" gives "194" with the caret at 2.
std::string replaced(const BoxText& box, const std::string& pasted, int& caret)
{
    const auto cs = Utf8Chars(box.text);
    const std::size_t s = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, box.selStart)), cs.size());
    const std::size_t l = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, box.selLength)), cs.size() - s);
    std::string out;
    for (std::size_t i = 0; i < s; ++i) out += cs[i];
    out += pasted;
    for (std::size_t i = s + l; i < cs.size(); ++i) out += cs[i];
    caret = static_cast<int>(s + Utf8Chars(pasted).size());
    return out;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

NumberField LimitsField(NodeColumn column)
{
    switch (column) {
    case NodeColumn::KFactor: return NumberField::KFactor;
    case NodeColumn::PressEstimate: return NumberField::PressureEstimate;
    case NodeColumn::Elevation: return NumberField::Elevation;
    case NodeColumn::NonSprinklerFlow: return NumberField::NonSprinklerFlow;
    case NodeColumn::SprinklerArea: return NumberField::SprinklerArea;
    case NodeColumn::AreaGroup: break;
    }
    // The area group has no limits of its own and gets those of Elevation; NodePaste returns for
    // that column before it reads them.
    return NumberField::Elevation;
}

NodeKeyResult FilterNodeKey(const NodeKeyInput& in)
{
    // K factor and non-sprinkler flow exclude each other: while the other value is not zero as a
    // float, every key is refused.
    if (excludes(in.column) && static_cast<float>(in.otherValue) != 0) return {};
    const pipedata::KeyOutcome out = pipedata::FilterRowKey(contextOf(in), in.box, in.key);
    if (out.verdict != pipedata::KeyVerdict::Accepted) return {};
    NodeKeyResult r;
    r.key = in.key >= 'a' && in.key <= 'z' && in.column == NodeColumn::AreaGroup ? in.key - ('a' - 'A') : in.key;
    r.text = out.text;
    r.caret = out.caret;
    r.inputsChanged = in.column != NodeColumn::AreaGroup && ((in.key >= '0' && in.key <= '9') || in.key == '-');
    return r;
}

bool NodeDeleteAllowed(const NodeKeyInput& in) { return pipedata::DeleteKeyAllowed(contextOf(in), in.box); }

std::optional<NodePasteResult> NodePaste(NodeColumn column, const BoxText& box, const std::string& pasted,
                                         const FieldLimits& limits, const std::string& decimalChar, double otherValue)
{
    // A single-line box takes the first line of what is pasted.
    const std::string line = pasted.substr(0, pasted.find_first_of("\r\n"));
    NodePasteResult r;
    const std::string text = replaced(box, line, r.caret);
    if (column == NodeColumn::AreaGroup) {
        const std::string t = Trim(text);
        // The first character is tested untrimmed, so a leading space refuses the paste.
        if (Utf8Chars(text).size() > 6 || t.empty() || t == "-" || IsNumeric(t, decimalChar) || !isLetter(text[0]))
            return std::nullopt;
        for (char& c : r.text = text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
        r.store = true;
        return r;
    }
    // Every character goes in as its key would, or the paste is refused: the
    // other separator is no grouping mark to be read past ("12,5" is not 125).
    NodeKeyInput in{column, box, 0, limits, decimalChar, otherValue};
    for (const std::string& ch : Utf8Chars(line)) {
        // A multi-byte character becomes key 0 and, like a control character, refuses the whole
        // paste.
        in.key = ch.size() == 1 ? static_cast<unsigned char>(ch[0]) : 0;
        const NodeKeyResult typed = in.key >= 32 ? FilterNodeKey(in) : NodeKeyResult{};
        if (typed.key == 0) return std::nullopt;
        // Only the first key replaces the selection; the later ones insert at the caret it left.
        in.box = {typed.text, typed.caret, 0};
    }
    // The range is tested on the finished text, as a float.
    const std::string t = Trim(in.box.text);
    const auto v = static_cast<float>(TextToDouble(t, decimalChar));
    // A paste that does not fit leaves the box as it was.
    if (line.empty() || t.empty() || !IsNumeric(t, decimalChar) || v < limits.min || v > limits.max)
        return std::nullopt;
    r.text = in.box.text;
    r.caret = in.box.selStart;
    r.store = true;
    return r;
}

}  // namespace quella::nodes
