/*
 * Decides what the input boxes of the two builder tabs accept and where the keyboard goes next.
 * Constant tables give a box its kind, the attribute its limits come from and its base unit, and a
 * second pair gives its focus targets. FindBuilderField finds the row, BuilderBaseAttribute turns
 * it into limits, and FilterBuilderKey picks the filter for the kind. Nothing here touches a
 * control or keeps state between calls: the functions return a verdict, a text or a box id for the
 * caller to apply. Paste goes through the same key filter, one character at a time, while Delete
 * and the minimum have checks of their own.
 */
#include "pipedata/core/builderfields.h"

#include <algorithm>
#include <cmath>

#include "project/numbers.h"
#include "project/textcodec.h"

namespace quella {

namespace {

constexpr int Backspace = 8;

using K = BuilderFieldKind;
using N = NumberField;

// ---------------------------------------------------------------------------
// The boxes

constexpr BuilderFieldInfo kTreeFields[] = {
    {{"txtcrossdiameter"}, K::Number, N::Diameter, "inch", true, false},
    {{"txtCrossMaterila"}, K::Material, N::MaterialNumber, "", false, false},
    {{"txtcrosstypegroup"}, K::TypeGroup, N::PipeTypeGroup, "", false, false},
    {{"txtTreebranchdiameter"}, K::Number, N::Diameter, "inch", true, false},
    {{"txtTreeBranchMaterial"}, K::Material, N::MaterialNumber, "", false, false},
    {{"txtTreeBranchTypeGroup"}, K::TypeGroup, N::PipeTypeGroup, "", false, false},
    {{"txtTreeElevation"}, K::Number, N::Elevation, "ft", true, true},
    {{"txtTreeKFactor"}, K::KFactor, N::KFactor, "K", true, false},
    {{"txtTreeAreaGroup"}, K::AreaGroup, N::Length, "", false, false},
    {{"txtTreeSprinklerArea"}, K::Number, N::SprinklerArea, "ft²", true, false},
    {{"txtTreeMaxSpaceBetBranchs"}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeMaxSpaceBetSprinklers"}, K::Number, N::Length, "ft", true, false},
    // Items 0 and 1 check Delete against their own limits, as the lengths do.
    {{"txtTreeBuilderNetWorkData", 0}, K::Count, N::NodeNumber, "", true, false},
    {{"txtTreeBuilderNetWorkData", 1}, K::Count, N::NodeNumber, "", true, false},
    {{"txtTreeBuilderNetWorkData", 2}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 3}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 4}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 5}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 6}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 7}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 8}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 9}, K::Number, N::Length, "ft", true, false},
    {{"txtTreeBuilderNetWorkData", 10}, K::Number, N::Length, "ft", true, false},
};

// Rows are found by box name and index, so their order does not matter to the lookup. Network data
// items 0, 1, 5 and 8 are counts and the other items are lengths in feet. A box without a row gets
// null from FindBuilderField.
constexpr BuilderFieldInfo kGridFields[] = {
    {{"txtPerimeterMaterila"}, K::Material, N::MaterialNumber, "", false, false},
    {{"txtPerimeterDiameter"}, K::Number, N::Diameter, "inch", true, false},
    {{"txtPerimeterTypeGroup"}, K::TypeGroup, N::PipeTypeGroup, "", false, false},
    {{"txtGridBranchMaterial"}, K::Material, N::MaterialNumber, "", false, false},
    {{"txtGridBranchDiameter"}, K::Number, N::Diameter, "inch", true, false},
    {{"txtGridBranchTypeGroup"}, K::TypeGroup, N::PipeTypeGroup, "", false, false},
    {{"txtGridElevation"}, K::Number, N::Elevation, "ft", true, true},
    {{"txtGridKFactor"}, K::KFactor, N::KFactor, "K", true, false},
    {{"txtGridAreaGroup"}, K::AreaGroup, N::Length, "", false, false},
    {{"txtGridSprinklerArea"}, K::Number, N::SprinklerArea, "ft²", true, false},
    // The grid's counts have no Delete check.
    {{"txtGridBuilderNetWorkData", 0}, K::Count, N::NodeNumber, "", false, false},
    {{"txtGridBuilderNetWorkData", 1}, K::Count, N::NodeNumber, "", false, false},
    {{"txtGridBuilderNetWorkData", 2}, K::Number, N::Length, "ft", true, false},
    {{"txtGridBuilderNetWorkData", 3}, K::Number, N::Length, "ft", true, false},
    {{"txtGridBuilderNetWorkData", 4}, K::Number, N::Length, "ft", true, false},
    {{"txtGridBuilderNetWorkData", 5}, K::Count, N::NodeNumber, "", false, false},
    {{"txtGridBuilderNetWorkData", 6}, K::Number, N::Length, "ft", true, false},
    {{"txtGridBuilderNetWorkData", 7}, K::Number, N::Length, "ft", true, false},
    {{"txtGridBuilderNetWorkData", 8}, K::Count, N::NodeNumber, "", false, false},
    {{"txtGridBuilderNetWorkData", 9}, K::Number, N::Length, "ft", true, false},
};

