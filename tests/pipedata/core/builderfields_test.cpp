// The builder boxes' filters, hints, elevation minimum and focus tables, on
// the core alone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pipedata/core/builderfields.h"
#include "project/focusmoves.h"

namespace quella {
namespace {

using V = BuilderKeyOutcome::Verdict;
using K = BuilderFieldKind;
// The character code of Backspace, which reaches the filter like any other key.
constexpr int Back = 8;

// Returns a fresh table by value, so a test can change a limit in its copy without touching the
// others.
FieldAttributes Table()
{
    FieldAttributes t;
    InitFieldAttributes(t);
    return t;
}

// Looks a box up the way the tabs do and returns its attribute in base units. EXPECT is used
// instead of ASSERT because the function returns a value; an unknown box gives an empty attribute,
// and the test goes on with the failure noted.
FieldAttribute AttributeOf(BuilderTab tab, const char* name, int index = -1)
{
    const BuilderFieldInfo* f = FindBuilderField(tab, {name, index});
    EXPECT_NE(f, nullptr) << name;
    return f ? BuilderBaseAttribute(*f, Table()) : FieldAttribute{};
}

// One key press in one box state. selStart is the caret, or the start of the selection when
// selLength is above 0, so a case can type over marked text. wantKey and wantText count only for
// the verdicts named beside them and are left 0 or empty otherwise.
struct KeyCase {
    const char* what;
    K kind;
    NumberField attribute;
    std::string text;
    int selStart;
    int selLength;
    int key;
    V verdict;
    int wantKey;           // for Key
    std::string wantText;  // for NewText
};

// Each case describes the box before the key; the filter judges the text as it would be
// afterwards. A 3 after "3" would make 33, above the diameter's 32, so it is refused. A 5 after
// "3.12" makes 3.125 and passes, but a 5 after "3.125" would be a fourth decimal.
TEST(BuilderFields, KeyFiltersTable)
{
    const FieldAttributes t = Table();
    using NF = NumberField;
    // The verdicts differ in what the box does next: Key lets a key through, possibly a changed
    // one, NewText replaces the text by a whole word, Told comes with a message, and Refused drops
    // the key.
    const KeyCase cases[] = {
        // diameter in inches: 0..32, 3 decimals
        {"diameter 3", K::Number, NF::Diameter, "3", 1, 0, '3', V::Refused, 0, ""},
        {"diameter 3.125+5", K::Number, NF::Diameter, "3.125", 5, 0, '5', V::Refused, 0, ""},
        {"diameter 3.12+5", K::Number, NF::Diameter, "3.12", 4, 0, '5', V::Key, '5', ""},
        // only the decimal character
        {"diameter comma", K::Number, NF::Diameter, "3", 1, 0, ',', V::Refused, 0, ""},
        {"diameter comma after the point", K::Number, NF::Diameter, "3.1", 3, 0, ',', V::Refused, 0, ""},
        {"diameter period", K::Number, NF::Diameter, "3", 1, 0, '.', V::Key, '.', ""},
        {"diameter minus", K::Number, NF::Diameter, "", 0, 0, '-', V::Refused, 0, ""},
        {"diameter letter", K::Number, NF::Diameter, "", 0, 0, 'X', V::Refused, 0, ""},
        {"diameter backspace", K::Number, NF::Diameter, "3.5", 3, 0, Back, V::Key, Back, ""},
        // elevation takes one leading minus
        {"elevation minus", K::Number, NF::Elevation, "", 0, 0, '-', V::Key, '-', ""},
        {"elevation second minus", K::Number, NF::Elevation, "-4", 2, 0, '-', V::Refused, 0, ""},
        {"elevation minus inside", K::Number, NF::Elevation, "40", 1, 0, '-', V::Refused, 0, ""},
        {"elevation -4000", K::Number, NF::Elevation, "-400", 4, 0, '0', V::Key, '0', ""},
        // material
        {"material first 0", K::Material, NF::MaterialNumber, "", 0, 0, '0', V::Refused, 0, ""},
        {"material 0 over selection", K::Material, NF::MaterialNumber, "12", 0, 2, '0', V::Refused, 0, ""},
        {"material 50", K::Material, NF::MaterialNumber, "5", 1, 0, '0', V::Key, '0', ""},
        {"material 51", K::Material, NF::MaterialNumber, "5", 1, 0, '1', V::Refused, 0, ""},
        {"material b", K::Material, NF::MaterialNumber, "", 0, 0, 'b', V::Key, 'B', ""},
        {"material S", K::Material, NF::MaterialNumber, "", 0, 0, 'S', V::Key, 'S', ""},
        {"material A", K::Material, NF::MaterialNumber, "", 0, 0, 'A', V::Refused, 0, ""},
        {"material 1 after B", K::Material, NF::MaterialNumber, "B", 1, 0, '1', V::Refused, 0, ""},
        {"material B after 1", K::Material, NF::MaterialNumber, "1", 1, 0, 'B', V::Refused, 0, ""},
        {"material M over B", K::Material, NF::MaterialNumber, "B", 0, 1, 'M', V::Key, 'M', ""},
        {"material backspace B", K::Material, NF::MaterialNumber, "B", 1, 0, Back, V::Key, Back, ""},
        {"material minus", K::Material, NF::MaterialNumber, "", 0, 0, '-', V::Refused, 0, ""},
        {"material period", K::Material, NF::MaterialNumber, "1", 1, 0, '.', V::Refused, 0, ""},
        // type group
        {"type 10", K::TypeGroup, NF::PipeTypeGroup, "1", 1, 0, '0', V::Key, '0', ""},
        {"type 11", K::TypeGroup, NF::PipeTypeGroup, "1", 1, 0, '1', V::Refused, 0, ""},
        {"type period", K::TypeGroup, NF::PipeTypeGroup, "", 0, 0, '.', V::Refused, 0, ""},
        {"type minus", K::TypeGroup, NF::PipeTypeGroup, "", 0, 0, '-', V::Refused, 0, ""},
        // K-factor: 0..326.99, 2 decimals, or a word
        {"K d", K::KFactor, NF::KFactor, "5.6", 3, 0, 'd', V::NewText, 0, "Dflt"},
        {"K I", K::KFactor, NF::KFactor, "", 0, 0, 'I', V::NewText, 0, "Inact"},
        {"K N", K::KFactor, NF::KFactor, "Dflt", 4, 0, 'N', V::NewText, 0, "None"},
        {"K 7 after word", K::KFactor, NF::KFactor, "Dflt", 4, 0, '7', V::Refused, 0, ""},
        {"K 7 over word", K::KFactor, NF::KFactor, "Dflt", 0, 4, '7', V::Key, '7', ""},
        {"K backspace word", K::KFactor, NF::KFactor, "Dflt", 4, 0, Back, V::Key, Back, ""},
        {"K 327", K::KFactor, NF::KFactor, "32", 2, 0, '7', V::Refused, 0, ""},
        {"K 326.99", K::KFactor, NF::KFactor, "326.9", 5, 0, '9', V::Key, '9', ""},
        {"K third decimal", K::KFactor, NF::KFactor, "5.61", 4, 0, '1', V::Refused, 0, ""},
        {"K digit after lone point", K::KFactor, NF::KFactor, ".", 1, 0, '5', V::Key, '5', ""},
        {"K x", K::KFactor, NF::KFactor, "", 0, 0, 'X', V::Refused, 0, ""},
        // counts: 0..9999; the decimal separator is told, the other is a grouping mark
        {"count 10000", K::Count, NF::NodeNumber, "1000", 4, 0, '0', V::Refused, 0, ""},
        {"count 9999", K::Count, NF::NodeNumber, "999", 3, 0, '9', V::Key, '9', ""},
        {"count period", K::Count, NF::NodeNumber, "1", 1, 0, '.', V::Told, 0,
         "This entry takes whole numbers only.  Range: 0 to 9,999"},
        {"count comma", K::Count, NF::NodeNumber, "1", 1, 0, ',', V::Refused, 0, ""},
        {"count minus", K::Count, NF::NodeNumber, "", 0, 0, '-', V::Refused, 0, ""},
        // length items
        {"length 9999.99", K::Number, NF::Length, "9999.9", 6, 0, '9', V::Key, '9', ""},
        {"length 10000", K::Number, NF::Length, "1000", 4, 0, '0', V::Refused, 0, ""},
    };
    for (const KeyCase& c : cases) {
        const FieldAttribute a = t[c.attribute];
        // The last argument is the decimal character, here a period. It is passed in, so the
        // results do not depend on the machine's locale.
        const BuilderKeyOutcome out = FilterBuilderKey(c.kind, KeyBox{c.text, c.selStart, c.selLength}, c.key, a, ".");
        EXPECT_EQ(out.verdict, c.verdict) << c.what;
        // The key is compared as well because the filter may change it: b in a material box comes
        // out as B.
        if (c.verdict == V::Key) {
            EXPECT_EQ(out.key, c.wantKey) << c.what;
        }
        // For NewText the text is the box's new content, for Told the message to show. Other
        // verdicts leave it unchecked.
        if (c.verdict == V::NewText || c.verdict == V::Told) {
            EXPECT_EQ(out.text, c.wantText) << c.what;
        }
    }
}

// An area group takes letters only, six at most. Backspace must still pass in a full box,
// otherwise the user could not correct it. A paste follows the same rule and turns small letters
// into capitals; one digit in it rejects the whole paste.
TEST(BuilderFields, AreaGroupTakesSixCapitals)
{
    const FieldAttribute a = AttributeOf(BuilderTab::Grid, "txtGridAreaGroup");
    EXPECT_EQ(a.MaxLength, 6);
    // Puts the caret at the end of the text with nothing selected, as in ordinary typing.
    auto verdict = [&](const std::string& text, int key) {
        return FilterBuilderKey(K::AreaGroup, KeyBox{text, static_cast<int>(text.size()), 0}, key, a, ".").verdict;
    };
    EXPECT_EQ(verdict("AB", 'C'), V::Key);
    EXPECT_EQ(verdict("AB", '1'), V::Refused);
    EXPECT_EQ(verdict("AB", ' '), V::Refused);
    EXPECT_EQ(verdict("ABCDEF", 'G'), V::Refused);
    EXPECT_EQ(verdict("ABCDEF", Back), V::Key);
    EXPECT_EQ(TryBuilderPaste(K::AreaGroup, KeyBox{}, "ab", a, ".")->text, "AB");
    EXPECT_FALSE(TryBuilderPaste(K::AreaGroup, KeyBox{}, "ab1", a, "."));
}

// With a comma as decimal character the period is refused even where no separator has been typed
// yet, and the limits must read the comma as the decimal point: "3,125" already has its three
// decimals.
TEST(BuilderFields, TheDecimalCommaSwapsTheSeparators)
{
    const FieldAttribute a = Table()[NumberField::Diameter];
    auto out = [&](const std::string& text, int key) {
        return FilterBuilderKey(K::Number, KeyBox{text, static_cast<int>(text.size()), 0}, key, a, ",");
    };
    EXPECT_EQ(out("3", '.').verdict, V::Refused);
    EXPECT_EQ(out("3,1", '.').verdict, V::Refused);
    EXPECT_EQ(out("3", ',').key, ',');
    EXPECT_EQ(out("3,125", '5').verdict, V::Refused);
    // The caret is at the start, so the text becomes 15,6, below the K-factor's maximum and with
    // one decimal.
    EXPECT_EQ(FilterBuilderKey(K::KFactor, KeyBox{"5,6", 0, 0}, '1', Table()[NumberField::KFactor], ",").verdict,
              V::Key);
}

TEST(BuilderFields, ConvertedLimitsDecide)
{
    // 32 inches shown in millimetres.
    FieldAttribute mm = Table()[NumberField::Diameter];
    // 32 times 25.4. The shown unit changes only the limits in the attribute; the filter itself
    // knows nothing of units.
    mm.Max = 812.8f;
    EXPECT_EQ(FilterBuilderKey(K::Number, KeyBox{"81", 2, 0}, '2', mm, ".").verdict, V::Key);
    // 812.81 has two decimals, which the box allows, so the refusal comes from the maximum alone.
    EXPECT_EQ(FilterBuilderKey(K::Number, KeyBox{"812.8", 5, 0}, '1', mm, ".").verdict, V::Refused);
    // The maximum itself must be accepted. As a float 812.8 is stored slightly below its decimal
    // value, so comparing the typed text in double precision with the bare float would refuse it.
    EXPECT_EQ(FilterBuilderKey(K::Number, KeyBox{"812.", 4, 0}, '8', mm, ".").verdict, V::Key);
    EXPECT_EQ(BuilderFieldHints(K::Number, true, mm, "mm", ".").range, "Range: 0.000 to 812.800");
}

// Deleting can raise a value when it takes out the decimal point. In "3.125" with the caret at 1
// the point goes and 3125 is left, far above 32, so Delete is not allowed. With the caret at 2 the
// digit 1 goes and 3.25 is left.
TEST(BuilderFields, DeleteLeavesNoValueAboveTheMaximum)
{
    const FieldAttribute d = Table()[NumberField::Diameter];
    EXPECT_FALSE(BuilderDeleteAllowed(KeyBox{"3.125", 1, 0}, d, ".")) << "3125 exceeds 32";
    EXPECT_TRUE(BuilderDeleteAllowed(KeyBox{"3.125", 2, 0}, d, "."));
    EXPECT_TRUE(BuilderDeleteAllowed(KeyBox{"3.125", 5, 0}, d, ".")) << "the caret at the end";
    // A selection that covers only the point is the same case as the caret in front of it.
    EXPECT_FALSE(BuilderDeleteAllowed(KeyBox{"3.125", 1, 1}, d, "."));
    // Deleting everything leaves an empty box, which is always allowed here.
    EXPECT_TRUE(BuilderDeleteAllowed(KeyBox{"3.125", 0, 5}, d, "."));
    const FieldAttribute l = Table()[NumberField::Length];
    // Without its point, 9999.99 would read 999999.
    EXPECT_FALSE(BuilderDeleteAllowed(KeyBox{"9999.99", 4, 0}, l, "."));
}

// Pins the properties of a sample of boxes from both tabs. deleteChecked belongs to the box and
// cannot be derived from its kind: both tabs have Count boxes, checked for tree item 1 but not for
// grid items 5 and 8.
TEST(BuilderFields, DeleteCheckAndKindsByBox)
{
    struct Case {
        BuilderTab tab;
        const char* name;
        int index;
        K kind;
        bool deleteChecked;
        const char* base;
    } cases[] = {
        {BuilderTab::Tree, "txtcrossdiameter", -1, K::Number, true, "inch"},
        {BuilderTab::Tree, "txtCrossMaterila", -1, K::Material, false, ""},
        {BuilderTab::Tree, "txtTreeKFactor", -1, K::KFactor, true, "K"},
        {BuilderTab::Tree, "txtTreeSprinklerArea", -1, K::Number, true, "ft²"},
        {BuilderTab::Tree, "txtTreeBuilderNetWorkData", 1, K::Count, true, ""},
        {BuilderTab::Tree, "txtTreeBuilderNetWorkData", 10, K::Number, true, "ft"},
        {BuilderTab::Grid, "txtGridBuilderNetWorkData", 5, K::Count, false, ""},
        {BuilderTab::Grid, "txtGridBuilderNetWorkData", 8, K::Count, false, ""},
        {BuilderTab::Grid, "txtGridBuilderNetWorkData", 9, K::Number, true, "ft"},
        {BuilderTab::Grid, "txtGridBranchTypeGroup", -1, K::TypeGroup, false, ""},
    };
    for (const Case& c : cases) {
        const BuilderFieldInfo* f = FindBuilderField(c.tab, {c.name, c.index});
        ASSERT_NE(f, nullptr) << c.name << c.index;
        EXPECT_EQ(f->kind, c.kind) << c.name << c.index;
        EXPECT_EQ(f->deleteChecked, c.deleteChecked) << c.name << c.index;
        // The base unit is the one the attribute's limits are in; it is empty for counts, material
        // numbers and type groups, which have none.
        EXPECT_EQ(f->baseUnit, c.base) << c.name << c.index;
    }
    // The lookup is per tab: a box of the tree tab is not found through the grid tab, even though
    // its name exists.
    EXPECT_EQ(FindBuilderField(BuilderTab::Grid, {"txtcrossdiameter"}), nullptr);
    // The elevation is the box whose lower limit is applied on leaving it, because a negative
    // number cannot be judged while it is still being typed.
    EXPECT_TRUE(FindBuilderField(BuilderTab::Tree, {"txtTreeElevation"})->minimumOnLeaving);
    EXPECT_TRUE(FindBuilderField(BuilderTab::Grid, {"txtGridElevation"})->minimumOnLeaving);
}

// Range and unit texts are made from the attribute, so the number of decimals follows the box:
// three for a diameter, none for a material. An empty unit reads as None, an area group gives its
// length instead of a range, and counts are written with a grouping mark.
TEST(BuilderFields, Hints)
{
    EXPECT_EQ(BuilderFieldHints(K::Number, true, AttributeOf(BuilderTab::Tree, "txtcrossdiameter"), "inch", "."),
              (BuilderHints{"Range: 0.000 to 32.000", "Units: inch"}));
    EXPECT_EQ(BuilderFieldHints(K::Material, false, AttributeOf(BuilderTab::Tree, "txtCrossMaterila"), "", "."),
              (BuilderHints{"Range: 1 to 50", "Units: None"}));
    EXPECT_EQ(BuilderFieldHints(K::AreaGroup, false, AttributeOf(BuilderTab::Tree, "txtTreeAreaGroup"), "", "."),
              (BuilderHints{"Range: Up to 6 characters", "Units: Text"}));
    EXPECT_EQ(BuilderFieldHints(K::Count, false, AttributeOf(BuilderTab::Grid, "txtGridBuilderNetWorkData", 5), "", ".")
                  .range,
              "Range: 0 to 9,999");
}

// The function returns the replacement text, or nullopt when the box can stay as it is. An empty
// box or a lone minus is therefore left alone and not turned into the minimum.
TEST(BuilderFields, ElevationMinimumRoundsInward)
{
    FieldAttribute ft = Table()[NumberField::Elevation];
    EXPECT_EQ(BuilderMinimumText("-4000", ft, "."), "-3276.5");
    EXPECT_EQ(BuilderMinimumText("-3276.5", ft, "."), std::nullopt);
    EXPECT_EQ(BuilderMinimumText("", ft, "."), std::nullopt) << "an empty box reads 0";
    EXPECT_EQ(BuilderMinimumText("-", ft, "."), std::nullopt);
    FieldAttribute m = ft;
    // The limit in metres has more decimals than the one decimal of the replacement text. Rounding
    // -998.6772 to the nearest tenth would give -998.7, which is below the minimum, so it is cut
    // towards zero to -998.6.
    m.Min = static_cast<float>(-3276.5 * 0.3048);  // -998.6772 m
    EXPECT_EQ(BuilderMinimumText("-1000", m, "."), "-998.6");
    EXPECT_EQ(BuilderMinimumText("-1000", m, ","), "-998,6");
    EXPECT_EQ(BuilderMinimumText("-998.6", m, "."), std::nullopt) << "the raised value stays";
}

// A paste is held to the same limits as typing and returns the box's new state, or nothing if the
// result would not be allowed: 400 is above the K-factor's 326.99. A pasted d over a marked value
// gives the word Dflt, just as the key does.
TEST(BuilderFields, PasteIsAllOrNothing)
{
    const FieldAttribute k = Table()[NumberField::KFactor];
    EXPECT_EQ(TryBuilderPaste(K::KFactor, KeyBox{}, "5.6", k, ".")->text, "5.6");
    EXPECT_EQ(TryBuilderPaste(K::KFactor, KeyBox{"5.6", 0, 3}, "d", k, ".")->text, "Dflt");
    EXPECT_FALSE(TryBuilderPaste(K::KFactor, KeyBox{}, "400", k, "."));
    // With the caret between 1 and 2, pasting 5 gives 152 and leaves the caret behind the new
    // digit, at 2.
    const KeyBox into = *TryBuilderPaste(K::Number, KeyBox{"12", 1, 0}, "5", Table()[NumberField::Length], ".");
    EXPECT_EQ(into.text, "152");
    EXPECT_EQ(into.selStart, 2);
}

// Lists the boxes that Enter passes through, starting with the box given, so steps is the number
// of entries and not of moves. Members of a box array get their index in brackets. The step limit
// is needed because the walk runs in a circle and would not end by itself.
std::vector<std::string> EnterWalk(BuilderTab tab, BuilderBoxId from, int steps)
{
    std::vector<std::string> out;
    std::optional<BuilderBoxId> at = from;
    // Also ends when a box has no target, which gives a shorter list and so a failed comparison
    // rather than a crash.
    for (int i = 0; i < steps && at; ++i) {
        out.push_back(std::string(at->name) + (at->index >= 0 ? "(" + std::to_string(at->index) + ")" : ""));
        at = BuilderFocusTarget(tab, *at, FocusDirection::Enter);
    }
    return out;
}

// Enter goes through the general boxes once and then stays among the network items: the last item
// leads back to item 0, not to the first box of the tab. Item 2 is passed over, so 1 is followed
// by 3.
TEST(BuilderFields, TheTreeEnterWalk)
{
    const std::vector<std::string> want = {"txtcrossdiameter",
                                           "txtCrossMaterila",
                                           "txtcrosstypegroup",
                                           "txtTreebranchdiameter",
                                           "txtTreeBranchMaterial",
                                           "txtTreeBranchTypeGroup",
                                           "txtTreeElevation",
                                           "txtTreeAreaGroup",
                                           "txtTreeKFactor",
                                           "txtTreeSprinklerArea",
                                           "txtTreeMaxSpaceBetBranchs",
                                           "txtTreeMaxSpaceBetSprinklers",
                                           "txtTreeBuilderNetWorkData(0)",
                                           "txtTreeBuilderNetWorkData(1)",
                                           "txtTreeBuilderNetWorkData(3)",
                                           "txtTreeBuilderNetWorkData(4)",
                                           "txtTreeBuilderNetWorkData(5)",
                                           "txtTreeBuilderNetWorkData(6)",
                                           "txtTreeBuilderNetWorkData(7)",
                                           "txtTreeBuilderNetWorkData(8)",
                                           "txtTreeBuilderNetWorkData(9)",
                                           "txtTreeBuilderNetWorkData(10)",
                                           "txtTreeBuilderNetWorkData(0)"};
    // The number of steps is taken from the expected list, so a box added there lengthens the walk
    // as well.
    EXPECT_EQ(EnterWalk(BuilderTab::Tree, {"txtcrossdiameter"}, static_cast<int>(want.size())), want);
}

// A sample of moves, chosen at the edges of the table. Down from the last general row enters the
// frame below, in the column matching the start, while Enter from the sprinkler area goes to the
// first network item.
TEST(BuilderFields, TheGridFocusTable)
{
    using namespace FocusDirection;
    const char* gi = "txtGridBuilderNetWorkData";
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {"txtGridKFactor"}, Down), (BuilderBoxId{"txtPerimeterDiameter"}));
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {"txtGridSprinklerArea"}, Down),
              (BuilderBoxId{"txtPerimeterTypeGroup"}));
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {"txtGridSprinklerArea"}, Enter), (BuilderBoxId{gi, 0}));
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {gi, 9}, Enter), (BuilderBoxId{gi, 0}));
    // The network items form a ring: Enter on 9 leads to 0, and Up on 0 leads to 9.
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {gi, 0}, Up), (BuilderBoxId{gi, 9}));
    // A box may be its own target. Left on a network item keeps the focus where it is, which is
    // not the same as having no target.
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {gi, 4}, Left), (BuilderBoxId{gi, 4}));
    // Left on the first box of a row goes round to the last one, and Right on that one comes back.
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {"txtPerimeterDiameter"}, Left),
              (BuilderBoxId{"txtPerimeterTypeGroup"}));
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {"txtPerimeterTypeGroup"}, Right),
              (BuilderBoxId{"txtPerimeterDiameter"}));
    // No direction gives no target, so a caller has to check the result before using it.
    EXPECT_EQ(BuilderFocusTarget(BuilderTab::Grid, {"txtPerimeterDiameter"}, None), std::nullopt);
    // Enter visits every box of the grid tab before it cycles in the network items.
    const auto walk = EnterWalk(BuilderTab::Grid, {"txtPerimeterDiameter"}, 20);
    // Twenty different names in twenty steps means that no box is visited twice. The next entry is
    // then network item 0 again, which closes the ring over the ten items.
    EXPECT_EQ(std::set<std::string>(walk.begin(), walk.end()).size(), 20u);
    EXPECT_EQ(EnterWalk(BuilderTab::Grid, {"txtPerimeterDiameter"}, 21).back(), "txtGridBuilderNetWorkData(0)");
}

