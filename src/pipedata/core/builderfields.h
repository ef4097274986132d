#pragma once
// The boxes of the Tree Builder and Grid Builder tabs: what kind of entry each
// one is, which limits and base unit it uses, the key filters, the Delete
// check, the range and unit hints, the elevation's minimum on leaving, and the
// two focus tables. Everything is a function of the box's text and selection,
// the key, the field's attribute (already converted into the unit the box
// shows) and the decimal character; the tabs only apply the answer.
//
// Keys arrive as the pipe data window's key preview leaves them: letters in
// capitals, Enter swallowed. Backspace is 8.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "project/fieldattributes.h"

namespace quella {

enum class BuilderFieldKind {
    Number,     // a box with a unit: diameters, elevation, sprinkler area, spacings, network lengths
    KFactor,    // "Dflt", "Inact", "None" by D, I, N; else a number with a unit
    Material,   // 1..50 or one of the device letters B, M, P, S
    TypeGroup,  // 0..10
    AreaGroup,  // up to 6 capitals
    Count,      // numbering increment, source node and the grid's counts: 0..9999, no unit
};

enum class BuilderTab { Tree, Grid };

// A box by its control name and, for the network data items, its index.
struct BuilderBoxId {
    std::string_view name;
    int index = -1;
    bool operator==(const BuilderBoxId&) const = default;
};

// What a box is. For a box with a unit the attribute is converted from the
// base unit through the box's own selector before every use.
struct BuilderFieldInfo {
    BuilderBoxId box;
    BuilderFieldKind kind = BuilderFieldKind::Number;
    NumberField attribute = NumberField::Length;  // unused by the area group
    std::string_view baseUnit;                    // empty: no unit
    bool deleteChecked = false;                   // KeyDown refuses a Delete that leaves a value above the maximum
    bool minimumOnLeaving = false;                // the elevation
};

// The box's entry, nullptr for a box that is no builder box (tree item 2 included:
// it never takes the focus but its handlers treat it as a length).
const BuilderFieldInfo* FindBuilderField(BuilderTab tab, BuilderBoxId box);
// Every box of a tab.
std::span<const BuilderFieldInfo> BuilderFields(BuilderTab tab);
// The field's limits in US units, as the table holds them (the area group's
// length in MaxLength).
FieldAttribute BuilderBaseAttribute(const BuilderFieldInfo& field, const FieldAttributes& table);

// What a key does to a builder box.
struct BuilderKeyOutcome {
    enum class Verdict {
        Refused,  // the key is dropped silently
        Key,      // the key goes in at the caret (key may differ from the one typed)
        NewText,  // the whole text becomes `text` and the key is consumed
        Told,     // the key is dropped and `text` is shown as a message
    };
    Verdict verdict = Verdict::Refused;
    int key = 0;
    std::string text;
    bool operator==(const BuilderKeyOutcome&) const = default;
};

// The KeyPress filter of a box of the given kind. `attribute` holds the limits
// in the unit shown (the area group reads MaxLength).
BuilderKeyOutcome FilterBuilderKey(BuilderFieldKind kind, const KeyBox& box, int key, const FieldAttribute& attribute,
                                   const std::string& decimalChar);

// Delete (key code 46) in a box with a Delete check: refused when the text it
// would leave reads above the maximum; with the caret at the end and nothing
// selected it always passes.
bool BuilderDeleteAllowed(const KeyBox& box, const FieldAttribute& attribute, const std::string& decimalChar);

// A pasted text tried as typed keys (letters in capitals, as the key preview
// makes them): the box as all of them leave it, or nullopt when any is refused.
std::optional<KeyBox> TryBuilderPaste(BuilderFieldKind kind, const KeyBox& box, std::string_view pasted,
                                      const FieldAttribute& attribute, const std::string& decimalChar);

// The status bar texts while a box has the focus: panel 2 and panel 3.
struct BuilderHints {
    std::string range;
    std::string units;
    bool operator==(const BuilderHints&) const = default;
};
inline constexpr const char* BuilderRangePrefix = "Range: ";
inline constexpr const char* BuilderUnitsPrefix = "Units: ";
// `unit` is what the box's selector shows (ignored for boxes without a unit).
BuilderHints BuilderFieldHints(BuilderFieldKind kind, bool hasUnit, const FieldAttribute& attribute,
                               const std::string& unit, const std::string& decimalChar);

// The elevation left below its minimum: the text the box gets, or nullopt when
// the value (an empty box reads 0) is at or above it. The minimum is the
// converted one, rounded to the field's decimals towards zero so the box never
// shows a value below it.
inline constexpr const char* BuilderValueTooLowMessage =
    "Value is too low.  Entry has been set to minimum allowed value.";
std::optional<std::string> BuilderMinimumText(const std::string& text, const FieldAttribute& attribute,
                                              const std::string& decimalChar);

// The five neighbours of a box in a tab's focus table (left, right, up, down,
// Enter). A neighbour equal to the box keeps the focus where it is.
struct BuilderFocusRow {
    BuilderBoxId box;
    BuilderBoxId left, right, up, down, enter;
};
const BuilderFocusRow* FindBuilderFocusRow(BuilderTab tab, BuilderBoxId box);
// The neighbour for a direction of project/focusmoves.h (1..5); nullopt for none.
std::optional<BuilderBoxId> BuilderFocusTarget(BuilderTab tab, BuilderBoxId box, int direction);

}  // namespace quella