// ---------------------------------------------------------------------------
// The focus tables: left, right, up, down, Enter

constexpr const char* TI = "txtTreeBuilderNetWorkData";
constexpr const char* GI = "txtGridBuilderNetWorkData";

// Enter runs through the two pipes, diameter, material and type group each, then elevation, area
// group, K-factor, sprinkler area and the two spacings, and on to item 0 of the network data. From
// there it stays within the items. A target equal to the row's own box leaves the focus where it
// is.
constexpr BuilderFocusRow kTreeFocus[] = {
    {{"txtcrossdiameter"},
     {"txtcrosstypegroup"},
     {"txtCrossMaterila"},
     {"txtTreeKFactor"},
     {"txtTreebranchdiameter"},
     {"txtCrossMaterila"}},
    {{"txtCrossMaterila"},
     {"txtcrossdiameter"},
     {"txtcrosstypegroup"},
     {"txtCrossMaterila"},
     {"txtTreeBranchMaterial"},
     {"txtcrosstypegroup"}},
    {{"txtcrosstypegroup"},
     {"txtCrossMaterila"},
     {"txtcrossdiameter"},
     {"txtTreeMaxSpaceBetSprinklers"},
     {"txtTreeBranchTypeGroup"},
     {"txtTreebranchdiameter"}},
    {{"txtTreebranchdiameter"},
     {"txtTreeBranchTypeGroup"},
     {"txtTreeBranchMaterial"},
     {"txtcrossdiameter"},
     {"txtTreeElevation"},
     {"txtTreeBranchMaterial"}},
    {{"txtTreeBranchMaterial"},
     {"txtTreebranchdiameter"},
     {"txtTreeBranchTypeGroup"},
     {"txtCrossMaterila"},
     {"txtTreeElevation"},
     {"txtTreeBranchTypeGroup"}},
    {{"txtTreeBranchTypeGroup"},
     {"txtTreeBranchMaterial"},
     {"txtTreebranchdiameter"},
     {"txtcrosstypegroup"},
     {"txtTreeAreaGroup"},
     {"txtTreeElevation"}},
    {{"txtTreeElevation"},
     {"txtTreeAreaGroup"},
     {"txtTreeAreaGroup"},
     {"txtTreebranchdiameter"},
     {"txtTreeKFactor"},
     {"txtTreeAreaGroup"}},
    {{"txtTreeAreaGroup"},
     {"txtTreeElevation"},
     {"txtTreeElevation"},
     {"txtTreeBranchTypeGroup"},
     {"txtTreeSprinklerArea"},
     {"txtTreeKFactor"}},
    {{"txtTreeKFactor"},
     {"txtTreeSprinklerArea"},
     {"txtTreeSprinklerArea"},
     {"txtTreeElevation"},
     {"txtTreeMaxSpaceBetBranchs"},
     {"txtTreeSprinklerArea"}},
    {{"txtTreeSprinklerArea"},
     {"txtTreeKFactor"},
     {"txtTreeKFactor"},
     {"txtTreeAreaGroup"},
     {"txtTreeMaxSpaceBetBranchs"},
     {"txtTreeMaxSpaceBetBranchs"}},
    {{"txtTreeMaxSpaceBetBranchs"},
     {"txtTreeMaxSpaceBetBranchs"},
     {"txtTreeMaxSpaceBetBranchs"},
     {"txtTreeSprinklerArea"},
     {"txtTreeMaxSpaceBetSprinklers"},
     {"txtTreeMaxSpaceBetSprinklers"}},
    {{"txtTreeMaxSpaceBetSprinklers"},
     {"txtTreeMaxSpaceBetSprinklers"},
     {"txtTreeMaxSpaceBetSprinklers"},
     {"txtTreeMaxSpaceBetBranchs"},
     {"txtTreeMaxSpaceBetSprinklers"},
     {TI, 0}},
    // The network data items cycle among themselves; item 2 is never shown.
    {{TI, 0}, {TI, 0}, {TI, 0}, {TI, 10}, {TI, 1}, {TI, 1}},
    {{TI, 1}, {TI, 1}, {TI, 1}, {TI, 0}, {TI, 3}, {TI, 3}},
    {{TI, 3}, {TI, 3}, {TI, 3}, {TI, 1}, {TI, 4}, {TI, 4}},
    {{TI, 4}, {TI, 4}, {TI, 4}, {TI, 3}, {TI, 5}, {TI, 5}},
    {{TI, 5}, {TI, 5}, {TI, 5}, {TI, 4}, {TI, 6}, {TI, 6}},
    {{TI, 6}, {TI, 6}, {TI, 6}, {TI, 5}, {TI, 7}, {TI, 7}},
    {{TI, 7}, {TI, 7}, {TI, 7}, {TI, 6}, {TI, 8}, {TI, 8}},
    {{TI, 8}, {TI, 8}, {TI, 8}, {TI, 7}, {TI, 9}, {TI, 9}},
    {{TI, 9}, {TI, 9}, {TI, 9}, {TI, 8}, {TI, 10}, {TI, 10}},
    {{TI, 10}, {TI, 10}, {TI, 10}, {TI, 9}, {TI, 0}, {TI, 0}},
};