// Guards against a misspelt name or a wrong index in the focus tables, which would otherwise show
// up only when a user presses that key. For each direction the walk follows the targets and looks
// each one up among the fields and among the focus rows.
TEST(BuilderFields, EveryFocusTargetIsABoxOfItsTab)
{
    for (BuilderTab tab : {BuilderTab::Tree, BuilderTab::Grid}) {
        // The directions are plain integers; 0 is left out here.
        for (int d = 1; d <= 5; ++d) {
            // Walk from every box of the tab: each target is a box the tab knows.
            for (const char* start : {"txtcrossdiameter", "txtPerimeterDiameter"}) {
                // Of the two starting boxes only one belongs to the tab at hand. The other has no
                // focus row there and is skipped, which saves a separate start for each tab.
                const BuilderFocusRow* row = FindBuilderFocusRow(tab, {start});
                if (!row) continue;
                std::optional<BuilderBoxId> at = row->box;
                // Thirty steps are more than the 22 boxes of the tree walk and the 20 of the grid,
                // so an Enter walk reaches its whole ring. The limit also ends walks that circle
                // or stay on one box.
                for (int i = 0; i < 30 && at; ++i) {
                    // Fatal, since a target that is not in the table gives no sound starting point
                    // for the next step.
                    ASSERT_NE(FindBuilderField(tab, *at), nullptr) << at->name << at->index;
                    ASSERT_NE(FindBuilderFocusRow(tab, *at), nullptr) << at->name << at->index;
                    at = BuilderFocusTarget(tab, *at, d);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quella