// Enter starts at the perimeter diameter, passes the branch line and sprinkler boxes and goes from
// the sprinkler area to item 0. Unlike the tree, no item is skipped: 0 to 9 form one ring, so up
// from 0 is 9 and down from 9 is 0. Up and down in the upper boxes wrap as well, for example from
// the K-factor down to the perimeter diameter.
constexpr BuilderFocusRow kGridFocus[] = {
    {{"txtPerimeterMaterila"},
     {"txtPerimeterDiameter"},
     {"txtPerimeterTypeGroup"},
     {"txtGridSprinklerArea"},
     {"txtGridBranchMaterial"},
     {"txtPerimeterTypeGroup"}},
    {{"txtPerimeterDiameter"},
     {"txtPerimeterTypeGroup"},
     {"txtPerimeterMaterila"},
     {"txtGridKFactor"},
     {"txtGridBranchDiameter"},
     {"txtPerimeterMaterila"}},
    {{"txtPerimeterTypeGroup"},
     {"txtPerimeterMaterila"},
     {"txtPerimeterDiameter"},
     {"txtGridSprinklerArea"},
     {"txtGridBranchTypeGroup"},
     {"txtGridBranchDiameter"}},
    {{"txtGridBranchMaterial"},
     {"txtGridBranchDiameter"},
     {"txtGridBranchTypeGroup"},
     {"txtPerimeterMaterila"},
     {"txtGridAreaGroup"},
     {"txtGridBranchTypeGroup"}},
    {{"txtGridBranchDiameter"},
     {"txtGridBranchTypeGroup"},
     {"txtGridBranchMaterial"},
     {"txtPerimeterDiameter"},
     {"txtGridElevation"},
     {"txtGridBranchMaterial"}},
    {{"txtGridBranchTypeGroup"},
     {"txtGridBranchMaterial"},
     {"txtGridBranchDiameter"},
     {"txtPerimeterTypeGroup"},
     {"txtGridAreaGroup"},
     {"txtGridElevation"}},
    {{"txtGridElevation"},
     {"txtGridAreaGroup"},
     {"txtGridAreaGroup"},
     {"txtGridBranchDiameter"},
     {"txtGridKFactor"},
     {"txtGridAreaGroup"}},
    {{"txtGridAreaGroup"},
     {"txtGridElevation"},
     {"txtGridElevation"},
     {"txtGridBranchTypeGroup"},
     {"txtGridSprinklerArea"},
     {"txtGridKFactor"}},
    {{"txtGridKFactor"},
     {"txtGridSprinklerArea"},
     {"txtGridSprinklerArea"},
     {"txtGridElevation"},
     {"txtPerimeterDiameter"},
     {"txtGridSprinklerArea"}},
    {{"txtGridSprinklerArea"},
     {"txtGridKFactor"},
     {"txtGridKFactor"},
     {"txtGridAreaGroup"},
     {"txtPerimeterTypeGroup"},
     {GI, 0}},
    {{GI, 0}, {GI, 0}, {GI, 0}, {GI, 9}, {GI, 1}, {GI, 1}},
    {{GI, 1}, {GI, 1}, {GI, 1}, {GI, 0}, {GI, 2}, {GI, 2}},
    {{GI, 2}, {GI, 2}, {GI, 2}, {GI, 1}, {GI, 3}, {GI, 3}},
    {{GI, 3}, {GI, 3}, {GI, 3}, {GI, 2}, {GI, 4}, {GI, 4}},
    {{GI, 4}, {GI, 4}, {GI, 4}, {GI, 3}, {GI, 5}, {GI, 5}},
    {{GI, 5}, {GI, 5}, {GI, 5}, {GI, 4}, {GI, 6}, {GI, 6}},
    {{GI, 6}, {GI, 6}, {GI, 6}, {GI, 5}, {GI, 7}, {GI, 7}},
    {{GI, 7}, {GI, 7}, {GI, 7}, {GI, 6}, {GI, 8}, {GI, 8}},
    {{GI, 8}, {GI, 8}, {GI, 8}, {GI, 7}, {GI, 9}, {GI, 9}},
    {{GI, 9}, {GI, 9}, {GI, 9}, {GI, 8}, {GI, 0}, {GI, 0}},
};

// ---------------------------------------------------------------------------
// Filters

BuilderKeyOutcome refused() { return {}; }
// The key handed back can differ from the one typed, as when a material 'b' comes back as 'B', so
// the caller has to use the outcome's key and not its own.
BuilderKeyOutcome keyOf(int key) { return {BuilderKeyOutcome::Verdict::Key, key, {}}; }
// The text replaces the whole content of the box, not just the selection, and the key is 0 because
// nothing is left to insert.
BuilderKeyOutcome newText(std::string text) { return {BuilderKeyOutcome::Verdict::NewText, 0, std::move(text)}; }

bool isDigit(int k) { return k >= '0' && k <= '9'; }
// Changes only the ASCII letters a to z; digits, Backspace and other codes come back as they are.
int upper(int k) { return k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k; }

// Counts characters and not bytes, because selStart and selLength are character positions; a byte
// count would misjudge a text with a character such as ².
std::size_t lengthOf(const KeyBox& box) { return Utf8Length(box.text); }

// The selection covers the whole text (an empty box counts as wholly selected).
bool wholeSelected(const KeyBox& box)
{
    // Taken as int so that it compares with the signed selection values without turning a negative
    // one into a huge number.
    const auto n = static_cast<int>(lengthOf(box));
    return n == 0 || (box.selStart <= 0 && box.selLength >= n);
}

BuilderKeyOutcome numberKey(const KeyBox& box, int key, const FieldAttribute& a, const std::string& dec)
{
    // The filter changes the key in place and leaves 0 for a refused one, so it works on a copy.
    // The other filters below follow the same convention.
    int k = key;
    FilterNumericKeyPress(k, box, a, dec);
    return k == 0 ? refused() : keyOf(k);
}

BuilderKeyOutcome kFactorKey(const KeyBox& box, int key, const FieldAttribute& a, const std::string& dec)
{
    switch (upper(key)) {
    case 'D': return newText("Dflt");
    case 'I': return newText("Inact");
    case 'N': return newText("None");
    default: break;
    }
    if (key >= 'A' && key <= 'z') return refused();
    // A word in the box takes no key but Backspace until it is selected: the key's
    // code in front of the text must still read as a number.
    if (key != Backspace && !wholeSelected(box) && !IsNumeric(std::to_string(key) + box.text, dec)) return refused();
    return numberKey(box, key, a, dec);
}

// The box holds either a material number or one of the device letters B, M, P and S, never a mix.
// The order of the tests matters: digits meet the numeric limits first, then the present content
// decides what may join it, and only then are letters let through.
BuilderKeyOutcome materialKey(const KeyBox& box, int key, const FieldAttribute& a, const std::string& dec)
{
    // Raised before any test, so the comparisons below need only capitals and a letter is returned
    // as a capital.
    int k = upper(key);
    if (isDigit(k)) {
        FilterNumericKeyPress(k, box, a, dec);
        if (k == 0) return refused();
    }
    const bool whole = wholeSelected(box);
    // No leading zero.
    if (k == '0' && whole) return refused();
    // With "12" in the box this is true and further digits may follow; with "P" it is false, and
    // then only Backspace or a selection of the whole text gets further.
    const bool number = IsNumeric(Trim(box.text), dec);
    // A device letter is replaced only as a whole; a number takes no letter.
    if (!whole && k != Backspace && !number) return refused();
    // Codes above '9' include the letters, so 'P' typed behind "12" is refused, while 'P' over a
    // fully selected "12" replaces it.
    if (!whole && number && k > '9') return refused();
    if (k == 'B' || k == 'M' || k == 'P' || k == 'S') return keyOf(k);
    // Device letters have already returned, so what comes here must serve as a digit or an editing
    // key. The maximum is tested on what the digit filter leaves.
    k = FilterDigitKey(k);
    k = LimitKeyPressToMaxValue(k, box, a.Max, dec);
    // The minus sign is refused by name, so a material number stays unsigned whatever the two
    // filters let pass.
    if (k == 0 || k == '-') return refused();
    return keyOf(k);
}

// Applies the numeric limits first and the digit filter second, so a key must satisfy both to be
// returned.
BuilderKeyOutcome typeGroupKey(const KeyBox& box, int key, const FieldAttribute& a, const std::string& dec)
{
    int k = key;
    FilterNumericKeyPress(k, box, a, dec);
    k = FilterDigitKey(k);
    return k == 0 ? refused() : keyOf(k);
}

BuilderKeyOutcome areaGroupKey(const KeyBox& box, int key, const FieldAttribute& a)
{
    int k = key;
    // Of the attribute only the maximum length counts here, since an area group is text and has no
    // numeric range.
    FilterTextKeyPress(k, box, TextFieldAttribute{0, a.MaxLength});
    if (k == Backspace) return keyOf(k);
    // Tests the key as the text filter left it, so a lower-case letter still standing at this
    // point is refused, as are digits and spaces.
    if (k < 'A' || k > 'Z') return refused();
    return keyOf(k);
}

BuilderKeyOutcome countKey(const KeyBox& box, int key, const FieldAttribute& a, const std::string& dec)
{
    // A fraction meant is told, so the digits that follow do not run on ("4.5" is not 45).
    if (IsDecimalInWholeNumber(key, a, dec)) return {BuilderKeyOutcome::Verdict::Told, 0, WholeNumberMessage(a, dec)};
    // A separator that did not call for the message above is dropped silently, whichever decimal
    // sign is in use.
    if (key == '.' || key == ',') return refused();
    int k = key;
    FilterNumericKeyPress(k, box, a, dec);
    return k == 0 ? refused() : keyOf(k);
}

// Serves the field tables and the focus tables alike, as both row types have a box member. The
// pointer leads into a constant table at namespace scope, so it stays valid for the whole run and
// must not be freed.
template <class Row, std::size_t N>
const Row* findIn(const Row (&rows)[N], BuilderBoxId box)
{
    for (const Row& r : rows)
        if (r.box == box) return &r;
    // A normal result, not an error: callers have to test for null before they read the row.
    return nullptr;
}

}  // namespace

const BuilderFieldInfo* FindBuilderField(BuilderTab tab, BuilderBoxId box)
{
    return tab == BuilderTab::Tree ? findIn(kTreeFields, box) : findIn(kGridFields, box);
}

std::span<const BuilderFieldInfo> BuilderFields(BuilderTab tab)
{
    if (tab == BuilderTab::Tree) return kTreeFields;
    return kGridFields;
}

FieldAttribute BuilderBaseAttribute(const BuilderFieldInfo& field, const FieldAttributes& table)
{
    // The Length attribute in the area group rows is only a filler and is not read here. The
    // length limit comes from the text side of the table, and the other members keep their
    // defaults, so numeric checks on this attribute mean nothing.
    if (field.kind == K::AreaGroup) {
        FieldAttribute a;
        a.MaxLength = table[TextField::AreaGroup].MaxLength;
        return a;
    }
    return table[field.attribute];
}

BuilderKeyOutcome FilterBuilderKey(BuilderFieldKind kind, const KeyBox& box, int key, const FieldAttribute& a,
                                   const std::string& dec)
{
    // A code of 0 is a key that was already cancelled, and it must not reach the filters as if it
    // were a character.
    if (key == 0) return refused();
    switch (kind) {
    case K::Number: return numberKey(box, key, a, dec);
    case K::KFactor: return kFactorKey(box, key, a, dec);
    case K::Material: return materialKey(box, key, a, dec);
    case K::TypeGroup: return typeGroupKey(box, key, a, dec);
    case K::AreaGroup: return areaGroupKey(box, key, a);
    case K::Count: return countKey(box, key, a, dec);
    }
    return refused();
}

// Builds the text as it would read after the Delete key and tests it against the maximum, because
// removing a character can make a number larger. With "1.25", the caret at 1 and a maximum of 100,
// deleting the point leaves "125" and is refused. The minimum is not tested.
bool BuilderDeleteAllowed(const KeyBox& box, const FieldAttribute& a, const std::string& dec)
{
    const std::vector<std::string> cs = Utf8Chars(box.text);
    const std::size_t n = cs.size();
    // The start is brought into 0 to n and then the length into what remains behind it, so n - s
    // cannot wrap around and a stale selection cannot reach past the text.
    const std::size_t s = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, box.selStart)), n);
    const std::size_t l = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, box.selLength)), n - s);
    // With the caret at the end and nothing selected, Delete removes nothing, so the limit has no
    // say.
    if (l == 0 && s == n) return true;
    // Without a selection Delete takes the one character after the caret.
    const std::size_t cut = l == 0 ? 1 : l;
    std::string rest;
    for (std::size_t i = 0; i < n; ++i)
        if (i < s || i >= s + cut) rest += cs[i];
    return !(static_cast<float>(TextToDouble(rest, dec)) > a.Max);
}

// Plays the pasted text as key presses on a copy of the box, each one judged against the text the
// earlier ones left. It is all or nothing: one refused character gives nullopt, and the caller's
// box is never changed here.
std::optional<KeyBox> TryBuilderPaste(BuilderFieldKind kind, const KeyBox& box, std::string_view pasted,
                                      const FieldAttribute& a, const std::string& dec)
{
    KeyBox work = box;
    bool any = false;
    for (const std::string& ch : Utf8Chars(pasted)) {
        // Carriage returns are skipped and the first line feed ends the paste, so only the first
        // line of a copied block is used.
        if (ch == "\r") continue;
        if (ch == "\n") break;
        // A character of several bytes has no single key code to hand to the filters, so it
        // rejects the paste.
        if (ch.size() != 1) return std::nullopt;
        const int key = upper(static_cast<unsigned char>(ch[0]));
        // Control characters must stop here: code 8 in the pasted text would otherwise be taken as
        // Backspace by the filters.
        if (key < 32) return std::nullopt;
        const BuilderKeyOutcome out = FilterBuilderKey(kind, work, key, a, dec);
        switch (out.verdict) {
        case BuilderKeyOutcome::Verdict::Refused:
        case BuilderKeyOutcome::Verdict::Told: return std::nullopt;
        case BuilderKeyOutcome::Verdict::NewText:
            // The caret goes behind the new word with nothing selected, so the next character is
            // judged as typed after it.
            work = KeyBox{out.text, static_cast<int>(Utf8Length(out.text)), 0};
            break;
        case BuilderKeyOutcome::Verdict::Key: {
            // Worked out before the text changes, since it refers to the old text. The new caret
            // is one further, and the selection length becomes 0, so a selection is replaced by
            // the first character only and the rest follow it.
            const int caret = std::min(std::max(0, work.selStart), static_cast<int>(lengthOf(work)));
            work.text = TextAfterKey(work, out.key);
            work = KeyBox{work.text, caret + 1, 0};
            break;
        }
        }
        any = true;
    }
    // An empty paste, or one that starts with a line feed, counts as not pasted and not as an
    // unchanged success.
    if (!any) return std::nullopt;
    return work;
}

// An area group tells its length limit and a fixed units text; other kinds tell their number range
// and the given unit, or "None" when hasUnit is false.
BuilderHints BuilderFieldHints(BuilderFieldKind kind, bool hasUnit, const FieldAttribute& a, const std::string& unit,
                               const std::string& dec)
{
    if (kind == K::AreaGroup) return {TextLengthHint(TextFieldAttribute{0, a.MaxLength}), "Units: Text"};
    return {NumericRangeHint(a, dec), std::string(BuilderUnitsPrefix) + (hasUnit ? unit : std::string("None"))};
}

// Returns nullopt when the text already meets the minimum, otherwise the minimum as text to put in
// its place.
std::optional<std::string> BuilderMinimumText(const std::string& text, const FieldAttribute& a, const std::string& dec)
{
    // Narrowed to float before the comparison, so digits beyond single precision do not decide
    // whether the minimum is met.
    if (static_cast<float>(TextToDouble(text, dec)) >= a.Min) return std::nullopt;
    // Rounded inward, so the box never shows less than the minimum; a hair of
    // tolerance keeps a minimum that already sits on the decimals.
    const double scale = std::pow(10.0, a.Decimals);
    const double scaled = static_cast<double>(a.Min) * scale;
    const double near = std::round(scaled);
    // With two decimals a minimum of 0.254 scales to 25.4 and is raised to 26, giving 0.26, where
    // plain rounding would give 0.25 and fall below it. A minimum of 0.1 that scales to
    // 10.00000015 is within the tolerance and stays 0.1 instead of becoming 0.11.
    const double shown = (std::fabs(scaled - near) < 1e-4 ? near : std::ceil(scaled)) / scale;
    return SingleToText(static_cast<float>(shown), dec);
}

// Null for a box that takes no part in the keyboard order, such as item 2 of the tree's network
// data, although that one does have a field row.
const BuilderFocusRow* FindBuilderFocusRow(BuilderTab tab, BuilderBoxId box)
{
    return tab == BuilderTab::Tree ? findIn(kTreeFocus, box) : findIn(kGridFocus, box);
}

// Directions 1 to 5 are left, right, up, down and Enter, in the order of the table columns.
// Nullopt means there is no target, either because the box has no row or because the direction is
// another number.
std::optional<BuilderBoxId> BuilderFocusTarget(BuilderTab tab, BuilderBoxId box, int direction)
{
    const BuilderFocusRow* r = FindBuilderFocusRow(tab, box);
    if (!r) return std::nullopt;
    switch (direction) {
    case 1: return r->left;
    case 2: return r->right;
    case 3: return r->up;
    case 4: return r->down;
    case 5: return r->enter;
    default: return std::nullopt;
    }
}

}  // namespace quella
